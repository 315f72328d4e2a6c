#pragma once

#include "FileRenderer.h"

#include <atomic>
#include <memory>
#include <vector>

namespace brimelrender
{
    // What the progress bar shows at one moment.
    struct ProgressSnapshot
    {
        juce::int64 framesDone = 0, framesTotal = 0;
        int filesRendered = 0, filesFailed = 0, filesTotal = 0;
        double elapsedSeconds = 0.0;

        double fraction() const noexcept;
    };

    // "[#####-----]  50 %  3/6 files, 1 failed  0:04 left": the share of the
    // batch's sample frames that is behind us, the files finished, and the
    // time left at the pace so far (once there is a pace to go by).
    juce::String progressLine (const ProgressSnapshot& progress);

    // The batch's progress, shared by the worker threads and the bar. A file
    // that ends early (failed or interrupted) counts as done in full, so the
    // bar reaches 100 % exactly when the last file is finished.
    class BatchProgress
    {
    public:
        explicit BatchProgress (const std::vector<juce::int64>& framesPerFile);

        // The counter the file's render adds its processed frames to.
        std::atomic<juce::int64>& framesCounter (int file) noexcept { return processed[(size_t) file]; }
        void finished (int file, RenderResult::Status status) noexcept;

        ProgressSnapshot snapshot (double elapsedSeconds) const noexcept;

    private:
        static constexpr int kRunning = -1;
        std::vector<juce::int64> expected;
        std::vector<std::atomic<juce::int64>> processed;
        std::vector<std::atomic<int>> outcome; // kRunning or a RenderResult::Status
    };
}
