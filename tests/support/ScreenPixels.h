#pragma once

#include <juce_graphics/juce_graphics.h>

// What the X server shows on screen, read back from the root window: the
// composed result of every window, as a user would see it. An empty image when
// there is no display.
namespace screenpixels
{
    juce::Image grab (juce::Rectangle<int> screenArea);
}
