#pragma once

#include "ui/HouseStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class DUVodADAudioProcessor;

// Temporary stand-in for the graph, carrying only the members the editor uses;
// it goes as soon as the real display is available.
class DetectorEqDisplay : public juce::Component
{
public:
    enum Target { none, highPass, lowPass, thresholdLine, bell };

    explicit DetectorEqDisplay (DUVodADAudioProcessor&) { setOpaque (true); }

    std::function<void()> onCurveVisibilityChanged;
    std::function<void()> onAnimationTick;
    bool showCurves = false;

    Target targetAt (juce::Point<float>) const { return none; }
    void paint (juce::Graphics& g) override { g.fillAll (kFadeBlack); }
};
