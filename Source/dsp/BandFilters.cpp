#include "BandFilterStep.h"
#include "DynamicEQEngine.h"
#include "GlideBatch.h"
#include "SteadyLane.h"

#include <algorithm>
#include <cmath>

namespace duvodad
{

namespace
{
    constexpr double kReturningGainDb = 0.02;  // a filter gain below this may snap to unity
    constexpr double kStateDecay = 0.995;      // per-sample fade of a unity filter's memory
    constexpr double kSilentState = 1e-7;      // below this the memory is gone

    // Margins around the activation level inside which a chunk takes the
    // general per-sample path.
    constexpr double kSteadyCutDb = 0.0101;
    constexpr double kQuietCutDb = 0.0099;

    // Fades the memory of a channel that already runs at unity and switches it
    // off once the memory has died away.
    void decayToInactive (BandFilter& f, int ch) noexcept
    {
        f.s1[ch] *= kStateDecay;
        f.s2[ch] *= kStateDecay;
        if (std::abs (f.s1[ch]) + std::abs (f.s2[ch]) < kSilentState)
        {
            f.active[ch] = false;
            f.s1[ch] = f.s2[ch] = 0.0;
        }
    }
} // namespace

void DynamicEQEngine::updateBandChannel (int b, int ch) noexcept
{
    auto& f = bandFilters[b];

    // Cut smoothing: attack toward a larger cut, the band's release toward a smaller one.
    const double t = grTarget[ch][b];
    double g = grSmoothed[ch][b];
    const double r = t > g ? attackCoef : releaseCoefBand[b];
    g = t + (g - t) * r;
    grSmoothed[ch][b] = g;

    if (g > kActiveCutDb)
    {
        if (! f.active[ch])
        {
            f.s1[ch] = f.s2[ch] = 0.0;
            f.lastGainDb[ch] = 0.0;
            f.setUnity (ch);
            f.active[ch] = true;
            appliedGainDb[ch][b] = 0.0;
        }
    }
    else
    {
        if (! f.active[ch])
            return;
        if (! (std::abs (f.lastGainDb[ch]) > kReturningGainDb))
        {
            if (std::abs (f.lastGainDb[ch]) > 1e-12)
            {
                f.lastGainDb[ch] = 0.0;
                appliedGainDb[ch][b] = 0.0;
                f.setUnity (ch);
            }
            decayToInactive (f, ch);
            return;
        }
    }

    // Applied gain: a one-pole glide toward -g.
    const double m = gainSmoothCoef[b];
    double a = appliedGainDb[ch][b];
    a = a * m - (1.0 - m) * g;
    appliedGainDb[ch][b] = a;

    const double last = f.lastGainDb[ch];
    if (std::abs (a - last) > kCoefficientStepDb || (g <= kActiveCutDb && std::abs (a) < std::abs (last)))
    {
        f.lastGainDb[ch] = a;
        f.setGain (ch, a);
    }
}

// Linked channels: channel 1 follows channel 0 and shares its coefficients.
void DynamicEQEngine::followLinkedChannel (int b) noexcept
{
    auto& f = bandFilters[b];
    grSmoothed[1][b] = grSmoothed[0][b];
    appliedGainDb[1][b] = appliedGainDb[0][b];

    if (f.active[0])
    {
        if (! f.active[1])
        {
            f.s1[1] = f.s2[1] = 0.0;
            f.active[1] = true;
        }
        if (std::abs (f.lastGainDb[0] - f.lastGainDb[1]) > 1e-9)
            copyCoefficientsToChannel1 (f);
    }
    else if (f.active[1])
    {
        if (std::abs (f.lastGainDb[1]) > 1e-12)
        {
            f.lastGainDb[1] = 0.0;
            f.setUnity (1);
        }
        decayToInactive (f, 1);
    }
}

// How a band's update behaves over one chunk. Targets only change at hop ends
// and a smoothed cut moves monotonically toward its target, so whether the cut
// stays above or below the activation level for the whole chunk is known from
// its values at the start.
DynamicEQEngine::BandMotion DynamicEQEngine::classifyBand (int b) const noexcept
{
    const auto& f = bandFilters[b];

    // The lowest and highest cut of the chunk lie at its ends; a release
    // lasting a whole hop ends at t + (g - t) r^16 at the lowest.
    auto channelMotion = [&] (int ch)
    {
        const double t = grTarget[ch][b], g = grSmoothed[ch][b];
        if (f.active[ch])
        {
            const double lowest = t > g ? g : t + (g - t) * releaseCoefBand16[b];
            return lowest > kSteadyCutDb ? BandMotion::steady : BandMotion::moving;
        }
        if (t == 0.0 && g == 0.0)
            return BandMotion::resting;
        return std::max (t, g) < kQuietCutDb ? BandMotion::quiet : BandMotion::moving;
    };

    const BandMotion m0 = channelMotion (0);
    if (linked)
    {
        // Channel 1 copies channel 0; it must already be in step with it.
        switch (m0)
        {
            case BandMotion::steady:
                return f.active[1] && f.lastGainDb[1] == f.lastGainDb[0] ? m0 : BandMotion::moving;
            case BandMotion::resting:
                if (! f.active[1] && grSmoothed[1][b] == grSmoothed[0][b] && appliedGainDb[1][b] == appliedGainDb[0][b])
                    return m0;
                return f.active[1] ? BandMotion::moving : BandMotion::quiet;
            case BandMotion::quiet:
                return f.active[1] ? BandMotion::moving : m0;
            case BandMotion::moving:
                break;
        }
        return BandMotion::moving;
    }

    // Separate channels: the band takes the slower path of the two (a resting
    // channel next to a quiet one is quiet).
    const BandMotion m1 = channelMotion (1);
    if (m0 == m1)
        return m0;
    const bool restingOrQuiet0 = m0 == BandMotion::resting || m0 == BandMotion::quiet;
    const bool restingOrQuiet1 = m1 == BandMotion::resting || m1 == BandMotion::quiet;
    return restingOrQuiet0 && restingOrQuiet1 ? BandMotion::quiet : BandMotion::moving;
}

// A band below the activation level with no filter running: only its smoothed
// cut moves.
void DynamicEQEngine::runQuietBand (int b, int len) noexcept
{
    for (int ch = 0; ch < (linked ? 1 : 2); ++ch)
    {
        const double t = grTarget[ch][b];
        double g = grSmoothed[ch][b];
        const double r = t > g ? attackCoef : releaseCoefBand[b];
        for (int i = 0; i < len; ++i)
            g = t + (g - t) * r;
        grSmoothed[ch][b] = g;
    }
    if (linked)
    {
        grSmoothed[1][b] = grSmoothed[0][b];
        appliedGainDb[1][b] = appliedGainDb[0][b];
    }
}

// A band that may switch on or off during the chunk: the full per-sample update.
void DynamicEQEngine::runMovingBand (int b, Double2* x, int len, bool stereo) noexcept
{
    auto& f = bandFilters[b];
    for (int i = 0; i < len; ++i)
    {
        updateBandChannel (b, 0);
        if (linked)
            followLinkedChannel (b);
        else
            updateBandChannel (b, 1);

        const bool run0 = f.active[0];
        const bool run1 = stereo && f.active[1];
        if (run0 && run1)
            x[i] = filterBothChannels (f, x[i]);
        else if (run0 || run1)
            x[i] = filterChannels (f, x[i], laneMask (run0, run1));
    }
}

void DynamicEQEngine::runBandFilters (const BlockIo& io, int pos, int len) noexcept
{
    float* out0 = io.audio[0];
    float* out1 = io.audio[1];
    const bool stereo = out1 != nullptr;

    Double2 x[kHop];
    for (int i = 0; i < len; ++i)
        x[i] = Double2::of (static_cast<double> (out0[pos + i]), stereo ? static_cast<double> (out1[pos + i]) : 0.0);

    // Bands run one after another over the whole chunk (each band only needs
    // its own state and its input at the same sample), in ascending order.
    // Every band's motion depends on its own state only, so all are sorted
    // first: quiet bands run at once, moving bands and groups of steady bands
    // are filtered in band order afterwards.
    struct FilterStep
    {
        int first, count; // a moving band (count 0) or a range of steadyBands
    };
    FilterStep steps[kMaxBands];
    int steadyBands[kMaxBands];
    int stepCount = 0, steadyCount = 0, groupSize = 0;
    auto closeGroup = [&]
    {
        if (groupSize > 0)
            steps[stepCount++] = { steadyCount - groupSize, groupSize };
        groupSize = 0;
    };

    for (int b = 0; b < processBandCount; ++b)
    {
        BandMotion motion = classifyBand (b);
        if (generalBandPathOnly && motion != BandMotion::resting)
            motion = BandMotion::moving;
        switch (motion)
        {
            case BandMotion::resting:
                break;
            case BandMotion::quiet:
                runQuietBand (b, len);
                break;
            case BandMotion::steady:
                steadyBands[steadyCount++] = b;
                if (++groupSize == kMaxSteadyGroup)
                    closeGroup();
                break;
            case BandMotion::moving:
                closeGroup();
                steps[stepCount++] = { b, 0 };
                break;
        }
    }
    closeGroup();

    // The gain paths of two groups are planned together, so that more
    // independent glides are in flight.
    SteadyLane lanes[kMaxPlannedLanes];
    GlideBatch glides;
    int plannedFrom = 0, plannedTo = 0;
    for (int s = 0; s < stepCount; ++s)
    {
        const FilterStep step = steps[s];
        if (step.count == 0)
        {
            runMovingBand (step.first, x, len, stereo);
            continue;
        }
        if (step.first >= plannedTo)
        {
            int count = step.count;
            for (int next = s + 1; next < stepCount; ++next)
                if (steps[next].count > 0)
                {
                    count += steps[next].count;
                    break;
                }
            planSteadyBands (steadyBands + step.first, count, lanes, glides, len);
            plannedFrom = step.first;
            plannedTo = step.first + count;
        }
        filterSteadyBands (lanes + (step.first - plannedFrom), step.count, x, len, stereo);
    }

    for (int i = 0; i < len; ++i)
    {
        out0[pos + i] = static_cast<float> (x[i].lane0());
        if (stereo)
            out1[pos + i] = static_cast<float> (x[i].lane1());
    }
}

void DynamicEQEngine::writeDelta (const BlockIo& io, int pos, int len, const float (&dry)[2][kHop]) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        if (float* x = io.audio[ch])
            for (int i = 0; i < len; ++i)
                x[pos + i] = dry[ch][i] - x[pos + i];
}

} // namespace duvodad
