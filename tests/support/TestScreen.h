#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// Test processes run in parallel against one virtual X screen with one pointer.
// Every test that puts a window on the screen or moves the pointer takes its
// turn through this lock, shared by all test processes (reentrant within one).
namespace testscreen
{
    inline juce::InterProcessLock& lock()
    {
        static juce::InterProcessLock screenLock ("brimel-tests-screen");
        return screenLock;
    }

    // Tests without the gui label run with DISPLAY=none (tests/CMakeLists.txt);
    // a window test among them would fall back to handing events to the
    // window directly, so it fails here instead.
    inline void expectDisplay()
    {
        const auto* display = std::getenv ("DISPLAY");
        if (display == nullptr || std::strchr (display, ':') == nullptr)
            ADD_FAILURE() << "this test puts a window on the screen: list it in brimel_gui_tests in tests/CMakeLists.txt";
    }

    struct Turn
    {
        Turn()
        {
            expectDisplay();
            lock().enter (-1);
        }
        ~Turn() { lock().exit(); }

        Turn (const Turn&) = delete;
        Turn& operator= (const Turn&) = delete;
    };
} // namespace testscreen
