/*
 * Diverts pop-up presses to a callback; popupPress carries that choice from mouseDown through to
 * mouseUp.
 */
#include "RightClickButton.h"

#include "TopLevelPoint.h"

void RightClickButton::mouseDown (const juce::MouseEvent& e)
{
    popupPress = e.mods.isPopupMenu();
    if (popupPress)
    {
        // Shows hover rather than pressed, since this press must not count as a click.
        setState (juce::Button::buttonOver);
        if (onRightClick != nullptr)
            onRightClick (toTopLevelPoint (*this, e.getPosition()));
        return;
    }

    juce::TextButton::mouseDown (e);
}

void RightClickButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! popupPress)
        juce::TextButton::mouseDrag (e);
}

void RightClickButton::mouseUp (const juce::MouseEvent& e)
{
    if (popupPress)
    {
        popupPress = false;
        // The pointer may have left the button during the press.
        setState (isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);
        return;
    }

    juce::TextButton::mouseUp (e);
}
