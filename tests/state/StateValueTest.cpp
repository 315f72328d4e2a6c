/*
 * Pins down how statevalue turns a property into a number. number must tell "no number" from a
 * number that isn't finite, and finiteOr and integerOr are checked for when they use the fallback
 * and when they keep or limit the parsed value.
 */
#include "state/StateValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    struct NumberCase
    {
        juce::var property;
        bool hasNumber;
        double expected; // compared only when hasNumber and finite
    };

    const double inf = std::numeric_limits<double>::infinity();

    const NumberCase numberCases[] {
        { 3, true, 3.0 },
        { -2.5, true, -2.5 },
        { true, true, 1.0 },
        { "12.25", true, 12.25 },
        { "  -7 ", true, -7.0 },
        { "+4", true, 4.0 },
        { "1e3", true, 1000.0 },
        { ".5", true, 0.5 },
        { "1e99999999999", true, inf },
        { "-1e99999999999", true, inf },
        { "nan", true, std::nan ("") },
        { "inf", true, inf },
        { "", false, 0.0 },
        { "   ", false, 0.0 },
        { "abc", false, 0.0 },
        { "12abc", false, 0.0 },
        { "1.2.3", false, 0.0 },
        { "+-1", false, 0.0 },
        { "0x10", false, 0.0 },
        { juce::var(), false, 0.0 },
        { juce::var (juce::MemoryBlock (4, true)), false, 0.0 },
    };
} // namespace

// The whole text has to be a number apart from spaces around it: "  -7 " counts, "12abc" does not.
// The ASSERT ends the test at the first row that is wrong.
TEST (StateValue, ReadsWholeNumbersOnly)
{
    for (const auto& c : numberCases)
    {
        const auto parsed = statevalue::number (c.property);
        ASSERT_EQ (parsed.has_value(), c.hasNumber) << c.property.toString();
        // NaN is unequal even to itself, so a direct comparison would fail for it. Rows that
        // aren't finite check only that the result isn't finite either, not which kind or sign it
        // has.
        if (parsed && std::isfinite (c.expected))
        {
            EXPECT_DOUBLE_EQ (*parsed, c.expected) << c.property.toString();
        }
        if (parsed && ! std::isfinite (c.expected))
        {
            EXPECT_FALSE (std::isfinite (*parsed)) << c.property.toString();
        }
    }
}

TEST (StateValue, FallsBackWithoutAFiniteNumber)
{
    EXPECT_DOUBLE_EQ (statevalue::finiteOr ("2", 4.0), 2.0);
    EXPECT_DOUBLE_EQ (statevalue::finiteOr ("nan", 4.0), 4.0);
    EXPECT_DOUBLE_EQ (statevalue::finiteOr ("x", 4.0), 4.0);
    EXPECT_DOUBLE_EQ (statevalue::finiteOr (juce::var(), 4.0), 4.0);
}

// Truncation goes towards zero, so -5.9 gives -5 where rounding down would give -6. A finite value
// outside the int range is limited to the nearest end, while "inf" takes the fallback.
TEST (StateValue, IntegersTruncateAndStayInRange)
{
    EXPECT_EQ (statevalue::integerOr ("5.9", 0), 5);
    EXPECT_EQ (statevalue::integerOr ("-5.9", 0), -5);
    EXPECT_EQ (statevalue::integerOr ("1e300", 0), std::numeric_limits<int>::max());
    EXPECT_EQ (statevalue::integerOr ("-1e300", 0), std::numeric_limits<int>::min());
    EXPECT_EQ (statevalue::integerOr ("99999999999999999999", 0), std::numeric_limits<int>::max());
    EXPECT_EQ (statevalue::integerOr ("inf", 7), 7);
    EXPECT_EQ (statevalue::integerOr (juce::var(), 0), 0);
}
