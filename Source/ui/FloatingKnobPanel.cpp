/*
 * Paints the backdrop scaled to the current width, and accepts the mouse only on the card.
 */
#include "FloatingKnobPanel.h"

void FloatingKnobPanel::paint (juce::Graphics& g)
{
    const float k = (float) getWidth() / kDesignWidth;
    g.drawImageAt (backdrop.imageFor (getWidth(), getHeight(), k), 0, 0);
}

bool FloatingKnobPanel::hitTest (int x, int y)
{
    if (! isInsidePanelCard ({ x, y }, getWidth(), getHeight(), inset))
        return false;
    // With no passThrough set, the whole card takes clicks.
    return passThrough == nullptr || ! passThrough ({ x, y });
}
