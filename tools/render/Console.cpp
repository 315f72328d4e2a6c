#include "Console.h"

#include <cstdio>
#include <unistd.h>

namespace brimelrender
{
namespace
{
    constexpr int kBarWidth = 40;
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

void Console::eraseBarLocked()
{
    if (barShown.isNotEmpty())
        std::fprintf (stderr, "\r\033[K");
}

void Console::showProgress (double fraction, int filesDone, int filesTotal)
{
    if (! progressEnabled)
        return;
    const double clamped = juce::jlimit (0.0, 1.0, fraction);
    const int filled = juce::roundToInt (clamped * kBarWidth);
    juce::String bar = "\r[" + juce::String::repeatedString ("#", filled)
                       + juce::String::repeatedString ("-", kBarWidth - filled) + "] "
                       + juce::String (juce::roundToInt (clamped * 100.0)).paddedLeft (' ', 3) + " %";
    if (filesTotal > 1)
        bar << "  " << filesDone << "/" << filesTotal << " files";

    const std::lock_guard<std::mutex> guard (lock);
    barShown = bar;
    std::fprintf (stderr, "%s", bar.toRawUTF8());
    std::fflush (stderr);
}

void Console::clearProgress()
{
    const std::lock_guard<std::mutex> guard (lock);
    eraseBarLocked();
    barShown.clear();
    std::fflush (stderr);
}
} // namespace brimelrender
