/*
 * Declares the parameter IDs, the row type that describes one parameter, and the functions that
 * list the rows, convert values to and from text and build the JUCE layout. Text rules are plain
 * enum values, so the two conversions can be called without a parameter object.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's 27 host parameters: IDs, ranges, defaults and texts. Saved
// projects and preset files depend on these IDs and ranges.
namespace paramids
{
    inline constexpr const char* threshold = "threshold";
    inline constexpr const char* attack = "attack";
    inline constexpr const char* release = "release";
    inline constexpr const char* autoGain = "autoGain";
    inline constexpr const char* detMode = "detMode";
    inline constexpr const char* delta = "delta";
    inline constexpr const char* depthAmt = "depthAmt";
    inline constexpr const char* stereoLink = "stereoLink";
    inline constexpr const char* msBalance = "msBalance";
    inline constexpr const char* linkMode = "linkMode";
    inline constexpr const char* scHpfFreq = "scHpfFreq";
    inline constexpr const char* scHpfSlope = "scHpfSlope";
    inline constexpr const char* scLpfFreq = "scLpfFreq";
    inline constexpr const char* scLpfSlope = "scLpfSlope";
    inline constexpr const char* scBellFreq = "scBellFreq";
    inline constexpr const char* scBellGain = "scBellGain";
    inline constexpr const char* scBellQ = "scBellQ";
    inline constexpr const char* extSc = "extSc";
    inline constexpr const char* tilt = "tilt";
    inline constexpr const char* agSpeedAmt = "agSpeedAmt";
    inline constexpr const char* output = "output";
    inline constexpr const char* agAnchor = "agAnchor";
    inline constexpr const char* agAttackMs = "agAttackMs";
    inline constexpr const char* agReleaseMs = "agReleaseMs";
    inline constexpr const char* bandsPerOct = "bandsPerOct";
    inline constexpr const char* detDirect = "detDirect";
    inline constexpr const char* hugThreshold = "hugThreshold";
} // namespace paramids

namespace parametertable
{
    enum class Kind { floating, choice, boolean };

    // How a float's value is shown and read back.
    enum class TextOut { juceDefault, decibel, attackTime, releaseTime, percent, wholeMillis, midSide, qText, resolutionPercent };
    // Kept apart from TextOut because the two need not pair up: the depth row shows with percent
    // but reads with leadingNumber.
    enum class TextIn { juceDefault, leadingNumber, midSide, resolutionPercent };

    struct Row
    {
        // The row does not own its strings, so they must outlive it; the table uses string
        // constants.
        const char* id;
        const char* name;
        Kind kind;
        // For choice and boolean rows these are fillers that makeParameter does not read.
        float min, max, step, skew;
        float defaultValue; // choice index, 0/1 for booleans
        const char* label;
        TextOut textOut;
        TextIn textIn;
        // Empty unless kind is choice; defaultValue must then be a valid index into it.
        juce::StringArray choices;
        // Becomes part of the juce::ParameterID. Audio Unit builds sort parameters by it, so
        // changing the hint of a published row can alter the order a host sees.
        int versionHint;
    };

    // Every parameter, in host order.
    const std::vector<Row>& rows();

    juce::String valueToText (TextOut rule, float value);
    float textToValue (TextIn rule, const juce::String& text);

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
} // namespace parametertable
