#pragma once

#include <juce_core/juce_core.h>

// Test processes run in parallel against one virtual X screen with one pointer.
// Every test that puts a window on the screen or moves the pointer takes its
// turn through this lock, shared by all test processes (reentrant within one).
namespace TestScreen
{
    inline juce::InterProcessLock& lock()
    {
        static juce::InterProcessLock screenLock ("brimel-tests-screen");
        return screenLock;
    }

    struct Turn
    {
        Turn() { lock().enter (-1); }
        ~Turn() { lock().exit(); }

        Turn (const Turn&) = delete;
        Turn& operator= (const Turn&) = delete;
    };
} // namespace TestScreen
