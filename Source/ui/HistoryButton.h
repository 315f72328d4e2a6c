#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Undo or redo, drawn as a circular arrow (undo is the mirror image of redo).
class HistoryButton : public juce::Button
{
public:
    HistoryButton (const juce::String& name, bool redo);

    float panelScale = 1.5f;
    bool isRedo;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
