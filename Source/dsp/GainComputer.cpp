#include "DynamicEQEngine.h"
#include "Simd2.h"

#include <algorithm>
#include <cmath>

namespace duvodad
{

namespace
{
    constexpr double kLevelFloor = 1e-12;   // added to a band's power before the logarithm
    constexpr double kSoftKneeDb = 24.0;    // excess above which the cut is softly limited
    constexpr double kActiveCutDb = 0.01;   // a cut smaller than this needs no filter

    // Levels this far below a band's threshold power skip the logarithm; the
    // margin covers every rounding of 10 log10(level) - threshold.
    constexpr double kThresholdPowerMargin = 1.0 - 1e-9;

    double softLimit (double overDb) noexcept
    {
        if (overDb > kSoftKneeDb)
            return kSoftKneeDb + kSoftKneeDb * std::tanh ((overDb - kSoftKneeDb) / kSoftKneeDb);
        return overDb;
    }

    double levelDb (double power) noexcept { return 10.0 * std::log10 (power + kLevelFloor); }

    // log2-domain one-pole step; lands on the target once within 1e-4 octaves.
    double glideLog2 (double current, double target, double coef) noexcept
    {
        const double targetLog = std::log2 (target);
        const double l = std::log2 (current) + (targetLog - std::log2 (current)) * coef;
        return std::abs (l - targetLog) < 1e-4 ? target : std::pow (2.0, l);
    }

    double glideLinear (double current, double target, double coef) noexcept
    {
        const double v = current + (target - current) * coef;
        return std::abs (v - target) < 1e-4 ? target : v;
    }
} // namespace

void DynamicEQEngine::runHopControl (bool analyser) noexcept
{
    glideThreshold();
    glideDetectorFilter();
    recoverFromNonFiniteState();

    linked = ! stereoInput || stereoLink >= 0.999;
    if (linked && msActive)
        linked = msWeight[0] == msWeight[1];

    computeGainTargets (analyser);

    if (overlapCompOn)
    {
        if (linked)
        {
            compensateOverlap (grTarget[0]);
            std::copy (grTarget[0], grTarget[0] + processBandCount, grTarget[1]);
        }
        else
        {
            compensateOverlapPair (grTarget[0], grTarget[1]);
        }
    }
}

void DynamicEQEngine::glideThreshold() noexcept
{
    if (thresholdSmoothed != thresholdTarget)
        thresholdSmoothed = glideLinear (thresholdSmoothed, thresholdTarget, hopSmoothCoef);
}

void DynamicEQEngine::glideDetectorFilter() noexcept
{
    if (! scPrimed)
        return;
    if (hpfHz == hpfHzTarget && lpfHz == lpfHzTarget && bellHz == bellHzTarget && bellDb == bellDbTarget
        && bellQ == bellQTarget)
        return;

    const double k = hopSmoothCoef;
    if (hpfHz != hpfHzTarget)
        hpfHz = glideLog2 (hpfHz, hpfHzTarget, k);
    if (lpfHz != lpfHzTarget)
        lpfHz = glideLog2 (lpfHz, lpfHzTarget, k);
    if (bellHz != bellHzTarget)
        bellHz = glideLog2 (bellHz, bellHzTarget, k);
    if (bellQ != bellQTarget)
        bellQ = glideLog2 (bellQ, bellQTarget, k);
    if (bellDb != bellDbTarget)
        bellDb = glideLinear (bellDb, bellDbTarget, k);

    for (auto& eq : scEq)
        eq.setParams (hpfHz, hpfStages, lpfHz, lpfStages, bellHz, bellDb, bellQ);
}

bool DynamicEQEngine::recoverFromNonFiniteState() noexcept
{
    // Only whether the sum is finite matters, and these bounded values cannot
    // overflow, so both channels are summed side by side.
    Double2 sums = Double2::fill (0.0);
    for (int b = 0; b < processBandCount; ++b)
        sums = sums + (Double2::of (detEnv[0][b], detEnv[1][b]) + Double2::of (grSmoothed[0][b], grSmoothed[1][b]));
    if (std::isfinite (sums.lane0() + sums.lane1()))
        return false;

    nanEvents.fetch_add (1);
    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (std::begin (appliedGainDb[ch]), std::end (appliedGainDb[ch]), 0.0);
        std::fill (std::begin (detEnv[ch]), std::end (detEnv[ch]), 0.0);
        std::fill (std::begin (grSmoothed[ch]), std::end (grSmoothed[ch]), 0.0);
    }
    for (auto& bank : detBanks)
        bank.clearStates();
    for (auto& f : bandFilters)
        f.makeInactive();
    return true;
}

void DynamicEQEngine::refreshThresholdPowers() noexcept
{
    if (thresholdPowerValid && thresholdPowerDb == thresholdSmoothed && thresholdPowerTilt == tiltDbPerOct)
        return;
    for (int b = 0; b < processBandCount; ++b)
    {
        const double t = thresholdSmoothed + tiltDbPerOct * tiltOct[b];
        thresholdPower[b] = std::pow (10.0, t / 10.0) * kThresholdPowerMargin;
    }
    thresholdPowerDb = thresholdSmoothed;
    thresholdPowerTilt = tiltDbPerOct;
    thresholdPowerValid = true;
}

double DynamicEQEngine::overThreshold (double level, int band) noexcept
{
    if (level + kLevelFloor < thresholdPower[band])
        return 0.0;
    const double t = thresholdSmoothed + tiltDbPerOct * tiltOct[band];
    return softLimit (std::max (levelDb (level) - t, 0.0));
}

void DynamicEQEngine::computeGainTargets (bool analyser) noexcept
{
    refreshThresholdPowers();
    const double k = stereoLink;
    anyBandActive = false;

    for (int b = 0; b < processBandCount; ++b)
    {
        double e0 = detEnv[0][b], e1 = detEnv[1][b];
        if (peakDetect)
        {
            e0 = e0 * e0;
            e1 = e1 * e1;
        }
        e0 = e0 * bandWeight[b];
        e1 = e1 * bandWeight[b];

        double l0, l1;
        if (linked)
        {
            l0 = l1 = stereoInput ? std::max (e0, e1) : e0;
        }
        else
        {
            const double loudest = std::max (e0, e1);
            l0 = (1.0 - k) * e0 + k * loudest;
            l1 = (1.0 - k) * e1 + k * loudest;
        }

        if (analyser)
        {
            const double db0 = levelDb (l0);
            raiseLevelMeter (b, stereoInput && ! linked ? std::max (db0, levelDb (l1)) : db0);
        }

        double cut0 = depthSmoothed * overThreshold (l0, b);
        double cut1 = linked ? cut0 : depthSmoothed * overThreshold (l1, b);
        if (msActive)
        {
            cut0 *= msWeight[0];
            cut1 *= msWeight[1];
        }
        grTarget[0][b] = cut0;
        grTarget[1][b] = cut1;

        const auto& f = bandFilters[b];
        if (cut0 > kActiveCutDb || cut1 > kActiveCutDb || f.active[0] || f.active[1])
            anyBandActive = true;
    }
}

// The engine idles once no filter runs and none is about to: the targets just
// computed act from the next hop on, so a target above the activation level
// keeps the engine awake.
void DynamicEQEngine::runIdleTest() noexcept
{
    if (anyBandActive)
        return;
    for (int b = 0; b < processBandCount; ++b)
        if (bandFilters[b].active[0] || bandFilters[b].active[1])
            return;
    engineIdle = true;
}

} // namespace duvodad
