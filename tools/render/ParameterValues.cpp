/*
 * Turns the text of --set values into parameter values, copies settings between processors and
 * prints the parameter table. resolveAssignment() picks a reader by the parameter's type, then
 * limits the number to the range; it changes nothing itself, and applyAssignment() does the
 * setting. Capture and restore work on normalised values by position, so both processors need the
 * same parameter order. The table shows choices by index and name, either of which the reader
 * accepts back.
 */
#include "ParameterValues.h"

#include <cmath>
#include <cstdio>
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
        // No digits leave "end" at the start. strtod also accepts "inf" and "nan", which the
        // finite test turns away.
        if (end == start || ! std::isfinite (number))
            return false;
        const auto rest = juce::String (end).trim();
        // "-24 dB" leaves "dB", which must match the unit in any case. With an empty unit only a
        // bare number passes.
        return rest.isEmpty() || rest.equalsIgnoreCase (unit.trim());
    }

    // Makes names comparable however they are typed: "Low Cut" and "lowcut" both become "lowcut".
    juce::String squeeze (const juce::String& text)
    {
        return text.removeCharacters (" \t").toLowerCase();
    }

    // Words are tried first and anything else must be a bare number, so "2" is readable here and
    // is limited to the range later.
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

    // Names are tried before indices, so a choice that is itself called "2" wins over the choice
    // at index 2.
    bool readChoice (const juce::AudioParameterChoice& choice, const juce::String& text, double& number)
    {
        for (int i = 0; i < choice.choices.size(); ++i)
            if (squeeze (choice.choices[i]) == squeeze (text))
            {
                number = i;
                return true;
            }
        // An index must be whole: "1.5" is refused. With three choices "7" still passes here, and
        // resolveAssignment() limits it to 2 with a warning.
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

    // Parameter values are single precision: six significant digits show
    // them as set (a default of 600 is stored as 599.99994).
    juce::String formatNumber (double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.6g", value);
        // Negative zero prints as "-0", which would look odd in a range.
        return juce::String (text) == "-0" ? juce::String ("0") : juce::String (text);
    }
} // namespace

// Check "error" before using the result: after unreadable text the parameter is already set, but
// the value is still the default 0.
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
    // For a range of -60 to 0, an entry of 5 becomes 0 and gives a warning, not an error.
    const double limited = juce::jlimit ((double) range.start, (double) range.end, number);
    if (limited != number)
        result.warning = assignment.id + "=" + assignment.valueText + " is outside its range "
                         + formatNumber (range.start) + " to " + formatNumber (range.end)
                         + "; using " + formatNumber (limited);
    result.value = (float) limited;
    return result;
}

// Needs a result without an error, since the parameter pointer is used unchecked.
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

// Stops at the shorter of the two lists; parameters beyond the given values keep what they have.
void restoreParameterValues (juce::AudioProcessor& processor, const std::vector<float>& values)
{
    const auto& parameters = processor.getParameters();
    for (size_t i = 0; i < values.size() && i < (size_t) parameters.size(); ++i)
        parameters[(int) i]->setValueNotifyingHost (values[i]);
}

juce::String describeParameters (juce::AudioProcessor& processor)
{
    struct Row
    {
        juce::String id, values, defaultText, name;
    };
    // The headings are an ordinary first row, so they count towards the column widths and are
    // padded like the rest.
    std::vector<Row> rows { { "ID", "range", "default", "name" } };

    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        // A parameter without a range of its own cannot be described in units, so it is left out
        // of the table.
        if (parameter == nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        // The default is stored normalised; converting it puts it in the same units as the range.
        const auto defaultValue = range.convertFrom0to1 (parameter->getDefaultValue());

        Row row { parameter->getParameterID(), {}, {}, parameter->getName (64) };
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            row.values = choiceList (*choice);
            // Shown as an index, matching the number before each name in the values column.
            row.defaultText = juce::String (juce::roundToInt (defaultValue));
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            row.values = "on/off";
            row.defaultText = defaultValue > 0.5f ? "on" : "off";
        }
        else
        {
            // The trim removes the space left behind when the parameter has no unit.
            row.values = (formatNumber (range.start) + " to " + formatNumber (range.end) + " " + parameter->getLabel().trim()).trimEnd();
            row.defaultText = formatNumber (defaultValue);
        }
        rows.push_back (row);
    }

    // Each column as wide as its longest entry, plus a gap.
    int idWidth = 0, valuesWidth = 0, defaultWidth = 0;
    for (const auto& row : rows)
    {
        idWidth = juce::jmax (idWidth, row.id.length());
        valuesWidth = juce::jmax (valuesWidth, row.values.length());
        defaultWidth = juce::jmax (defaultWidth, row.defaultText.length());
    }

    juce::String text;
    // The name comes last and is not padded, so its length needs no measuring.
    for (const auto& row : rows)
        text << row.id.paddedRight (' ', idWidth + 2) << row.values.paddedRight (' ', valuesWidth + 2)
             << row.defaultText.paddedRight (' ', defaultWidth + 2) << row.name << "\n";
    return text;
}
} // namespace brimelrender
