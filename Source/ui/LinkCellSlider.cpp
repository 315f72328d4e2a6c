#include "LinkCellSlider.h"

#include "TopLevelPoint.h"

bool LinkCellSlider::hitTest (int x, int y)
{
    if (! isEnabled())
        return false;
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

    juce::Slider::mouseDown (e);
}
