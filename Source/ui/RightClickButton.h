#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text button whose right click (or control-click) is reported instead of pressing it.
class RightClickButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    std::function<void (juce::Point<int>)> onRightClick; // position in top-level coordinates

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    // The press that began as a pop-up click: its drag and release must not
    // press the button (focus changes and drags would otherwise set it down).
    bool popupPress = false;
};
