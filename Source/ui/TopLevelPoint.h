#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A point of a component in the coordinates of its top-level component, through
// every parent's transform: where the editor opens a context menu for a control.
juce::Point<int> toTopLevelPoint (const juce::Component& component, juce::Point<int> localPoint);
