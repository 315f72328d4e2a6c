// How --set values are read for each kind of parameter.

#include "ParameterValues.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // One --set assignment that must be accepted, with the value it has to resolve to.
    struct ValueCase
    {
        const char* id;
        const char* text;
        // In the parameter's own units; for a choice it is the index of the entry, so detMode
        // "Peak" expects 1, and for a switch it is 0 or 1.
        float expected;
        // True when the text lies outside the range, so that the expected value is the limit and a
        // warning must come with it. False demands that there is no warning.
        bool clamped;
    };

    // GoogleTest finds this by argument-dependent lookup, so a failing case is shown as
    // "threshold=-24" instead of as raw bytes.
    void PrintTo (const ValueCase& c, std::ostream* os) { *os << c.id << "=" << c.text; }

    class SetValue : public ::testing::TestWithParam<ValueCase> {};

    TEST_P (SetValue, IsReadInTheParametersOwnUnits)
    {
        const auto& c = GetParam();
        auto processor = std::make_unique<DUVodADAudioProcessor>();
        const auto resolved = brimelrender::resolveAssignment (processor->apvts, { c.id, c.text });
        // Stop here on an error: the value and warning of a refused assignment are not worth
        // comparing.
        ASSERT_EQ (resolved.error, "");
        EXPECT_FLOAT_EQ (resolved.value, c.expected);
        EXPECT_EQ (resolved.warning.isNotEmpty(), c.clamped) << resolved.warning;

        brimelrender::applyAssignment (resolved);
        // Reads the value back from the processor, in real units and not as 0 to 1, to show that
        // applying it took effect. The tolerance leaves room for float rounding on the way.
        EXPECT_NEAR (processor->apvts.getRawParameterValue (c.id)->load(), c.expected, 1e-4f);
    }

    // Choices can be given by name in either case or by index: "rms" gives 0 and "1" gives 1.
    // "24dB/oct" is matched as a name and gives index 1, not 24. Out-of-range numbers are pulled
    // to the nearest limit, so threshold -100 becomes -48 and detMode 7 becomes 1.
    INSTANTIATE_TEST_SUITE_P (Renderer, SetValue, ::testing::Values (
        ValueCase { "threshold", "-24", -24.0f, false },
        ValueCase { "threshold", "-24 dB", -24.0f, false },
        ValueCase { "threshold", "-100", -48.0f, true },
        ValueCase { "threshold", "6", 0.0f, true },
        ValueCase { "attack", "5ms", 5.0f, false },
        ValueCase { "depthAmt", "80%", 80.0f, false },
        ValueCase { "depthAmt", "300", 200.0f, true },
        ValueCase { "scBellFreq", "2500 Hz", 2500.0f, false },
        ValueCase { "detMode", "Peak", 1.0f, false },
        ValueCase { "detMode", "rms", 0.0f, false },
        ValueCase { "detMode", "1", 1.0f, false },
        ValueCase { "detMode", "7", 1.0f, true },
        ValueCase { "scHpfSlope", "24dB/oct", 1.0f, false },
        ValueCase { "autoGain", "on", 1.0f, false },
        ValueCase { "delta", "false", 0.0f, false },
        ValueCase { "extSc", "1", 1.0f, false }));

    struct BadValueCase
    {
        const char* id;
        const char* text;
        // A part of the message that must appear; the rest of the wording is free to change.
        const char* fragment;
    };

    void PrintTo (const BadValueCase& c, std::ostream* os) { *os << c.id << "=" << c.text; }

    class RefusedValue : public ::testing::TestWithParam<BadValueCase> {};

    TEST_P (RefusedValue, GivesAClearError)
    {
        const auto& c = GetParam();
        auto processor = std::make_unique<DUVodADAudioProcessor>();
        const auto resolved = brimelrender::resolveAssignment (processor->apvts, { c.id, c.text });
        // An assignment that is wrongly accepted fails here too, because an empty error does not
        // contain the fragment.
        EXPECT_TRUE (resolved.error.contains (c.fragment)) << resolved.error;
    }

    // IDs are case-sensitive, so "Threshold" is unknown although "threshold" exists. A wrong unit
    // is refused, not dropped, and detMode 0.5 is refused, not rounded, with a message that names
    // a valid choice.
    INSTANTIATE_TEST_SUITE_P (Renderer, RefusedValue, ::testing::Values (
        BadValueCase { "Threshold", "-3", "unknown parameter ID 'Threshold'" },
        BadValueCase { "nosuch", "1", "unknown parameter ID" },
        BadValueCase { "threshold", "loud", "cannot read 'loud'" },
        BadValueCase { "threshold", "-3 Hz", "cannot read" },
        BadValueCase { "threshold", "nan", "cannot read" },
        BadValueCase { "detMode", "0.5", "\"Peak\"" },
        BadValueCase { "autoGain", "maybe", "on or off" }));

    TEST (RendererParameters, CapturedValuesGiveAFreshProcessorTheSameSettings)
    {
        auto source = std::make_unique<DUVodADAudioProcessor>();
        // The first element spells out std::pair so that the compiler can deduce the list's type;
        // the others are converted to it.
        for (const auto& [id, text] : { std::pair { "threshold", "-31.5" }, { "detMode", "Peak" }, { "scLpfFreq", "8000" } })
            brimelrender::applyAssignment (brimelrender::resolveAssignment (source->apvts, { id, text }));

        auto copy = std::make_unique<DUVodADAudioProcessor>();
        brimelrender::restoreParameterValues (*copy, brimelrender::captureParameterValues (*source));

        for (auto* parameter : source->getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            // Compared exactly, without a tolerance: capturing and restoring must not lose a
            // single bit of a value.
            EXPECT_EQ (copy->apvts.getRawParameterValue (id)->load(), source->apvts.getRawParameterValue (id)->load()) << id;
        }
        // Had the assignments done nothing, both processors would still hold their defaults and
        // the loop above would pass. This check rules that out.
        EXPECT_FLOAT_EQ (copy->apvts.getRawParameterValue ("threshold")->load(), -31.5f);
    }
} // namespace
