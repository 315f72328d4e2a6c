#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The wordmark tab hanging from the top edge of the editor. It never takes the
// mouse: clicks reach the graph below.
class BrandTab : public juce::Component
{
public:
    BrandTab();

    void paint (juce::Graphics&) override;

    // Design size of the artwork; it is scaled by width / kDesignWidth.
    static constexpr float kDesignWidth = 220.0f;
    static constexpr float kDesignHeight = 33.0f;

private:
    void paintContent (juce::Graphics&) const;

    juce::Image artwork;
};
