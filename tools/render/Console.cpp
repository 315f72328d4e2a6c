/*
 * Writes messages and a one-line progress bar to standard error. One mutex covers all output, so
 * lines from several threads do not mix. The bar's text is kept while it is on screen: a message
 * wipes the bar, prints its own line and draws the bar again below it.
 */
#include "Console.h"

#include <cstdio>
#include <unistd.h>

namespace brimelrender
{
namespace
{
    const char* const kProgramName = "brimel-render";
}

Console::Console (bool beQuiet)
    : quiet (beQuiet),
      progressEnabled (! beQuiet && isatty (STDERR_FILENO) != 0)
{
}

void Console::error (const juce::String& text) { print (juce::String (kProgramName) + ": error: " + text); }
void Console::warning (const juce::String& text) { print (juce::String (kProgramName) + ": warning: " + text); }

void Console::note (const juce::String& text)
{
    if (! quiet)
        print (juce::String (kProgramName) + ": " + text);
}

void Console::print (const juce::String& line)
{
    const std::lock_guard<std::mutex> guard (lock);
    eraseBarLocked();
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    if (barShown.isNotEmpty())
        std::fprintf (stderr, "%s", barShown.toRawUTF8());
    std::fflush (stderr);
}

// The caller must already hold the lock, which is not recursive. The sequence returns to the first
// column and clears to the end of the line.
void Console::eraseBarLocked()
{
    if (barShown.isNotEmpty())
        std::fprintf (stderr, "\r\033[K");
}

void Console::showProgress (const juce::String& barLine)
{
    if (! progressEnabled)
        return;
    const auto bar = "\r" + barLine;

    const std::lock_guard<std::mutex> guard (lock);
    barShown = bar;
    std::fprintf (stderr, "%s", bar.toRawUTF8());
    std::fflush (stderr);
}

void Console::clearProgress()
{
    const std::lock_guard<std::mutex> guard (lock);
    eraseBarLocked();
    // Forgetting the text keeps the next message from drawing the bar again.
    barShown.clear();
    std::fflush (stderr);
}
} // namespace brimelrender
