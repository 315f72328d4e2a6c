#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Idle fading of the control box. Registered as a mouse listener on the whole
// editor, it wakes on any mouse activity, then eases the box toward full opacity
// while the owner says the box is engaged and toward the idle level otherwise.
class PanelFader : public juce::MouseListener,
                   public juce::Timer
{
public:
    std::function<bool()> isEngaged;
    std::function<void (float)> onAlpha;
    float fadeLevel = 1.0f;

    void mouseMove (const juce::MouseEvent&) override { wake(); }
    void mouseEnter (const juce::MouseEvent&) override { wake(); }
    void mouseExit (const juce::MouseEvent&) override { wake(); }
    void mouseDown (const juce::MouseEvent&) override { wake(); }
    void mouseDrag (const juce::MouseEvent&) override { wake(); }
    void mouseUp (const juce::MouseEvent&) override { wake(); }

    void timerCallback() override;

private:
    void wake();
};
