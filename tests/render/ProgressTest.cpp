// The renderer's progress bar: it reaches 100 % exactly when the batch is
// done, counts failed files as finished (and says so), and estimates the time
// left from the pace so far.

#include "Progress.h"

#include <gtest/gtest.h>

using namespace brimelrender;

namespace
{
    struct LineCase
    {
        ProgressSnapshot progress;
        const char* expected;
    };
} // namespace

TEST (ProgressLine, ShowsTheShareFilesFailuresAndTimeLeft)
{
    const LineCase cases[] = {
        { { 0, 1000, 0, 0, 1, 0.0 }, "[----------------------------------------]   0 %" },
        { { 500, 1000, 0, 0, 1, 0.5 }, "[####################--------------------]  50 %" },
        // A pace is only taken after a second: 2 s for half leaves 2 s.
        { { 500, 1000, 0, 0, 1, 2.0 }, "[####################--------------------]  50 %  0:02 left" },
        { { 250, 1000, 1, 0, 4, 90.0 }, "[##########------------------------------]  25 %  1/4 files  4:30 left" },
        { { 999, 1000, 2, 1, 4, 0.5 }, "[#######################################-]  99 %  3/4 files, 1 failed" },
        { { 1000, 1000, 3, 1, 4, 0.5 }, "[########################################] 100 %  4/4 files, 1 failed" },
        { { 0, 0, 1, 0, 1, 0.0 }, "[########################################] 100 %" },
        { { 100, 1000, 0, 0, 1, 7200.0 }, "[####------------------------------------]  10 %  18:00:00 left" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (progressLine (c.progress), juce::String (c.expected));
}

TEST (BatchProgress, AFileThatEndsEarlyCountsInFullSoTheBarReachesTheEnd)
{
    BatchProgress progress ({ 1000, 3000 });
    progress.framesCounter (0) += 500;
    progress.framesCounter (1) += 600;
    auto now = progress.snapshot (0.0);
    EXPECT_EQ (now.framesDone, 1100);
    EXPECT_EQ (now.framesTotal, 4000);
    EXPECT_EQ (now.filesRendered + now.filesFailed, 0);

    progress.finished (0, RenderResult::Status::failed); // stopped half-way
    now = progress.snapshot (0.0);
    EXPECT_EQ (now.framesDone, 1600);
    EXPECT_EQ (now.filesFailed, 1);

    progress.framesCounter (1) += 2400;
    progress.finished (1, RenderResult::Status::rendered);
    now = progress.snapshot (0.0);
    EXPECT_EQ (now.framesDone, now.framesTotal);
    EXPECT_EQ (now.filesRendered, 1);
    EXPECT_TRUE (progressLine (now).contains ("100 %  2/2 files, 1 failed")) << progressLine (now);
}

TEST (BatchProgress, ARunningFileNeverCountsMoreThanItsLength)
{
    BatchProgress progress ({ 1000 });
    progress.framesCounter (0) += 1500;
    EXPECT_EQ (progress.snapshot (0.0).framesDone, 1000);
}
