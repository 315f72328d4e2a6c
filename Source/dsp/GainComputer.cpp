/*
 * Turns the detector envelopes into a target cut per band and channel, once per completed hop.
 * runHopControl first glides the threshold and the detector filter and clears broken state, then
 * decides whether both channels share one cut, and only then computes targets and compensates
 * overlap. Levels are compared as powers against a cached table, so the logarithm is needed only
 * for bands near or above their threshold. The pass also sets anyBandActive, which decides whether
 * the filters run and whether the engine may go idle.
 */
#include "DynamicEQEngine.h"
#include "Simd2.h"

#include <algorithm>
#include <cmath>

namespace duvodad
{

namespace
{
    // Keeps the logarithm finite: zero power reads as -120 dB.
    constexpr double kLevelFloor = 1e-12;   // added to a band's power before the logarithm
    constexpr double kSoftKneeDb = 24.0;    // excess above which the cut is softly limited
    constexpr double kActiveCutDb = 0.01;   // a cut smaller than this needs no filter

    // Levels this far below a band's threshold power skip the logarithm; the
    // margin covers every rounding of 10 log10(level) - threshold.
    constexpr double kThresholdPowerMargin = 1.0 - 1e-9;

    double softLimit (double overDb) noexcept
    {
        // The curve leaves the knee with slope 1 and approaches 48 dB: an excess of 48 gives 24 +
        // 24 * tanh(1), about 42.3.
        if (overDb > kSoftKneeDb)
            return kSoftKneeDb + kSoftKneeDb * std::tanh ((overDb - kSoftKneeDb) / kSoftKneeDb);
        return overDb;
    }

    double levelDb (double power) noexcept { return 10.0 * std::log10 (power + kLevelFloor); }

    // log2-domain one-pole step; lands on the target once within 1e-4 octaves.
    double glideLog2 (double current, double target, double coef) noexcept
    {
        // Both values must be above zero. With coef 0.5 a step from 100 toward 400 lands on 200,
        // the geometric middle.
        const double targetLog = std::log2 (target);
        const double l = std::log2 (current) + (targetLog - std::log2 (current)) * coef;
        return std::abs (l - targetLog) < 1e-4 ? target : std::pow (2.0, l);
    }

    // Lets bandLevels be written once for a single band and for a pair of bands.
    template <typename V> V spreadOf (double x) noexcept;
    template <> inline double spreadOf<double> (double x) noexcept { return x; }
    template <> inline Double2 spreadOf<Double2> (double x) noexcept { return Double2::fill (x); }

    // std::max lane by lane: b where a < b, else a.
    inline double larger (double a, double b) noexcept { return std::max (a, b); }
    inline Double2 larger (Double2 a, Double2 b) noexcept { return select (greaterThan (b, a), b, a); }

    // coef is the share moved per hop. Returning the target itself once close makes the callers'
    // equality tests succeed, which ends the glide.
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

    // Mono counts as linked because there is only one channel to follow.
    linked = ! stereoInput || stereoLink >= 0.999;
    // Linked channels share one target, which is wrong when mid and side scale their cuts
    // differently.
    if (linked && msActive)
        linked = msWeight[0] == msWeight[1];

    computeGainTargets (analyser);

