#include "ReportQueue.h"

#include "PngFile.h"
#include "ReportFonts.h"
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
    // their glyphs drawn. Two canvases take turns: one picture is drawn
    // while the one before it is still being encoded.
    loadReportGlyphs();
    juce::Image canvases[2];
    drawReductionReport ({}, canvases[0]);
    std::future<void> encodings[2];
    int turn = 0;

    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        changed.wait (guard, [this] { return stopping || ! waiting.empty(); });
        if (stopping)
            break;
        const auto index = waiting.front();
        waiting.pop_front();
        // The entry stays where it is while unlocked: std::map never moves its elements.
        auto& report = reports[index];
        guard.unlock();
        if (encodings[turn].valid())
            encodings[turn].wait();
        auto& canvas = canvases[turn];
        drawReductionReport (report.history, canvas);
        encodings[turn] = std::async (std::launch::async, [this, &report, &canvas]
        {
            auto png = encodePng (canvas);
            const std::lock_guard<std::mutex> encoded (lock);
            report.png = std::move (png);
            report.done = true;
            changed.notify_all();
        });
        turn = 1 - turn;
        guard.lock();
    }
    guard.unlock();
    for (auto& encoding : encodings)
        if (encoding.valid())
            encoding.wait();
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
