/*
 * Holds the parameters of a newly built processor against tables written out by hand: order, IDs,
 * names, ranges, defaults, steps, skews, labels and the conversion between values and text. The
 * expected tables are kept apart from the table in the code, so changing a parameter there alone
 * makes a test fail. Each test gets its own processor from the fixture, whose helpers look up a
 * parameter by ID and convert in plain units. Text for exact values bypasses the step snapping
 * where the table has its own text rule, and a separate test covers the route a host takes.
 */
#include "PluginProcessor.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
    // Values are in plain units, not normalised. For a choice they are indices, so a slope default
    // of 3 with range 0 to 3 is the last of four entries.
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        float defaultValue;
        float min, max;
    };

    // The persistent contract: host order, IDs, names, defaults and ranges.
    const ExpectedParameter kExpected[] = {
        { "threshold", "Threshold", 0.0f, -48.0f, 0.0f },
        { "attack", "Attack", 10.0f, 0.1f, 250.0f },
        { "release", "Release", 100.0f, 5.0f, 2000.0f },
        { "autoGain", "Auto Gain", 0.0f, 0.0f, 1.0f },
        { "detMode", "Detection", 0.0f, 0.0f, 1.0f },
        { "delta", "Delta", 0.0f, 0.0f, 1.0f },
        { "depthAmt", "Depth", 100.0f, 0.0f, 200.0f },
        { "stereoLink", "Stereo Link", 100.0f, 0.0f, 100.0f },
        { "msBalance", "Mid/Side", 50.0f, 0.0f, 100.0f },
        { "linkMode", "Link Mode", 0.0f, 0.0f, 1.0f },
        { "scHpfFreq", "SC HPF Freq", 20.0f, 20.0f, 20000.0f },
        { "scHpfSlope", "SC HPF Slope", 3.0f, 0.0f, 3.0f },
        { "scLpfFreq", "SC LPF Freq", 20000.0f, 20.0f, 20000.0f },
        { "scLpfSlope", "SC LPF Slope", 3.0f, 0.0f, 3.0f },
        { "scBellFreq", "Bell Freq", 632.0f, 20.0f, 20000.0f },
        { "scBellGain", "Bell Bias", 0.0f, -18.0f, 18.0f },
        { "scBellQ", "Bell Q", 1.0f, 0.3f, 8.0f },
        { "extSc", "External SC", 0.0f, 0.0f, 1.0f },
        { "tilt", "Threshold Tilt", 0.0f, -6.0f, 6.0f },
        { "agSpeedAmt", "Auto Gain Speed", 50.0f, 0.0f, 100.0f },
        { "output", "Output", 0.0f, -24.0f, 24.0f },
        { "agAnchor", "Auto Gain Anchor", 0.0f, 0.0f, 1.0f },
        { "agAttackMs", "Auto Gain Attack", 350.0f, 0.0f, 2000.0f },
        { "agReleaseMs", "Auto Gain Release", 600.0f, 0.0f, 2000.0f },
        { "bandsPerOct", "Resolution", 3.0f, 2.0f, 12.0f },
        { "detDirect", "Direct Detection", 1.0f, 0.0f, 1.0f },
        { "hugThreshold", "Exact", 1.0f, 0.0f, 1.0f },
    };

    class ParameterTableTest : public ::testing::Test
    {
    protected:
        // Built anew for each test, so no test sees values changed by another.
        std::unique_ptr<DUVodADAudioProcessor> processor = std::make_unique<DUVodADAudioProcessor>();

        // The parameter belongs to the processor, so the reference is valid only as long as the
        // fixture.
        juce::RangedAudioParameter& param (const char* id)
        {
            auto* p = processor->apvts.getParameter (id);
            EXPECT_NE (p, nullptr) << id;
            return *p;
        }

        // The parameter's own text for an exact value (the host path snaps to the step first).
        juce::String textFor (const char* id, float value)
        {
            for (const auto& row : parametertable::rows())
                if (juce::String (row.id) == id && row.textOut != parametertable::TextOut::juceDefault)
                    return parametertable::valueToText (row.textOut, value);
            auto& p = param (id);
            return p.getText (p.convertTo0to1 (value), 64);
        }

        float valueFor (const char* id, const juce::String& text)
        {
            auto& p = param (id);
            // The text is first turned into a normalised value and then back, so the result is
            // already limited to the range and snapped to the step.
            return p.convertFrom0to1 (p.getValueForText (text));
        }
    };
} // namespace

