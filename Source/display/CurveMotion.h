#pragma once

#include <algorithm>
#include <cmath>

// How the graph's curves and readouts move from tick to tick.
namespace curvemotion
{
    constexpr float kRiseFactor = 0.85f;  // fast rise
    constexpr float kFallFactor = 0.14f;  // slow fall
    constexpr float kMorphFactor = 0.1f;  // uniform glide after a layout or link change

    // One step of a curve value toward its target.
    inline float glide (float value, float target, bool morphing) noexcept
    {
        const float factor = morphing ? kMorphFactor : (target > value ? kRiseFactor : kFallFactor);
        return value + (target - value) * factor;
    }

    // The old curve read at a band of the new layout: position is the band's
    // frequency expressed as an index of the old layout.
    inline float resample (const float* oldCurve, int oldCount, double position) noexcept
    {
        const int last = std::max (oldCount, 1) - 1;
        const int i = std::clamp (static_cast<int> (std::floor (position)), 0, last);
        const int j = std::min (i + 1, last);
        const float w = static_cast<float> (std::clamp (position - i, 0.0, 1.0));
        return oldCurve[i] + (oldCurve[j] - oldCurve[i]) * w;
    }

    // Index on an old layout of band k of a new one (spacings in octaves).
    inline double oldLayoutPosition (int k, double newStepOct, double oldStepOct) noexcept
    {
        return std::log2 (std::max (std::exp2 (k * newStepOct), 1.0e-6)) / oldStepOct;
    }

    // A readout's visibility: quick to appear, slow to fade, gone below 0.02.
    inline float fadeToward (float alpha, bool visible) noexcept
    {
        if (visible)
            return alpha + (1.0f - alpha) * 0.35f;
        alpha += (0.0f - alpha) * 0.06f;
        return alpha < 0.02f ? 0.0f : alpha;
    }

    // Screen refreshes per repaint: about 50 repaints a second at most.
    inline int refreshDivisor (double periodSec) noexcept
    {
        int divisor = 1;
        if (periodSec > 0.0)
            divisor = static_cast<int> (std::floor (1.0 / periodSec / 50.0 + 0.05));
        return std::clamp (divisor, 1, 8);
    }
} // namespace curvemotion
