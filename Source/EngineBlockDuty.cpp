/*
 * Sets the engine's auto-gain times and band spacing on each call, and starts the overlap rows
 * afresh when a grid has bands, its rows are incomplete and the next-row index is negative.
 */
#include "EngineBlockDuty.h"

#include <algorithm>
#include <iterator>

namespace
{
    constexpr double kAutoGainRiseSeconds = 0.35;
    constexpr double kAutoGainFallSeconds = 0.6;
    constexpr double kBandSpacingOct = 1.0 / 3.0;
} // namespace

void runEngineBlockDuty (duvodad::DynamicEQEngine& engine) noexcept
{
    engine.autoGainRiseSec = kAutoGainRiseSeconds;
    engine.autoGainFallSec = kAutoGainFallSeconds;
    engine.requestedSpacingOct = kBandSpacingOct;

    // A new grid needs its overlap rows rebuilt: start them from zero.
    if (! engine.hugRowsComplete && engine.gridBandCount > 0 && engine.hugRowNext < 0)
    {
        for (auto& row : engine.hugRows)
            std::fill (std::begin (row), std::end (row), 0.0);
        // Row 0 is no longer negative, so later calls leave the rows alone.
        engine.hugRowNext = 0;
    }
    engine.overlapCompOn = true;
}
