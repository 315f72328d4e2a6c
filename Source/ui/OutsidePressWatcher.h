#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// While armed, calls back when a mouse button goes down on any of the
// application's components outside one component and its children: a type-in
// box closes when the user clicks anywhere else, whether or not that place
// takes the keyboard focus.
class OutsidePressWatcher : private juce::MouseListener
{
public:
    OutsidePressWatcher (juce::Component& inside, std::function<void()> onOutsidePress);
    ~OutsidePressWatcher() override;

    void arm();
    void disarm();

private:
    void mouseDown (const juce::MouseEvent&) override;
    static juce::Time latestPressTime();

    juce::Component& area;
    std::function<void()> callback;
    bool armed = false;
    juce::Time pressWhenArmed;
};
