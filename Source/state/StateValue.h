#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reading numbers out of state trees that come from files and hosts. A tree
// built from XML holds every property as text, so "value" may be any string.
namespace statevalue
{
    // The number a property holds: a numeric var as it is, a text only when
    // the whole text (white space aside) is one number. Anything else, and a
    // missing property, has no number.
    std::optional<double> number (const juce::var& property);

    // The number when there is one and it is finite, otherwise the fallback.
    double finiteOr (const juce::var& property, double fallback);

    // A finite number truncated toward zero and limited to the int range;
    // the fallback when there is no finite number.
    int integerOr (const juce::var& property, int fallback);
} // namespace statevalue
