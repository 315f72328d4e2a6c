/*
 * Sends each press to the right-click handler, the caption handler or the base slider. mouseDown
 * records the choice in pressHandledHere, and mouseDrag and mouseUp follow it until the release.
 */
#include "LinkCellSlider.h"

#include "TopLevelPoint.h"

bool LinkCellSlider::hitTest (int x, int y)
{
    // A disabled cell lets the mouse through to whatever lies beneath.
    if (! isEnabled())
        return false;
    // Until a layout has filled the areas, the whole cell takes the mouse.
    if (knobArea.isEmpty() && valueArea.isEmpty())
        return true;
    if (knobArea.contains (x, y) || valueArea.contains (x, y))
        return true;
    return onCaptionClick != nullptr && captionArea.contains (x, y);
}

void LinkCellSlider::mouseMove (const juce::MouseEvent& e)
{
    const bool overCaptionLink = onCaptionClick != nullptr && captionArea.contains (e.getPosition());
    setMouseCursor (overCaptionLink ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    juce::Slider::mouseMove (e);
}

void LinkCellSlider::mouseDown (const juce::MouseEvent& e)
{
    // Set before the callbacks run, so both early returns leave it set; just the slider's own path
    // clears it.
    pressHandledHere = true;

    if (e.mods.isPopupMenu())
    {
        if (onRightClick != nullptr)
            onRightClick (toTopLevelPoint (*this, e.getPosition()));
        return;
    }

    if (onCaptionClick != nullptr && captionArea.contains (e.getPosition()))
    {
        onCaptionClick (e);
        return;
    }

    pressHandledHere = false;
    juce::Slider::mouseDown (e);
}

void LinkCellSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressHandledHere)
        juce::Slider::mouseDrag (e);
}

void LinkCellSlider::mouseUp (const juce::MouseEvent& e)
{
    if (pressHandledHere)
    {
        pressHandledHere = false;
        return;
    }
    juce::Slider::mouseUp (e);
}
