/*
 * Maps a local point upwards; a component without parents returns it unchanged.
 */
#include "TopLevelPoint.h"

juce::Point<int> toTopLevelPoint (const juce::Component& component, juce::Point<int> localPoint)
{
    auto* topLevel = component.getTopLevelComponent();
    return topLevel->getLocalPoint (&component, localPoint);
}