TEST_F (ParameterTableTest, FreshProcessorListsTheTwentySevenParametersInTableOrderWithDefaults)
{
    const auto& params = processor->getParameters();
    // Stops the test on a different count, since the loop below uses the index for both lists.
    ASSERT_EQ (params.size(), (int) std::size (kExpected));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = kExpected[i];
        // The position is part of the check: two swapped parameters fail even if both are
        // otherwise right.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getName (64), expected.name);
        EXPECT_EQ (p->getNormalisableRange().start, expected.min) << expected.id;
        EXPECT_EQ (p->getNormalisableRange().end, expected.max) << expected.id;
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), expected.defaultValue) << expected.id;
        // The parameter's own default and the value the state tree hands out are stored
        // separately, so both are compared.
        EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue (expected.id)->load(), expected.defaultValue) << expected.id;
    }
}

TEST_F (ParameterTableTest, VersionHintsStepsSkewsAndLabels)
{
    for (const auto& row : parametertable::rows())
    {
        auto& p = param (row.id);
        // The hint is part of the JUCE parameter ID and affects parameter order in Audio Units, so
        // a new value can move parameters in a host.
        const int expectedHint = juce::String (row.id) == "bandsPerOct" ? 3 : 1;
        EXPECT_EQ (p.getVersionHint(), expectedHint) << row.id;
    }

    // Only the 17 continuous parameters are listed, as switches and choices have no skew or unit
    // to check.
    struct FloatShape { const char* id; float step, skew; const char* label; };
    const FloatShape shapes[] = {
        { "threshold", 0.1f, 1.0f, "dB" }, { "attack", 0.01f, 0.35f, "ms" }, { "release", 0.1f, 0.35f, "ms" },
        { "depthAmt", 0.1f, 1.0f, "%" }, { "stereoLink", 1.0f, 1.0f, "%" }, { "msBalance", 0.1f, 1.0f, "%" },
        { "scHpfFreq", 1.0f, 0.25f, "Hz" }, { "scLpfFreq", 1.0f, 0.25f, "Hz" }, { "scBellFreq", 1.0f, 0.25f, "Hz" },
        { "scBellGain", 0.1f, 1.0f, "dB" }, { "scBellQ", 0.01f, 0.4f, "" }, { "tilt", 0.5f, 1.0f, "dB/oct" },
        { "agSpeedAmt", 0.1f, 1.0f, "%" }, { "output", 0.1f, 1.0f, "dB" }, { "agAttackMs", 1.0f, 0.4f, " ms" },
        { "agReleaseMs", 1.0f, 0.4f, " ms" }, { "bandsPerOct", 0.0f, 1.0f, "" },
    };
    for (const auto& s : shapes)
    {
        auto& p = param (s.id);
        // A step of 0, as for bandsPerOct, means that no snapping takes place.
        EXPECT_FLOAT_EQ (p.getNormalisableRange().interval, s.step) << s.id;
        // A skew below 1 gives low values more of the travel. With 0.25 on 20 to 20000 Hz the
        // middle position is 0.5 to the power of 4, or 0.0625 of the range, about 1269 Hz.
        EXPECT_FLOAT_EQ (p.getNormalisableRange().skew, s.skew) << s.id;
        // Compared character by character, including the leading space in the two auto gain times.
        EXPECT_EQ (p.getLabel(), s.label) << s.id;
    }
}

