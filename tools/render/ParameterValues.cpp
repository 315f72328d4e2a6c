#include "ParameterValues.h"

#include <cmath>
#include <cstdlib>

namespace brimelrender
{
namespace
{
    // A number in full, optionally followed by the parameter's unit ("-24 dB",
    // "10ms", "80%"). Anything else is refused rather than read as 0.
    bool readNumber (const juce::String& text, const juce::String& unit, double& number)
    {
        const auto utf8 = text.trim().toStdString();
        const char* start = utf8.c_str();
        char* end = nullptr;
        number = std::strtod (start, &end);
        if (end == start || ! std::isfinite (number))
            return false;
        const auto rest = juce::String (end).trim();
        return rest.isEmpty() || rest.equalsIgnoreCase (unit.trim());
    }

    juce::String squeeze (const juce::String& text)
    {
        return text.removeCharacters (" \t").toLowerCase();
    }

    bool readSwitch (const juce::String& text, double& number)
    {
        const auto word = text.trim().toLowerCase();
        if (word == "on" || word == "true" || word == "yes")
            number = 1.0;
        else if (word == "off" || word == "false" || word == "no")
            number = 0.0;
        else
            return readNumber (text, {}, number);
        return true;
    }

    bool readChoice (const juce::AudioParameterChoice& choice, const juce::String& text, double& number)
    {
        for (int i = 0; i < choice.choices.size(); ++i)
            if (squeeze (choice.choices[i]) == squeeze (text))
            {
                number = i;
                return true;
            }
        return readNumber (text, {}, number) && number == std::floor (number);
    }

    juce::String choiceList (const juce::AudioParameterChoice& choice)
    {
        juce::StringArray items;
        for (int i = 0; i < choice.choices.size(); ++i)
            items.add (juce::String (i) + " \"" + choice.choices[i] + "\"");
        return items.joinIntoString (", ");
    }

    juce::String expectedForm (juce::RangedAudioParameter& parameter)
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
            return "one of " + choiceList (*choice);
        if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
            return "on or off";
        return "a number";
    }

    juce::String formatNumber (double value)
    {
        return juce::String (value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }
} // namespace

ResolvedAssignment resolveAssignment (juce::AudioProcessorValueTreeState& state, const ParameterAssignment& assignment)
{
    ResolvedAssignment result;
    auto* parameter = state.getParameter (assignment.id);
    if (parameter == nullptr)
    {
        result.error = "unknown parameter ID '" + assignment.id + "' (IDs are case-sensitive; see --list-params)";
        return result;
    }
    result.parameter = parameter;

    double number = 0.0;
    bool readable = false;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        readable = readChoice (*choice, assignment.valueText, number);
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        readable = readSwitch (assignment.valueText, number);
    else
        readable = readNumber (assignment.valueText, parameter->getLabel(), number);

    if (! readable)
    {
        result.error = "cannot read '" + assignment.valueText + "' as a value for " + assignment.id
                       + "; expected " + expectedForm (*parameter);
        return result;
    }

    const auto& range = parameter->getNormalisableRange();
    const double limited = juce::jlimit ((double) range.start, (double) range.end, number);
    if (limited != number)
        result.warning = assignment.id + "=" + assignment.valueText + " is outside its range "
                         + formatNumber (range.start) + " to " + formatNumber (range.end)
                         + "; using " + formatNumber (limited);
    result.value = (float) limited;
    return result;
}

void applyAssignment (const ResolvedAssignment& assignment)
{
    auto& parameter = *assignment.parameter;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (assignment.value));
    parameter.endChangeGesture();
}

std::vector<float> captureParameterValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void restoreParameterValues (juce::AudioProcessor& processor, const std::vector<float>& values)
{
    const auto& parameters = processor.getParameters();
    for (size_t i = 0; i < values.size() && i < (size_t) parameters.size(); ++i)
        parameters[(int) i]->setValueNotifyingHost (values[i]);
}

juce::String describeParameters (juce::AudioProcessor& processor)
{
    juce::String text;
    text << "ID             range                       default   name\n";
    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (parameter == nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        const auto defaultValue = range.convertFrom0to1 (parameter->getDefaultValue());

        juce::String values;
        juce::String defaultText;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            values = choiceList (*choice);
            defaultText = juce::String (juce::roundToInt (defaultValue));
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            values = "on/off";
            defaultText = defaultValue > 0.5f ? "on" : "off";
        }
        else
        {
            values = formatNumber (range.start) + " to " + formatNumber (range.end) + " " + parameter->getLabel().trim();
            defaultText = formatNumber (defaultValue);
        }

        text << parameter->getParameterID().paddedRight (' ', 15)
             << values.paddedRight (' ', 28) << defaultText.paddedRight (' ', 10)
             << parameter->getName (64) << "\n";
    }
    return text;
}
} // namespace brimelrender
