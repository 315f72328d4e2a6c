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
    // Makes the reports of a batch beside the renders. A picture is drawn and
    // encoded on the queue's own thread as soon as its file's audio is
    // processed, while the other files still render; the fonts are loaded
    // there first, while the batch is being set up. Nothing reaches the disk
    // before commit(), so an interrupted batch leaves no report behind, as
    // before. A table (.csv) costs nothing worth moving and is written by commit().
    class ReportQueue
    {
    public:
        explicit ReportQueue (bool pictures);
        ~ReportQueue(); // drops what is not done yet

        // The history of the file with this index in the batch; any thread.
        void add (size_t index, ReductionHistory history);

        // Waits for that file's report and writes it as "file". Returns an
        // error text, empty on success.
        juce::String commit (size_t index, const juce::File& file);

    private:
        struct Report
        {
            ReductionHistory history;
            std::vector<unsigned char> png;
            bool done = false;
        };

        void work();

        const bool drawsPictures;
        std::mutex lock;
        std::condition_variable changed;
        std::map<size_t, Report> reports;
        std::deque<size_t> waiting;
        bool stopping = false;
        std::thread worker;
    };
}
