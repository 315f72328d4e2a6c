/*
 * Keeps the host parameters in one table and turns that table into JUCE parameter objects.
 * createLayout walks rows() from top to bottom and passes each row to makeParameter, which picks
 * the JUCE class from the row's kind. Float rows also name a rule for showing and a rule for
 * reading their value; makeParameter wires these to valueToText and textToValue, so what the host
 * shows and what a user types both pass through the functions here. The table is built on first
 * use and only read afterwards.
 */
#include "ParameterTable.h"

namespace parametertable
{

namespace
{
    const juce::StringArray slopeChoices { "12 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" };

    Row floatRow (const char* id, const char* name, float min, float max, float step, float skew,
                  float def, const char* label, TextOut out, TextIn in, int versionHint = 1)
    {
        return { id, name, Kind::floating, min, max, step, skew, def, label, out, in, {}, versionHint };
    }

    Row choiceRow (const char* id, const char* name, juce::StringArray choices, int def)
    {
        // The default index is stored as a float so that all three kinds share one field;
        // makeParameter casts it back to int.
        return { id, name, Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, (float) def, "", TextOut::juceDefault, TextIn::juceDefault, std::move (choices), 1 };
    }

    Row boolRow (const char* id, const char* name, bool def)
    {
        // On and off are stored as 1 and 0, which makeParameter splits at 0.5.
        return { id, name, Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, def ? 1.0f : 0.0f, "", TextOut::juceDefault, TextIn::juceDefault, {}, 1 };
    }

    // The number at the start of the text (after white space); 0 when there is none.
    float leadingNumber (const juce::String& text)
    {
        // Parsing stops at the first character that cannot belong to a number, so a typed unit
        // does no harm: " -18 dB" gives -18.
        return text.trimStart().getFloatValue();
    }

    // Accepts the words that valueToText shows for this control, plus a few synonyms, in either
    // case and by their beginning: "side" gives 100 and "Stereo" gives 50. Other text is read as a
    // number, so "30 %" gives 30.
    float parseMidSide (const juce::String& text)
    {
        const auto t = text.trim().toUpperCase();
        if (t.startsWith ("MID"))
            return 0.0f;
        if (t.startsWith ("SIDE"))
            return 100.0f;
        if (t.startsWith ("OFF") || t.startsWith ("STEREO") || t.startsWith ("BOTH"))
            return 50.0f;
        return leadingNumber (text);
    }

