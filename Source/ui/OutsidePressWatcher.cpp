/*
 * Uses a global mouse listener, present just between arm and disarm, to report presses outside one
 * component.
 */
#include "OutsidePressWatcher.h"

OutsidePressWatcher::OutsidePressWatcher (juce::Component& inside, std::function<void()> onOutsidePress)
    : area (inside), callback (std::move (onOutsidePress))
{
}

OutsidePressWatcher::~OutsidePressWatcher()
{
    // The desktop keeps a plain pointer to this listener, so it must be removed before
    // destruction.
    disarm();
}

juce::Time OutsidePressWatcher::latestPressTime()
{
    juce::Time latest;
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        latest = juce::jmax (latest, source.getLastMouseDownTime());
    return latest;
}

void OutsidePressWatcher::arm()
{
    if (armed)
        return;
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    armed = true;
    // Remembered so that mouseDown can tell the press already under way from a new one.
    pressWhenArmed = latestPressTime();
}

void OutsidePressWatcher::disarm()
{
    if (! armed)
        return;
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    armed = false;
}

void OutsidePressWatcher::mouseDown (const juce::MouseEvent& e)
{
    // The press that opened the box is still being delivered.
    if (e.eventTime == pressWhenArmed)
        return;

    // Children at any depth count as inside.
    auto* pressed = e.eventComponent;
    if (pressed == &area || area.isParentOf (pressed))
        return;
    if (callback)
        callback();
}
