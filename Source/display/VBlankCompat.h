#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A screen-refresh attachment whose callback receives a timestamp in seconds.
// JUCE 8 passes the refresh timestamp itself; JUCE 7 passes nothing, so the
// high-resolution clock stands in for it.
inline std::unique_ptr<juce::VBlankAttachment> makeVBlankAttachment (juce::Component& owner,
                                                                     std::function<void (double)> onRefresh)
{
#if JUCE_MAJOR_VERSION >= 8
    return std::make_unique<juce::VBlankAttachment> (&owner, std::move (onRefresh));
#else
    return std::make_unique<juce::VBlankAttachment> (&owner, [callback = std::move (onRefresh)]
    {
        callback (juce::Time::getMillisecondCounterHiRes() * 0.001);
    });
#endif
}
