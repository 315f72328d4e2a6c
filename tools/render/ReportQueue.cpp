/*
 * Turns gain reduction histories into report files, drawing on one worker thread and encoding PNG
 * data in separate tasks. outline() and add() queue jobs under the shared lock; work() takes them
 * in order, and drawPicture() hands the finished canvas to a task that stores the bytes, marks the
 * report done and wakes commit(). Canvases circulate through spareCanvases. Without pictures no
 * thread starts, and commit() writes the stored history as CSV.
 */
#include "ReportQueue.h"

#include "PngFile.h"
#include "ReportFonts.h"
#include "ReportWriter.h"

namespace brimelrender
{
namespace
{
    // Outlines drawn ahead of their files' ends: each holds a canvas of 3 MB.
    constexpr int kMostOutlinesAhead = 4;
    // Pictures being encoded while the next is drawn.
    constexpr size_t kMostEncodings = 2;
}

ReportQueue::ReportQueue (bool pictures)
    : drawsPictures (pictures)
{
    if (drawsPictures)
        worker = std::thread ([this] { work(); });
}

ReportQueue::~ReportQueue()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under the lock so that the worker cannot test the flag, miss the change and then
        // sleep through the notification.
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable())
        worker.join();
}

void ReportQueue::outline (size_t index, const ReductionHistory& firstBlock, size_t blockCount)
{
    if (! drawsPictures)
        return;
    auto outline = firstBlock;
    outline.blocks.clear();
    {
        const std::lock_guard<std::mutex> guard (lock);
        auto& report = reports[index];
        report.outline = std::move (outline);
        report.blockCount = blockCount;
        waiting.push_back ({ index, true });
    }
    changed.notify_all();
}

void ReportQueue::add (size_t index, ReductionHistory history)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The worker may be drawing this report's outline unlocked at this moment, which works
        // because that drawing does not touch history.
        reports[index].history = std::move (history);
        if (drawsPictures)
            waiting.push_back ({ index, false });
    }
    changed.notify_all();
}

void ReportQueue::work()
{
    // The fonts are found and a canvas is made (its memory touched) before
    // the first outline arrives; the outline then loads the glyphs it needs.
    reportFont (12.0f);
    juce::Image canvas (juce::Image::RGB, kReportWidth, kReportHeight, true, juce::SoftwareImageType());

    std::deque<std::future<void>> encodings;
    std::unique_lock<std::mutex> guard (lock);
    spareCanvases.push_back (std::move (canvas));
    for (;;)
    {
        changed.wait (guard, [this] { return stopping || ! waiting.empty(); });
        if (stopping)
            break;
        const auto job = waiting.front();
        waiting.pop_front();
        // The entry stays where it is while unlocked: std::map never moves its elements.
        auto& report = reports[job.index];
        // An outline job beyond the limit is dropped, not postponed: with four held, a fifth file
        // gets its whole picture in drawPicture(). The count changes under the lock because
        // encoding tasks lower it.
        const bool drawOutlineNow = job.outlineOnly && outlinesHeld < kMostOutlinesAhead;
        if (drawOutlineNow)
            ++outlinesHeld;
        guard.unlock();
        if (drawOutlineNow)
            drawOutline (report);
        else if (! job.outlineOnly)
            drawPicture (report, encodings);
        guard.lock();
    }
    // Encoding tasks take the lock to deliver their result, so waiting for them while holding it
    // would deadlock.
    guard.unlock();
    for (auto& encoding : encodings)
        encoding.wait();
}

juce::Image ReportQueue::takeCanvas()
{
    const std::lock_guard<std::mutex> guard (lock);
    if (spareCanvases.empty())
        return {};
    // Copying and then popping leaves the caller as the only holder; a canvas with a second
    // reference would be replaced in drawReportOutline().
    auto canvas = spareCanvases.back();
    spareCanvases.pop_back();
    return canvas;
}

void ReportQueue::drawOutline (Report& report)
{
    report.canvas = takeCanvas();
    drawReportOutline (report.outline, report.blockCount, report.canvas);
    report.outlined = true;
}

void ReportQueue::drawPicture (Report& report, std::deque<std::future<void>>& encodings)
{
    if (report.outlined && outlineFits (report.outline, report.blockCount, report.history))
        drawReportCuts (report.history, report.canvas);
    else
    {
        if (! report.canvas.isValid())
            report.canvas = takeCanvas();
        drawReductionReport (report.history, report.canvas);
    }

    while (encodings.size() >= kMostEncodings)
    {
        encodings.front().wait();
        encodings.pop_front();
    }
    encodings.push_back (std::async (std::launch::async, [this, &report]
    {
        auto png = encodePng (report.canvas);
        const std::lock_guard<std::mutex> guard (lock);
        report.png = std::move (png);
        report.done = true;
        spareCanvases.push_back (std::exchange (report.canvas, juce::Image()));
        // Only a report drawn ahead was counted in work(), so only such a report gives its place
        // back.
        if (report.outlined)
            --outlinesHeld;
        changed.notify_all();
    }));
}

juce::String ReportQueue::commit (size_t index, const juce::File& file)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto found = reports.find (index);
    if (found == reports.end())
        return "no report was made for '" + file.getFullPathName() + "'";
    auto& report = found->second;
    if (! drawsPictures)
    {
        const auto history = std::move (report.history);
        guard.unlock();
        return writeReductionCsv (history, file);
    }

    // Ends only after add() has been called for this index and the picture has been encoded.
    changed.wait (guard, [&] { return report.done; });
    // Takes the bytes out of the report, so an index can be committed only once.
    const auto png = std::move (report.png);
    guard.unlock();
    if (png.empty())
        return "cannot encode the report '" + file.getFullPathName() + "'";
    // Written beside the target and then moved over it, so a failed write leaves an existing
    // report as it was.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    if (! writeBytes (png, temporary.getFile()))
        return "cannot write the report '" + file.getFullPathName() + "'";
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the report into place at '" + file.getFullPathName() + "'";
    return {};
}
} // namespace brimelrender
