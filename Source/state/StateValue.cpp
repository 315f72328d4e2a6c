#include "StateValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace statevalue
{

namespace
{
    // Locale-independent and free of the overflow traps of hand-rolled
    // parsers: a text such as "1e99999999999" must not misbehave.
    std::optional<double> parseWholeText (const juce::String& text)
    {
        const auto utf8 = text.trim().toStdString();
        const char* first = utf8.data();
        const char* last = first + utf8.size();
        if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
            ++first;

        double parsed = 0.0;
        const auto [end, error] = std::from_chars (first, last, parsed);
        if (end != last || first == last)
            return std::nullopt;
        if (error == std::errc::result_out_of_range)
            return std::numeric_limits<double>::infinity(); // beyond a double: no usable number
        if (error != std::errc())
            return std::nullopt;
        return parsed;
    }
} // namespace

std::optional<double> number (const juce::var& property)
{
    if (property.isInt() || property.isInt64() || property.isDouble() || property.isBool())
        return (double) property;
    if (property.isString())
        return parseWholeText (property.toString());
    return std::nullopt;
}

double finiteOr (const juce::var& property, double fallback)
{
    const auto parsed = number (property);
    return parsed && std::isfinite (*parsed) ? *parsed : fallback;
}

int integerOr (const juce::var& property, int fallback)
{
    const auto parsed = number (property);
    if (! parsed || ! std::isfinite (*parsed))
        return fallback;

    // Limit before converting: a double outside the int range has no int.
    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();
    return (int) std::trunc (juce::jlimit (lowest, highest, *parsed));
}

} // namespace statevalue