TEST_F (ParameterTableTest, ValueToTextRules)
{
    struct Case { const char* id; float value; const char* text; };
    // The values sit on both sides of each switch in format. Times show two decimals below 1 ms,
    // one below 1000 ms and none from there on. The balance shows a name only close to 0, 50 or
    // 100: 49.96 reads OFF, while 49.94 is rounded to 50 %. Resolution maps 2 to 12 bands onto 0
    // to 100 %, so 3 bands read 10 %.
    const Case cases[] = {
        { "threshold", -12.5f, "-12.5 dB" }, { "threshold", 0.0f, "0.0 dB" },
        { "attack", 0.5f, "0.50 ms" }, { "attack", 1.0f, "1.0 ms" }, { "attack", 10.0f, "10.0 ms" },
        { "release", 999.9f, "999.9 ms" }, { "release", 1000.0f, "1000 ms" }, { "release", 1500.0f, "1500 ms" },
        { "depthAmt", 100.0f, "100 %" }, { "agReleaseMs", 600.0f, "600 ms" },
        { "msBalance", 0.04f, "MID" }, { "msBalance", 0.06f, "0 %" }, { "msBalance", 49.96f, "OFF" },
        { "msBalance", 49.94f, "50 %" }, { "msBalance", 99.95f, "SIDE" }, { "msBalance", 75.0f, "75 %" },
        { "scBellQ", 1.0f, "Q 1.00" },
        { "bandsPerOct", 12.0f, "100 %" }, { "bandsPerOct", 3.0f, "10 %" }, { "bandsPerOct", 2.0f, "0 %" },
        { "scHpfFreq", 632.0f, "632" }, { "tilt", 1.5f, "1.5" }, { "agAttackMs", 350.0f, "350" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textFor (c.id, c.value), c.text) << c.id << " at " << c.value;
}

TEST_F (ParameterTableTest, HostTextsGoThroughTheStepSnapping)
{
    auto& release = param ("release");
    // The skewed range can return a value slightly off 1000. Snapping to 0.1 brings it back, so
    // the text does not fall into the format with one decimal.
    EXPECT_EQ (release.getText (release.convertTo0to1 (1000.0f), 64), "1000 ms");
    auto& balance = param ("msBalance");
    EXPECT_EQ (balance.getText (balance.convertTo0to1 (0.0f), 64), "MID");
    EXPECT_EQ (balance.getText (balance.convertTo0to1 (50.0f), 64), "OFF");
    // With two choices the normalised value 1.0 is index 1.
    EXPECT_EQ (param ("detMode").getText (1.0f, 64), "Peak");
}

TEST_F (ParameterTableTest, TextToValueRules)
{
    struct Case { const char* id; const char* text; float value; };
    // Balance names work in any case and with a leading space. Resolution reads a percentage: 37 %
    // gives 2 + 3.7 = 5.7 bands, 150 stops at 12, and -5 gives the same 2.5 as 5 would. Text
    // without a leading number counts as 0 and is then limited to the range, which makes "Q 2" end
    // at the minimum of 0.3.
    const Case cases[] = {
        { "msBalance", "side", 100.0f }, { "msBalance", "SiDe", 100.0f }, { "msBalance", "both", 50.0f },
        { "msBalance", "stereo", 50.0f }, { "msBalance", "off", 50.0f }, { "msBalance", " mid", 0.0f },
        { "msBalance", "75 %", 75.0f },
        { "bandsPerOct", "150", 12.0f }, { "bandsPerOct", "37 %", 5.7f }, { "bandsPerOct", "-5", 2.5f },
        { "bandsPerOct", "none", 2.0f },
        { "threshold", "  -12 dB", -12.0f }, { "threshold", "loud", 0.0f },
        { "attack", "25ms", 25.0f }, { "output", "+6 dB", 6.0f },
        { "scBellQ", "Q 2", 0.3f }, // the default conversion does not skip the letter
        { "scBellQ", "2.5", 2.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (valueFor (c.id, c.text), c.value, 1e-4f) << c.id << " from '" << c.text << "'";
}
