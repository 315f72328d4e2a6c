/*
 * Follows the render of one file and collects, block by block, how many dB the engine cut in each
 * band. prepared notes the settings, turns the meters on and reads the band grid; processed then
 * empties the meters into one column per block, and allProcessed hands the history to the sink. A
 * processor of another type has no engine to read, so its history gets settings but no bands or
 * blocks.
 */
#include "ReductionRecorder.h"

#include "PluginProcessor.h"
#include "display/BandGridSnapshot.h"

#include <cmath>
#include <utility>

namespace brimelrender
{
namespace
{
    duvodad::DynamicEQEngine* engineOf (juce::AudioProcessor& processor)
    {
        auto* plugin = dynamic_cast<DUVodADAudioProcessor*> (&processor);
        return plugin != nullptr ? &plugin->engine : nullptr;
    }

    std::vector<SettingText> describeSettings (juce::AudioProcessor& processor)
    {
        std::vector<SettingText> settings;
        for (auto* parameter : processor.getParameters())
        {
            auto value = parameter->getCurrentValueAsText();
            const auto label = parameter->getLabel().trim();
            // "OFF" or "MID" of a percentage take no unit.
            if (label.isNotEmpty() && ! value.endsWith (label) && juce::CharacterFunctions::isDigit (value.getLastCharacter()))
                value << " " << label;
            settings.push_back ({ parameter->getName (64), value });
        }
        return settings;
    }
} // namespace

float ReductionHistory::cutDb (size_t block, int band) const noexcept
{
    const auto& column = blocks[block];
    // The grid can change between blocks, so an early column may hold fewer bands than the current
    // grid; a band it lacks counts as no cut.
    return band < (int) column.size() ? column[(size_t) band] : 0.0f;
}

double ReductionHistory::averageDb (int band) const noexcept
{
    if (blocks.empty())
        return 0.0;
    double sum = 0.0;
    for (size_t b = 0; b < blocks.size(); ++b)
        sum += cutDb (b, band);
    // Blocks without a cut count too: cuts of 6, 0 and 0 dB average 2 dB.
    return sum / (double) blocks.size();
}

double ReductionHistory::maximumDb (int band) const noexcept
{
    double peak = 0.0;
    for (size_t b = 0; b < blocks.size(); ++b)
        peak = juce::jmax (peak, (double) cutDb (b, band));
    return peak;
}

// The block count is rounded up so that a partial last block is included, and a negative frame
// count is taken as 0.
ReductionRecorder::ReductionRecorder (juce::File inputFile, juce::int64 frames, ReductionSink sink)
    : blocksToCome ((size_t) ((juce::jmax ((juce::int64) 0, frames) + kRenderBlockSize - 1) / kRenderBlockSize)),
      listener (std::move (sink))
{
    recorded.input = std::move (inputFile);
}

void ReductionRecorder::allProcessed()
{
    // The exchange moves the data out and leaves a valid empty history behind. Without a listener
    // the data stays available through history().
    if (listener.completed)
        listener.completed (std::exchange (recorded, ReductionHistory {}));
}

void ReductionRecorder::prepared (juce::AudioProcessor& processor, double sampleRate)
{
    recorded.sampleRate = sampleRate;
    recorded.secondsPerBlock = kRenderBlockSize / sampleRate;
    recorded.settings = describeSettings (processor);
    if (auto* engine = engineOf (processor))
    {
        engine->reductionMetersOn.store (true, std::memory_order_release);
        for (auto& hold : engine->grHoldDb)
            hold.store (0.0f, std::memory_order_relaxed); // nothing from the warm-up
    }
    readGrid (processor);
}

void ReductionRecorder::processed (juce::AudioProcessor& processor, int)
{
    auto* engine = engineOf (processor);
    if (engine == nullptr)
        return;
    if (engine->gridSeq.load (std::memory_order_acquire) != lastGridSeq)
        readGrid (processor); // the first block applies a preset's resolution

    std::vector<float> column ((size_t) recorded.bandCount());
    // Reading and resetting a meter in one atomic step loses no value stored in between, and
    // leaves each column with only what was published since the previous one.
    for (int b = 0; b < recorded.bandCount(); ++b)
        column[(size_t) b] = juce::jmax (0.0f, engine->grHoldDb[b].exchange (0.0f, std::memory_order_relaxed));
    recorded.blocks.push_back (std::move (column));
    if (recorded.blocks.size() == 1 && listener.outlined)
        listener.outlined (recorded, blocksToCome);
}

void ReductionRecorder::readGrid (juce::AudioProcessor& processor)
{
    auto* engine = engineOf (processor);
    if (engine == nullptr)
        return;
    // The number is taken before the grid: if the grid changes while it is being read, the stored
    // number is the older one and the next block reads again.
    lastGridSeq = engine->gridSeq.load (std::memory_order_acquire);
    BandGridSnapshot grid;
    grid.readFrom (*engine);
    recorded.bandHz.clear();
    // The arc cosine gives the band's angle per sample, which the rate turns into Hz: a cosine of
    // 0 at 48000 Hz is a quarter turn, so 12000 Hz.
    for (int b = 0; b < grid.count; ++b)
        recorded.bandHz.push_back (std::acos ((double) grid.cosW0[b]) * grid.fs / juce::MathConstants<double>::twoPi);
}
} // namespace brimelrender
