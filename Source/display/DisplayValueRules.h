#pragma once

#include <algorithm>

// The values every gesture on the graph keeps to, and what its resets return to.
namespace valuerules
{
    constexpr double kMinHz = 20.0, kMaxHz = 20000.0; // a filter edge at either end is off
    constexpr double kMinThresholdDb = -48.0, kMaxThresholdDb = 0.0;
    constexpr double kBellGainLimitDb = 18.0;         // either way
    constexpr double kMinQ = 0.3, kMaxQ = 8.0;

    constexpr double kResetThresholdDb = 0.0;
    constexpr double kBellResetHz = 632.0, kBellResetGainDb = 0.0, kBellResetQ = 1.0;

    inline double clampHz (double hz) { return std::clamp (hz, kMinHz, kMaxHz); }
    inline double clampThresholdDb (double db) { return std::clamp (db, kMinThresholdDb, kMaxThresholdDb); }
    inline double clampBellGainDb (double db) { return std::clamp (db, -kBellGainLimitDb, kBellGainLimitDb); }
    inline double clampQ (double q) { return std::clamp (q, kMinQ, kMaxQ); }

    // The edges never cross: the high-pass stays at or below the low-pass, and
    // the low-pass at or above the high-pass.
    inline double limitHighPassHz (double wantedHz, double lowPassHz) { return std::min (clampHz (wantedHz), lowPassHz); }
    inline double limitLowPassHz (double wantedHz, double highPassHz) { return std::max (clampHz (wantedHz), highPassHz); }
} // namespace valuerules
