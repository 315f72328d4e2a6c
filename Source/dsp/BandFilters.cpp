#include "DynamicEQEngine.h"
#include "Simd2.h"

#include <cmath>

namespace duvodad
{

namespace
{
    constexpr double kActiveCutDb = 0.01;      // a smoothed cut above this needs the filter
    constexpr double kReturningGainDb = 0.02;  // a filter gain below this may snap to unity
    constexpr double kCoefficientStepDb = 0.01; // recompute coefficients after this much movement
    constexpr double kStateDecay = 0.995;      // per-sample fade of a unity filter's memory
    constexpr double kSilentState = 1e-7;      // below this the memory is gone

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

    // One transposed direct form II step of a band filter for the lanes set in
    // the mask; the other lanes pass x unchanged and keep their states.
    template <bool BothLanes>
    inline Double2 filterLanes (BandFilter& f, Double2 x, Mask2 mask) noexcept
    {
        const Double2 s1 = Double2::load (f.s1), s2 = Double2::load (f.s2);
        const Double2 b0 = Double2::load (f.b0), b1 = Double2::load (f.b1), b2 = Double2::load (f.b2);
        const Double2 a1 = Double2::load (f.a1), a2 = Double2::load (f.a2);
        const Double2 y = b0 * x + s1;
        const Double2 s1New = b1 * x - a1 * y + s2;
        const Double2 s2New = b2 * x - a2 * y;
        if constexpr (BothLanes)
        {
            s1New.store (f.s1);
            s2New.store (f.s2);
            return y;
        }
        else
        {
            select (mask, s1New, s1).store (f.s1);
            select (mask, s2New, s2).store (f.s2);
            return select (mask, y, x);
        }
    }
} // namespace

// A band whose cut, target and filters are all at rest changes nothing during
// a chunk, since targets only change at hop ends; the sample loops skip it.
int DynamicEQEngine::collectLiveBands (int* live) const noexcept
{
    int count = 0;
    for (int b = 0; b < processBandCount; ++b)
    {
        const auto& f = bandFilters[b];
        const bool channel0AtRest = grTarget[0][b] == 0.0 && grSmoothed[0][b] == 0.0 && ! f.active[0];
        bool channel1AtRest = ! f.active[1];
        if (linked)
            channel1AtRest = channel1AtRest && grSmoothed[1][b] == grSmoothed[0][b]
                             && appliedGainDb[1][b] == appliedGainDb[0][b];
        else
            channel1AtRest = channel1AtRest && grTarget[1][b] == 0.0 && grSmoothed[1][b] == 0.0;

        if (! (channel0AtRest && channel1AtRest))
            live[count++] = b;
    }
    return count;
}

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
        {
            f.b0[1] = f.b0[0];
            f.b1[1] = f.b1[0];
            f.b2[1] = f.b2[0];
            f.a1[1] = f.a1[0];
            f.a2[1] = f.a2[0];
            f.lastGainDb[1] = f.lastGainDb[0];
        }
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

void DynamicEQEngine::runBandFilters (const BlockIo& io, int pos, int len) noexcept
{
    int live[kMaxBands];
    const int liveCount = collectLiveBands (live);
    if (liveCount == 0)
        return;

    float* out0 = io.audio[0];
    float* out1 = io.audio[1];
    const bool stereo = out1 != nullptr;

    for (int i = pos; i < pos + len; ++i)
    {
        for (int k = 0; k < liveCount; ++k)
        {
            const int b = live[k];
            updateBandChannel (b, 0);
            if (linked)
                followLinkedChannel (b);
            else
                updateBandChannel (b, 1);
        }

        // The bands in series, both channels of a band side by side.
        Double2 x = Double2::of (static_cast<double> (out0[i]), stereo ? static_cast<double> (out1[i]) : 0.0);
        for (int k = 0; k < liveCount; ++k)
        {
            auto& f = bandFilters[live[k]];
            const bool run0 = f.active[0];
            const bool run1 = stereo && f.active[1];
            if (run0 && run1)
                x = filterLanes<true> (f, x, laneMask (true, true));
            else if (run0 || run1)
                x = filterLanes<false> (f, x, laneMask (run0, run1));
        }

        out0[i] = static_cast<float> (x.lane0());
        if (stereo)
            out1[i] = static_cast<float> (x.lane1());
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
