#pragma once

#include "ReductionRecorder.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace brimelrender
{
    // Makes the reports of a batch beside the renders. On the queue's own
    // thread the fonts load first, while the batch is being set up; a
    // picture's outline is drawn while its file still renders, and its cuts
    // as soon as the file's audio is processed, while the other files still
    // render; it is encoded while the next picture is drawn. Nothing reaches
    // the disk before commit(), so an interrupted batch leaves no report
    // behind. A table (.csv) costs nothing worth moving and is written by commit().
    class ReportQueue
    {
    public:
        explicit ReportQueue (bool pictures);
        ~ReportQueue(); // drops what is not done yet

        // What the file with this index in the batch showed after its first
        // block, and how many blocks it will have; any thread.
        void outline (size_t index, const ReductionHistory& firstBlock, size_t blockCount);

        // The whole history of that file; any thread.
        void add (size_t index, ReductionHistory history);

        // Waits for that file's report and writes it as "file". Returns an
        // error text, empty on success.
        juce::String commit (size_t index, const juce::File& file);

    private:
        struct Report
        {
            ReductionHistory outline, history;
            size_t blockCount = 0;
            juce::Image canvas;
            bool outlined = false;
            std::vector<unsigned char> png;
            bool done = false;
        };

        struct Job
        {
            size_t index;
            bool outlineOnly;
        };

        void work();
        void drawOutline (Report& report);
        void drawPicture (Report& report, std::deque<std::future<void>>& encodings);
        juce::Image takeCanvas();

        const bool drawsPictures;
        std::mutex lock;
        std::condition_variable changed;
        std::map<size_t, Report> reports;
        std::deque<Job> waiting;
        std::vector<juce::Image> spareCanvases;
        int outlinesHeld = 0;
        bool stopping = false;
        std::thread worker;
    };
}
