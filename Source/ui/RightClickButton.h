#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text button whose right click (or control-click) is reported instead of pressing it.
class RightClickButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    std::function<void (juce::Point<int>)> onRightClick; // position in top-level coordinates

    void mouseDown (const juce::MouseEvent&) override;
};