    // Reverses the resolutionPercent text rule: 0 to 100 percent maps onto 2 to 12, the range of
    // the bandsPerOct row. "50 %" gives 2 + 0.1 * 50 = 7.
    float parseResolutionPercent (const juce::String& text)
    {
        // Text without digits reads as 0 and so ends at the lower limit of 2.
        const float p = text.retainCharacters ("0123456789.").getFloatValue();
        if (p < 0.0f)
            return 2.0f;
        // The cap holds the result at 12 or below: "250" counts as 100.
        return 2.0f + 0.1f * juce::jmin (p, 100.0f);
    }
} // namespace

const std::vector<Row>& rows()
{
    using O = TextOut;
    using I = TextIn;
    // Row order is the order in which createLayout adds the parameters. A skew below 1 gives the
    // low end more of the control's travel: Attack at half travel is 0.1 + 249.9 * 0.5^(1/0.35),
    // about 34.6 ms. A step of 0, as for Resolution, means no snapping. Choice defaults are
    // indexes, so 3 on the slope rows selects "48 dB/oct".
    static const std::vector<Row> table {
        //        ID                       Name                  Min    Max      Step   Skew  Default  Label   Text out             Text in
        floatRow (paramids::threshold,   "Threshold",          -48.0f, 0.0f,    0.1f,  1.0f,  0.0f,   "dB",   O::decibel,          I::leadingNumber),
        floatRow (paramids::attack,      "Attack",             0.1f,   250.0f,  0.01f, 0.35f, 10.0f,  "ms",   O::attackTime,       I::leadingNumber),
        floatRow (paramids::release,     "Release",            5.0f,   2000.0f, 0.1f,  0.35f, 100.0f, "ms",   O::releaseTime,      I::leadingNumber),
        boolRow  (paramids::autoGain,    "Auto Gain",          false),
        choiceRow (paramids::detMode,    "Detection",          { "RMS", "Peak" }, 0),
        boolRow  (paramids::delta,       "Delta",              false),
        floatRow (paramids::depthAmt,    "Depth",              0.0f,   200.0f,  0.1f,  1.0f,  100.0f, "%",    O::percent,          I::leadingNumber),
        floatRow (paramids::stereoLink,  "Stereo Link",        0.0f,   100.0f,  1.0f,  1.0f,  100.0f, "%",    O::percent,          I::leadingNumber),
        floatRow (paramids::msBalance,   "Mid/Side",           0.0f,   100.0f,  0.1f,  1.0f,  50.0f,  "%",    O::midSide,          I::midSide),
        choiceRow (paramids::linkMode,   "Link Mode",          { "Stereo Link", "Mid/Side" }, 0),
        floatRow (paramids::scHpfFreq,   "SC HPF Freq",        20.0f,  20000.0f, 1.0f, 0.25f, 20.0f,  "Hz",   O::juceDefault,      I::juceDefault),
        choiceRow (paramids::scHpfSlope, "SC HPF Slope",       slopeChoices, 3),
        floatRow (paramids::scLpfFreq,   "SC LPF Freq",        20.0f,  20000.0f, 1.0f, 0.25f, 20000.0f, "Hz", O::juceDefault,      I::juceDefault),
        choiceRow (paramids::scLpfSlope, "SC LPF Slope",       slopeChoices, 3),
        floatRow (paramids::scBellFreq,  "Bell Freq",          20.0f,  20000.0f, 1.0f, 0.25f, 632.0f, "Hz",   O::juceDefault,      I::juceDefault),
        floatRow (paramids::scBellGain,  "Bell Bias",          -18.0f, 18.0f,   0.1f,  1.0f,  0.0f,   "dB",   O::decibel,          I::juceDefault),
        floatRow (paramids::scBellQ,     "Bell Q",             0.3f,   8.0f,    0.01f, 0.4f,  1.0f,   "",     O::qText,            I::juceDefault),
        boolRow  (paramids::extSc,       "External SC",        false),
        floatRow (paramids::tilt,        "Threshold Tilt",     -6.0f,  6.0f,    0.5f,  1.0f,  0.0f,   "dB/oct", O::juceDefault,    I::juceDefault),
        floatRow (paramids::agSpeedAmt,  "Auto Gain Speed",    0.0f,   100.0f,  0.1f,  1.0f,  50.0f,  "%",    O::percent,          I::leadingNumber),
        floatRow (paramids::output,      "Output",             -24.0f, 24.0f,   0.1f,  1.0f,  0.0f,   "dB",   O::decibel,          I::leadingNumber),
        boolRow  (paramids::agAnchor,    "Auto Gain Anchor",   false),
        floatRow (paramids::agAttackMs,  "Auto Gain Attack",   0.0f,   2000.0f, 1.0f,  0.4f,  350.0f, " ms",  O::juceDefault,      I::juceDefault),
        floatRow (paramids::agReleaseMs, "Auto Gain Release",  0.0f,   2000.0f, 1.0f,  0.4f,  600.0f, " ms",  O::wholeMillis,      I::leadingNumber),
        floatRow (paramids::bandsPerOct, "Resolution",         2.0f,   12.0f,   0.0f,  1.0f,  3.0f,   "",     O::resolutionPercent, I::resolutionPercent, 3),
        boolRow  (paramids::detDirect,   "Direct Detection",   true),
        boolRow  (paramids::hugThreshold, "Exact",             true),
    };
    return table;
}

juce::String valueToText (TextOut rule, float value)
{
    const auto v = value;
    switch (rule)
    {
        case TextOut::decibel:      return juce::String (v, 1) + " dB";
        // Short attacks get a second decimal because the row steps by 0.01: 0.45 shows as "0.45
        // ms", 10 as "10.0 ms".
        case TextOut::attackTime:   return (v < 1.0f ? juce::String (v, 2) : juce::String (v, 1)) + " ms";
        // From one second up the decimal is dropped: 1234.6 shows as "1235 ms".
        case TextOut::releaseTime:  return (v < 1000.0f ? juce::String (v, 1) : juce::String (juce::roundToInt (v))) + " ms";
        case TextOut::percent:      return juce::String (juce::roundToInt (v)) + " %";
        case TextOut::wholeMillis:  return juce::String (juce::roundToInt (v)) + " ms";
        case TextOut::midSide:
            // The margin of 0.05 here and below is half the row's 0.1 step, so of the stepped
            // values just 0, 50 and 100 show as words. parseMidSide reads each of these words back
            // to the same value.
            if (v <= 0.05f)
                return "MID";
            if (v >= 99.95f)
                return "SIDE";
            if (std::abs (v - 50.0f) < 0.05f)
                return "OFF";
            return juce::String (juce::roundToInt (v)) + " %";
        case TextOut::qText:        return "Q " + juce::String (v, 2);
        // Maps 2 to 12 onto 0 to 100 percent: the default of 3 shows as "10 %", and typing 10
        // gives 3 again.
        case TextOut::resolutionPercent: return juce::String (juce::roundToInt ((v - 2.0f) * 10.0f)) + " %";
        case TextOut::juceDefault:  break;
    }
    return juce::String (v);
}

// The leadingNumber and juceDefault rules return the number as typed, even when it lies outside
// the row's range.
float textToValue (TextIn rule, const juce::String& text)
{
    switch (rule)
    {
        case TextIn::leadingNumber:     return leadingNumber (text);
        case TextIn::midSide:           return parseMidSide (text);
        case TextIn::resolutionPercent: return parseResolutionPercent (text);
        case TextIn::juceDefault:       break;
    }
    return text.getFloatValue();
}

namespace
{
    // Choice and boolean rows use only the names, the default and the choices; range, label and
    // text rules count for floats alone.
    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const Row& row)
    {
        const juce::ParameterID pid { row.id, row.versionHint };
        switch (row.kind)
        {
            case Kind::choice:
                return std::make_unique<juce::AudioParameterChoice> (pid, row.name, row.choices, (int) row.defaultValue);
            case Kind::boolean:
                return std::make_unique<juce::AudioParameterBool> (pid, row.name, row.defaultValue > 0.5f);
            case Kind::floating:
                break;
        }

        juce::NormalisableRange<float> range (row.min, row.max, row.step, row.skew);
        auto attributes = juce::AudioParameterFloatAttributes().withLabel (row.label);
        // Rows marked juceDefault get no function at all, which leaves JUCE's own text conversion
        // in place. The lambdas copy the rule and so hold no reference to the row.
        if (row.textOut != TextOut::juceDefault)
            attributes = attributes.withStringFromValueFunction ([rule = row.textOut] (float v, int) { return valueToText (rule, v); });
        if (row.textIn != TextIn::juceDefault)
            attributes = attributes.withValueFromStringFunction ([rule = row.textIn] (const juce::String& t) { return textToValue (rule, t); });
        return std::make_unique<juce::AudioParameterFloat> (pid, row.name, range, row.defaultValue, attributes);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    for (const auto& row : rows())
        parameters.push_back (makeParameter (row));
    // The layout takes the parameters over from the vector, which is left holding empty pointers.
    return { parameters.begin(), parameters.end() };
}

} // namespace parametertable
