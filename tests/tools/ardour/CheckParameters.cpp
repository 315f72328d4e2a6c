#include "CheckParameters.h"

#include "PluginProcessor.h"

namespace ardour_check
{
namespace
{
    // A normalised position away from the default, on the parameter's own grid.
    float movedFromDefault (juce::RangedAudioParameter& parameter)
    {
        for (const float position : { 0.3f, 0.7f, 1.0f })
        {
            const float snapped = parameter.convertTo0to1 (parameter.convertFrom0to1 (position));
            if (std::abs (snapped - parameter.getDefaultValue()) > 1.0e-4f)
                return snapped;
        }
        return 0.0f;
    }

    juce::String line (juce::RangedAudioParameter& parameter, float normalised)
    {
        return parameter.paramID + "\t" + parameter.getName (100) + "\t"
               + juce::String (parameter.convertFrom0to1 (normalised), 9) + "\t" + juce::String (normalised, 9);
    }
} // namespace

juce::String describeParameters (const juce::StringArray& assignments)
{
    DUVodADAudioProcessor processor;
    juce::StringArray lines;
    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (parameter == nullptr)
            continue;
        if (assignments.isEmpty())
        {
            lines.add (line (*parameter, movedFromDefault (*parameter)));
            continue;
        }
        for (const auto& assignment : assignments)
            if (assignment.upToFirstOccurrenceOf ("=", false, false) == parameter->paramID)
                lines.add (line (*parameter, parameter->convertTo0to1 (
                                                 assignment.fromFirstOccurrenceOf ("=", false, false).getFloatValue())));
    }
    return lines.joinIntoString ("\n");
}
} // namespace ardour_check
