/*
 * Writes the parameter values of a processor as rows of tab-separated text and compares two such
 * tables. Both describing functions build their rows with the same helper, so the fields come in
 * the order the comparison relies on: ID, name, value in own units, normalised value. Rows are
 * paired by ID, not by position, and judged on the normalised value; the value in own units goes
 * into the printed message.
 */
#include "CheckParameters.h"

#include "PluginProcessor.h"

#include <iostream>

namespace ardourcheck
{
namespace
{
    // A normalised position away from the default, on the parameter's own grid.
    float movedFromDefault (juce::RangedAudioParameter& parameter)
    {
        // A switch that defaults to off snaps 0.3 back to 0, its default, and so takes 0.7, which
        // snaps to 1; one that defaults to on already leaves its default at 0.3.
        for (const float position : { 0.3f, 0.7f, 1.0f })
        {
            const float snapped = parameter.convertTo0to1 (parameter.convertFrom0to1 (position));
            if (std::abs (snapped - parameter.getDefaultValue()) > 1.0e-4f)
                return snapped;
        }
        // Reached when all three positions land on the default; 0 is returned without that test.
        return 0.0f;
    }

    // Nine decimals keep the text well inside the 1.0e-6 tolerance of countDifferences.
    juce::String line (juce::RangedAudioParameter& parameter, float normalised)
    {
        return parameter.paramID + "\t" + parameter.getName (100) + "\t"
               + juce::String (parameter.convertFrom0to1 (normalised), 9) + "\t" + juce::String (normalised, 9);
    }
} // namespace

juce::String describeCurrentParameters (juce::AudioProcessor& processor)
{
    juce::StringArray lines;
    for (auto* base : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base))
            lines.add (line (*parameter, parameter->getValue()));
    return lines.joinIntoString ("\n");
}

int countDifferences (const juce::String& expected, const juce::String& actual, const juce::String& what)
{
    juce::StringArray expectedLines, actualLines;
    expectedLines.addLines (expected);
    actualLines.addLines (actual);
    expectedLines.removeEmptyStrings();

    int differences = 0;
    for (const auto& want : expectedLines)
    {
        // The tab stays part of the ID, so that "gain" does not also match a row for "gain2".
        const auto id = want.upToFirstOccurrenceOf ("\t", true, false);
        juce::String have;
        for (const auto& candidate : actualLines)
            if (candidate.startsWith (id))
                have = candidate;
        juce::StringArray wantFields, haveFields;
        wantFields.addTokens (want, "\t", "");
        // A row that was not found is an empty string and splits into no fields, so the size test
        // fails before field 3 is read.
        haveFields.addTokens (have, "\t", "");
        // Normalised values: the state stores them as floats.
        const bool same = haveFields.size() == 4
                          && std::abs (haveFields[3].getFloatValue() - wantFields[3].getFloatValue()) <= 1.0e-6f;
        if (! same)
        {
            ++differences;
            std::cout << "        " << what << ": " << wantFields[1] << " is "
                      << (haveFields.size() == 4 ? haveFields[2] : juce::String ("missing")) << ", not " << wantFields[2] << std::endl;
        }
    }
    std::cout << (differences == 0 ? "  ok    " : "  FAIL  ") << what << ": "
              << (expectedLines.size() - differences) << " of " << expectedLines.size() << " parameters" << std::endl;
    return differences;
}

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
        // Rows follow the processor's order, not that of the assignments; an ID the processor
        // lacks gives no row. The value is taken in own units, normalised, and converted back for
        // printing.
        for (const auto& assignment : assignments)
            if (assignment.upToFirstOccurrenceOf ("=", false, false) == parameter->paramID)
                lines.add (line (*parameter, parameter->convertTo0to1 (
                                                 assignment.fromFirstOccurrenceOf ("=", false, false).getFloatValue())));
    }
    return lines.joinIntoString ("\n");
}
} // namespace ardourcheck
