#pragma once

#include <algorithm>

// Squared magnitudes of a normalised biquad's numerator and denominator on the
// unit circle, from cos w and cos 2w. Each is floored at 1e-30 so that a ratio
// or its logarithm stays finite.
struct BiquadPower
{
    double numerator = 1.0, denominator = 1.0;

    static BiquadPower at (double b0, double b1, double b2, double a1, double a2,
                           double cosW, double cos2W) noexcept
    {
        BiquadPower p;
        p.numerator = std::max (b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * (b0 * b1 + b1 * b2) * cosW + 2.0 * b0 * b2 * cos2W, 1.0e-30);
        p.denominator = std::max (1.0 + a1 * a1 + a2 * a2 + 2.0 * (a1 + a1 * a2) * cosW + 2.0 * a2 * cos2W, 1.0e-30);
        return p;
    }

    double ratio() const noexcept { return numerator / denominator; }
};
