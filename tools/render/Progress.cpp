/*
 * Gathers the progress of a batch from its worker threads and turns it into one line of text.
 * Workers write to atomic counters and outcomes, one of each per file; snapshot sums them into
 * plain numbers, and progressLine formats those without touching the shared state. The vectors get
 * their size in the constructor and keep it, so no lock is needed.
 */
#include "Progress.h"

namespace brimelrender
{
namespace
{
    constexpr int kBarWidth = 40;
    constexpr double kSecondsBeforeEstimate = 1.0; // the pace of the first second says little

    juce::String clockText (double seconds)
    {
        // Rounding up keeps a remainder from reading 0:00: 3.2 seconds become 0:04.
        const auto whole = (juce::int64) std::ceil (seconds);
        if (whole >= 3600)
            return juce::String::formatted ("%d:%02d:%02d", (int) (whole / 3600), (int) (whole / 60 % 60), (int) (whole % 60));
        return juce::String::formatted ("%d:%02d", (int) (whole / 60), (int) (whole % 60));
    }
} // namespace

double ProgressSnapshot::fraction() const noexcept
{
    // A batch without frames counts as complete, which also avoids a division by zero.
    return framesTotal > 0 ? juce::jlimit (0.0, 1.0, (double) framesDone / (double) framesTotal) : 1.0;
}

juce::String progressLine (const ProgressSnapshot& progress)
{
    const double done = progress.fraction();
    // The bar and the number show 100 only when everything is done.
    const int filled = progress.framesDone >= progress.framesTotal ? kBarWidth : juce::jmin (kBarWidth - 1, (int) (done * kBarWidth));
    const int percent = progress.framesDone >= progress.framesTotal ? 100 : juce::jmin (99, (int) (done * 100.0));

    juce::String line = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", kBarWidth - filled)
                        + "] " + juce::String (percent).paddedLeft (' ', 3) + " %";
    if (progress.filesTotal > 1)
        line << "  " << (progress.filesRendered + progress.filesFailed) << "/" << progress.filesTotal << " files";
    if (progress.filesFailed > 0)
        line << ", " << progress.filesFailed << " failed";
    // Time left is the elapsed time multiplied by the share to do over the share done: 30 seconds
    // for a quarter of the frames gives 30 * 0.75 / 0.25 = 90, shown as 1:30.
    if (progress.elapsedSeconds >= kSecondsBeforeEstimate && done > 0.0 && done < 1.0)
        line << "  " << clockText (progress.elapsedSeconds * (1.0 - done) / done) << " left";
    return line;
}

BatchProgress::BatchProgress (const std::vector<juce::int64>& framesPerFile)
    : expected (framesPerFile), processed (framesPerFile.size()), outcome (framesPerFile.size())
{
    for (auto& state : outcome)
        state.store (kRunning);
}

void BatchProgress::finished (int file, RenderResult::Status status) noexcept
{
    outcome[(size_t) file].store ((int) status, std::memory_order_release);
}

ProgressSnapshot BatchProgress::snapshot (double elapsedSeconds) const noexcept
{
    ProgressSnapshot progress;
    progress.filesTotal = (int) expected.size();
    progress.elapsedSeconds = elapsedSeconds;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        progress.framesTotal += expected[i];
        const int state = outcome[i].load (std::memory_order_acquire);
        if (state == kRunning)
        {
            // Without the limit, a file that processes more frames than expected would take up
            // part of the other files' share.
            progress.framesDone += juce::jmin (expected[i], processed[i].load (std::memory_order_relaxed));
            continue;
        }
        progress.framesDone += expected[i];
        // A file with another outcome still adds its frames but counts as neither rendered nor
        // failed.
        if (state == (int) RenderResult::Status::rendered)
            ++progress.filesRendered;
        else if (state == (int) RenderResult::Status::failed)
            ++progress.filesFailed;
    }
    return progress;
}
} // namespace brimelrender
