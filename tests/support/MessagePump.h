#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // The framework's own "dispatch one message" step (defined in juce_events);
    // the modal loops that would wrap it are compiled out of the plug-in.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Running the message loop from a test: timers, repaints and posted calls.
namespace messagepump
{
    // Runs the loop for a while.
    inline void pumpFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // Runs the loop until a condition holds; false if it never did in time.
    template <typename Condition>
    bool pumpUntil (Condition condition, int timeoutMilliseconds = 2000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
    }

    // Dispatches what is pending now (posted callbacks included), up to a limit.
    inline void pumpPending (int maxMessages = 200)
    {
        for (int i = 0; i < maxMessages && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }
} // namespace messagepump
