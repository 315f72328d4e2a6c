#pragma once

#include <cmath>

namespace duvodad
{

constexpr double kPi = 3.14159265358979323846;

// One biquad section in transposed direct form II, double precision.
struct BiquadStage
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    inline double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void clearState() noexcept { s1 = s2 = 0.0; }

    // RBJ cookbook low-pass for the normalised angle w and quality q.
    void setLowPass (double w, double q) noexcept
    {
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / (2.0 * q);
        const double norm = 1.0 + alpha;
        b0 = (1.0 - cw) / 2.0 / norm;
        b1 = (1.0 - cw) / norm;
        b2 = b0;
        a1 = -2.0 * cw / norm;
        a2 = (1.0 - alpha) / norm;
    }

    // RBJ cookbook high-pass for the normalised angle w and quality q.
    void setHighPass (double w, double q) noexcept
    {
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / (2.0 * q);
        const double norm = 1.0 + alpha;
        b0 = (1.0 + cw) / 2.0 / norm;
        b1 = -(1.0 + cw) / norm;
        b2 = b0;
        a1 = -2.0 * cw / norm;
        a2 = (1.0 - alpha) / norm;
    }
};

} // namespace duvodad
