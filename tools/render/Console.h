#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace brimelrender
{
    // Messages and the progress bar on standard error, safe to use from any
    // thread. The bar is drawn only when standard error is a terminal.
    class Console
    {
    public:
        explicit Console (bool quiet);

        void error (const juce::String& text);
        void warning (const juce::String& text);
        void note (const juce::String& text);   // dropped when quiet

        bool showsProgress() const noexcept { return progressEnabled; }
        void showProgress (const juce::String& barLine); // one line, redrawn in place
        void clearProgress();

    private:
        void print (const juce::String& line);
        void eraseBarLocked();

        std::mutex lock;
        bool quiet;
        bool progressEnabled;
        juce::String barShown;
    };
}
