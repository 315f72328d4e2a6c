#include "DisplayLabels.h"

#include "ui/HouseStyle.h"

#include <algorithm>

namespace displaylabels
{

juce::String frequencyText (double hz)
{
    if (hz < 1000.0)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return juce::String (hz / 1000.0, hz < 10000.0 ? 2 : 1) + " kHz";
}

juce::Colour dbLabelColour (int levelDb, float maxReductionDb)
{
    if (! (maxReductionDb > 0.01f))
        return kAxisText;
    const float below = static_cast<float> (-levelDb) - maxReductionDb;
    const float k = below <= 0.0f ? 1.0f : std::clamp (1.0f - below / 6.0f, 0.0f, 1.0f);
    return kAxisText.interpolatedWith (kTestCurve, std::min (maxReductionDb, 1.0f) * k);
}

} // namespace displaylabels
