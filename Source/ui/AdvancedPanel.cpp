/*
 * Paints the backdrop image at a scale taken from the height, and accepts clicks inside the card
 * unless passThrough claims them.
 */
#include "AdvancedPanel.h"

void AdvancedPanel::paint (juce::Graphics& g)
{
    const float k = (float) getHeight() / kDesignHeight;
    g.drawImageAt (backdrop.imageFor (getWidth(), getHeight(), k), 0, 0);
}

bool AdvancedPanel::hitTest (int x, int y)
{
    if (! isInsidePanelCard ({ x, y }, getWidth(), getHeight(), inset))
        return false;
    return passThrough == nullptr || ! passThrough ({ x, y });
}
