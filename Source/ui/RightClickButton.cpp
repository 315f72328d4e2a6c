#include "RightClickButton.h"

#include "TopLevelPoint.h"

void RightClickButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onRightClick != nullptr)
            onRightClick (toTopLevelPoint (*this, e.getPosition()));
        return;
    }

    juce::TextButton::mouseDown (e);
}
