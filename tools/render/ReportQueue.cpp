#include "ReportQueue.h"

#include "PngFile.h"
#include "ReportWriter.h"

namespace brimelrender
{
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
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable())
        worker.join();
}

void ReportQueue::add (size_t index, ReductionHistory history)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        reports[index].history = std::move (history);
        if (drawsPictures)
            waiting.push_back (index);
    }
    changed.notify_all();
}

void ReportQueue::work()
{
    // The first picture would otherwise wait for the fonts to be found and
    // their glyphs drawn. Every picture is drawn into the same memory.
    juce::Image canvas;
    drawReductionReport ({}, canvas);

    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        changed.wait (guard, [this] { return stopping || ! waiting.empty(); });
        if (stopping)
            return;
        const auto index = waiting.front();
        waiting.pop_front();
        // The entry stays where it is while unlocked: std::map never moves its elements.
        auto& report = reports[index];
        guard.unlock();
        drawReductionReport (report.history, canvas);
        auto png = encodePng (canvas);
        guard.lock();
        report.png = std::move (png);
        report.done = true;
        changed.notify_all();
    }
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

    changed.wait (guard, [&] { return report.done; });
    const auto png = std::move (report.png);
    guard.unlock();
    if (png.empty())
        return "cannot encode the report '" + file.getFullPathName() + "'";
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    if (! writeBytes (png, temporary.getFile()))
        return "cannot write the report '" + file.getFullPathName() + "'";
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the report into place at '" + file.getFullPathName() + "'";
    return {};
}
} // namespace brimelrender