    if (overlapCompOn)
    {
        if (linked)
        {
            compensateOverlap (grTarget[0]);
            // Linked targets are equal, so one channel is compensated and the result copied.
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
    // With everything on target the filters keep their coefficients and setParams is not called.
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

// Resets the detector and gain state when any envelope or smoothed cut is NaN or infinite, and
// returns true if it did. It runs before the targets are computed, so they start from the cleared
// envelopes.
bool DynamicEQEngine::recoverFromNonFiniteState() noexcept
{
    // Only whether the sum is finite matters, and these bounded values cannot
    // overflow, so they are summed in whatever order is quickest: two adjacent
    // bands at a time, four sums side by side.
    const int n = processBandCount;
    Double2 sums[4] = { Double2::fill (0.0), Double2::fill (0.0), Double2::fill (0.0), Double2::fill (0.0) };
    int b = 0;
    for (; b + 1 < n; b += 2)
    {
        // A non-finite term cannot cancel out: infinity minus infinity is NaN, which also fails
        // the final test.
        sums[0] = sums[0] + Double2::load (detEnv[0] + b);
        sums[1] = sums[1] + Double2::load (detEnv[1] + b);
        sums[2] = sums[2] + Double2::load (grSmoothed[0] + b);
        sums[3] = sums[3] + Double2::load (grSmoothed[1] + b);
    }
    for (; b < n; ++b)
        sums[0] = sums[0] + Double2::of (detEnv[0][b], detEnv[1][b]) + Double2::of (grSmoothed[0][b], grSmoothed[1][b]);
    const Double2 total = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    if (std::isfinite (total.lane0() + total.lane1()))
        return false;

    nanEvents.fetch_add (1);
    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (std::begin (appliedGainDb[ch]), std::end (appliedGainDb[ch]), 0.0);
        std::fill (std::begin (detEnv[ch]), std::end (detEnv[ch]), 0.0);
        std::fill (std::begin (grSmoothed[ch]), std::end (grSmoothed[ch]), 0.0);
    }
    // The filter memories go too, since a bad value left there could flow back into the arrays
    // just cleared.
    for (auto& bank : detBanks)
        bank.clearStates();
    for (auto& f : bandFilters)
        f.makeInactive();
    return true;
}

// Caches each band's threshold as a power. With a threshold of -30 dB, a tilt of 3 dB per octave
// and tiltOct 2, the band sits at -24 dB, a power of about 0.00398.
void DynamicEQEngine::refreshThresholdPowers() noexcept
{
    // Changes to tiltOct or processBandCount are not noticed here, so they must come with
    // thresholdPowerValid cleared.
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

// Returns the softly limited excess in dB, never negative. It relies on refreshThresholdPowers
// having run for the current threshold. A level of 0.1 (-10 dB) against a -20 dB threshold gives
// 10.
double DynamicEQEngine::overThreshold (double level, int band) noexcept
{
    if (level + kLevelFloor < thresholdPower[band])
        return 0.0;
    const double t = thresholdSmoothed + tiltDbPerOct * tiltOct[band];
    return softLimit (std::max (levelDb (level) - t, 0.0));
}

// Picks the detector and linking variant once per hop, so the band loop carries no such tests. The
// linked flag must already be set.
void DynamicEQEngine::computeGainTargets (bool analyser) noexcept
{
    refreshThresholdPowers();
    if (peakDetect)
        linked ? computeGainTargetsOf<true, true> (analyser) : computeGainTargetsOf<true, false> (analyser);
    else
        linked ? computeGainTargetsOf<false, true> (analyser) : computeGainTargetsOf<false, false> (analyser);
}

namespace
{
    // The band levels of the two channels as used for the cut (linking applied).
    template <bool Peak, bool Linked, typename V>
    inline void bandLevels (V e0, V e1, V weight, bool stereo, double link, V& l0, V& l1) noexcept
    {
        // Peak envelopes are amplitudes; squaring makes them powers like the others.
        if constexpr (Peak)
        {
            e0 = e0 * e0;
            e1 = e1 * e1;
        }
        e0 = e0 * weight;
        e1 = e1 * weight;

        if constexpr (Linked)
        {
            l0 = l1 = stereo ? larger (e0, e1) : e0;
        }
        else
        {
            // Blends each channel toward the louder one in power: with link 0.5 and powers 4 and
            // 1, the levels become 4 and 2.5.
            const V loudest = larger (e0, e1);
            l0 = spreadOf<V> (1.0 - link) * e0 + spreadOf<V> (link) * loudest;
            l1 = spreadOf<V> (1.0 - link) * e1 + spreadOf<V> (link) * loudest;
        }
    }
} // namespace

// Two adjacent bands at a time: the same numbers as band by band. Most levels
// lie below their threshold, so the logarithm is taken lane by lane only
// where one is not.
template <bool Peak, bool Linked>
void DynamicEQEngine::computeGainTargetsOf (bool analyser) noexcept
{
    const int n = processBandCount;
    const bool stereo = stereoInput;
    const double link = stereoLink;
    const bool midSide = msActive;
    const double weight0 = msWeight[0], weight1 = msWeight[1];
    const double depthNow = depthSmoothed;
    bool active = false;

    // A filter still running counts as active even with no cut left, so process keeps calling it
    // until it has released.
    auto filterActive = [this] (int b) { return bandFilters[b].active[0] || bandFilters[b].active[1]; };

    int b = 0;
    for (; b + 1 < n; b += 2)
    {
        Double2 l0, l1;
        bandLevels<Peak, Linked> (Double2::load (detEnv[0] + b), Double2::load (detEnv[1] + b),
                                  Double2::load (bandWeight + b), stereo, link, l0, l1);
        if (analyser)
        {
            raiseBandLevelMeter (b, l0.lane0(), l1.lane0());
            raiseBandLevelMeter (b + 1, l0.lane1(), l1.lane1());
        }

        const Double2 floor = Double2::fill (kLevelFloor);
        const Double2 thresholds = Double2::load (thresholdPower + b);
        auto over = [this, b, &floor, &thresholds] (Double2 level)
        {
            // Bit 0 stands for band b and bit 1 for band b + 1; a set bit means below threshold,
            // so 3 skips both logarithms.
            const int quiet = laneBits (greaterThan (thresholds, level + floor));
            if (quiet == 3)
                return Double2::fill (0.0);
            return Double2::of ((quiet & 1) != 0 ? 0.0 : overThreshold (level.lane0(), b),
                                (quiet & 2) != 0 ? 0.0 : overThreshold (level.lane1(), b + 1));
        };

        Double2 cut0 = Double2::fill (depthNow) * over (l0);
        Double2 cut1 = Linked ? cut0 : Double2::fill (depthNow) * over (l1);
        if (midSide)
        {
            // These weights scale the cut of a whole channel, whereas bandWeight has already
            // scaled the level.
            cut0 = cut0 * Double2::fill (weight0);
            cut1 = cut1 * Double2::fill (weight1);
        }
        cut0.store (grTarget[0] + b);
        cut1.store (grTarget[1] + b);

        const Double2 activeCut = Double2::fill (kActiveCutDb);
        active = active || (laneBits (greaterThan (cut0, activeCut)) | laneBits (greaterThan (cut1, activeCut))) != 0
                 || filterActive (b) || filterActive (b + 1);
    }

    // Handles the last band when the count is odd.
    for (; b < n; ++b)
    {
        double l0, l1;
        bandLevels<Peak, Linked> (detEnv[0][b], detEnv[1][b], bandWeight[b], stereo, link, l0, l1);
        if (analyser)
            raiseBandLevelMeter (b, l0, l1);

        double cut0 = depthNow * overThreshold (l0, b);
        double cut1 = Linked ? cut0 : depthNow * overThreshold (l1, b);
        if (midSide)
        {
            cut0 *= weight0;
            cut1 *= weight1;
        }
        grTarget[0][b] = cut0;
        grTarget[1][b] = cut1;
        active = active || cut0 > kActiveCutDb || cut1 > kActiveCutDb || filterActive (b);
    }
    anyBandActive = active;
}

void DynamicEQEngine::raiseBandLevelMeter (int b, double l0, double l1) noexcept
{
    const double db0 = levelDb (l0);
    // The second channel matters only when its level can differ: mono has none and linked levels
    // are equal.
    raiseLevelMeter (b, stereoInput && ! linked ? std::max (db0, levelDb (l1)) : db0);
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
    // Hop control is now skipped too, so threshold and filter glides pause until process clears
    // the flag on detector signal.
    engineIdle = true;
}

} // namespace duvodad
