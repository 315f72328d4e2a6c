/*
 * Prepares, configures and resets a multi-band dynamic equaliser. Preparation derives the band
 * grid, designs the decimators, detector and loudness filters, publishes the grid for the display
 * and resets, then plays noise through the engine and resets again. Parameter intake turns
 * milliseconds into per-sample factors and stores targets that glide later, except that the first
 * intake after a reset takes them at once. It depends on the sample rate, so preparation comes
 * first. The display reads atomics alone: a sequence counter guards the grid, and a generation
 * counter marks restarts.
 */
#include "DynamicEQEngine.h"
#include "Avx2Kernels.h"

#include <algorithm>
#include <cmath>

namespace duvodad
{

namespace
{
    // One-pole decay per sample: after the given time a state has fallen to 1/e. For 0.1 s at 48
    // kHz this is exp(-1/4800), about 0.99979. The time must be above zero.
    double retention (double seconds, double fs) noexcept { return std::exp (-1.0 / (seconds * fs)); }

    // Band 0 sits at 20 Hz and the spacing is in octaves: at 1/3 octave, band 3 is at 40 Hz and
    // band 30 at 20480 Hz.
    double bandCentreHz (int band, double spacingOct) noexcept
    {
        return 20.0 * std::pow (2.0, band * spacingOct);
    }

    // Deterministic noise for the warm-up (xorshift32).
    struct XorShift32
    {
        // The seed must not be zero, since the shifts and XORs below would then give zero for
        // ever. Being fixed, it gives the same noise at every preparation.
        uint32_t u = 0x9e3779b9u;

        float next() noexcept
        {
            u ^= u << 13;
            u ^= u >> 17;
            u ^= u << 5;
            // Maps the 32-bit state to about -0.1 to +0.1.
            return static_cast<float> ((static_cast<double> (u) / 4294967296.0 - 0.5) * 0.2);
        }
    };
} // namespace

//==============================================================================
void DetectorBankSoA::clearStates() noexcept
{
    // Only the filter memory goes; coefficients and band count stay, so the bank can carry on from
    // rest without a new design.
    std::fill (std::begin (s1a), std::end (s1a), 0.0);
    std::fill (std::begin (s2a), std::end (s2a), 0.0);
    std::fill (std::begin (s1b), std::end (s1b), 0.0);
    std::fill (std::begin (s2b), std::end (s2b), 0.0);
}

void BandFilter::setUnity (int ch) noexcept
{
    // Numerator and denominator are made equal, so they cancel to a gain of 1. These are also the
    // coefficients setGain gives for 0 dB.
    b0[ch] = 1.0;
    b1[ch] = a1[ch] = -2.0 * cosW0 / (1.0 + alpha);
    b2[ch] = a2[ch] = (1.0 - alpha) / (1.0 + alpha);
}

// Peaking filter normalised by 1 + alpha/A. At the centre its gain is A squared: for -6 dB, A is
// about 0.708 and the gain about 0.501. The amplitude table limits the gain to -60 to +8 dB.
void BandFilter::setGain (int ch, double gainDb) noexcept
{
    const double a = gainToAmplitude (gainDb);
    const double alphaOverA = alpha / a, alphaTimesA = alpha * a;
    const Double2 norm = Double2::fill (1.0 + alphaOverA);
    // The four divisions two at a time (the same quotients).
    const Double2 b0b2 = Double2::of (1.0 + alphaTimesA, 1.0 - alphaTimesA) / norm;
    const Double2 b1a2 = Double2::of (-2.0 * cosW0, 1.0 - alphaOverA) / norm;
    b0[ch] = b0b2.lane0();
    b2[ch] = b0b2.lane1();
    // The middle coefficients of numerator and denominator are identical in this design, so one
    // quotient serves both.
    b1[ch] = a1[ch] = b1a2.lane0();
    a2[ch] = b1a2.lane1();
}

void BandFilter::makeInactive() noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        active[ch] = false;
        // The memory is cleared with the switch to unity, so a band that comes on later does not
        // ring with old signal.
        s1[ch] = s2[ch] = 0.0;
        lastGainDb[ch] = 0.0;
        setUnity (ch);
    }
}

//==============================================================================
DynamicEQEngine::DynamicEQEngine()
{
    hugRowNext = -1;
    overlapCompOn = false;
    resetPublishedMeters();
    // The meter reset above has already raised the count; this puts it back to 1, which still
    // differs from the display's initial seen value of 0.
    analysisGeneration.store (1);
}

void DynamicEQEngine::prepare (double fs)
{
    // Rate, spacing and vector code
    sampleRate = fs;
    vectorPath = allowAvx2 && processorHasAvx2() ? VectorPath::avx2 : VectorPath::twoWide;
    // Each preparation returns to third-octave spacing, whatever was requested before; deriveGrid
    // must come after this.
    bandSpacingOct = requestedSpacingOct = 1.0 / 3.0;

    // Band grid
    deriveGrid (false, false);

    // Decimators
    prepareDecimators();

    // Rate and spacing for the display
    pubSampleRate.store (fs, std::memory_order_relaxed);
    // The default memory order also releases the relaxed rate store above to a reader that
    // acquires the new count.
    analysisGeneration.fetch_add (1);

    // Detector filters
    for (auto& eq : scEq)
    {
        eq.fs = fs;
        eq.setParams (hpfHz, hpfStages, lpfHz, lpfStages, bellHz, bellDb, bellQ);
    }

    // Loudness filters
    prepareLoudnessFilters();

    // Smoothing coefficients
    analyserAttackCoef = 1.0 - std::exp (-1.0 / (0.0002 * fs));
    // One step covers a whole hop, hence kHop in the exponent. At 48 kHz 8 ms is 384 samples, so
    // each hop closes 1 - exp(-16/384), about 4.1 %, of the distance.
    hopSmoothCoef = 1.0 - std::exp (-static_cast<double> (kHop) / (0.008 * fs));

    // Grid publication, then a clean state (smoothing targets and priming included)
    publishGridSnapshot();
    gridChanged = false;
    reset();

    // Warm-up
    runWarmUp();
}

void DynamicEQEngine::prepareDecimators() noexcept
{
    // The cutoff is 0.11 of each stage's own input rate, below the 0.25 where the halved rate has
    // its Nyquist limit. Being relative, it suits every stage of the chain.
    const double w = 2.0 * kPi * 0.11;
    for (auto& chain : decimators)
        for (auto& d : chain)
        {
            // The halves are the two Q values of a fourth-order Butterworth, about 0.541 and
            // 1.307; they belong together as a pair.
            d.section1.setLowPass (w, 1.0823922 / 2.0);
            d.section2.setLowPass (w, 2.61312592 / 2.0);
            d.clear();
        }
}

void DynamicEQEngine::prepareLoudnessFilters() noexcept
{
    // A stage whose corner lies at or above Nyquist has no band left to shape
    // at this rate (its design would be unstable): it stays a plain pass-through.
    const double fs = sampleRate;
    BiquadStage shelf;
    // The constant is 2 pi times a corner near 1682 Hz, so the shelf is designed only for rates
    // above about 3364 Hz.
    if (const double w0 = 10568.157157295249 / fs; w0 < kPi)
    {
        const double a = 1.2589140960090346;
        // Twice the square root of a, written out; it must change along with a. The shelf's gain
        // at the top is a squared, about 1.585 or +4 dB.
        const double twoSqrtA = 2.244026823377149;
        const double alpha = std::sin (w0) / 1.4143504739108386;
        const double cw = std::cos (w0);
        const double a0 = (a + 1.0) - (a - 1.0) * cw + twoSqrtA * alpha;
        shelf.b0 = a * ((a + 1.0) + (a - 1.0) * cw + twoSqrtA * alpha) / a0;
        shelf.b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw) / a0;
        shelf.b2 = a * ((a + 1.0) + (a - 1.0) * cw - twoSqrtA * alpha) / a0;
        shelf.a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cw) / a0;
        shelf.a2 = ((a + 1.0) - (a - 1.0) * cw - twoSqrtA * alpha) / a0;
    }

    BiquadStage highPass;
    if (const double w0 = 239.61223029133674 / fs; w0 < kPi)
    {
        const double alpha = std::sin (w0) / 1.0006540746507906;
        const double cw = std::cos (w0);
        highPass.b0 = (1.0 + cw) / 2.0 / (1.0 + alpha);
        // b1 is minus the sum of b0 and b2, which puts the gain at 0 Hz at exactly zero.
        highPass.b1 = -(1.0 + cw) / (1.0 + alpha);
        highPass.b2 = highPass.b0;
        highPass.a1 = -2.0 * cw / (1.0 + alpha);
        highPass.a2 = (1.0 - alpha) / (1.0 + alpha);
    }

    // Input and output get the same design, so a level difference between them comes from the
    // processing and not from the weighting.
    for (auto* filters : { kwIn, kwOut })
        for (int ch = 0; ch < 2; ++ch)
        {
            filters[ch].shelf = shelf;
            filters[ch].highPass = highPass;
            filters[ch].clearState();
        }
}

void DynamicEQEngine::publishGridSnapshot() noexcept
{
    // Sequence lock for a single writer: from 4 the counter goes to 5 while writing and to 6 when
    // done. A reader must retry if it sees an odd value or a different one after copying.
    const int32_t seqBefore = gridSeq.load (std::memory_order_relaxed);
    gridSeq.store (seqBefore + 1, std::memory_order_relaxed);
    // Keeps the odd value ahead of the data stores below, so a reader cannot take new data for
    // part of the old snapshot.
    std::atomic_thread_fence (std::memory_order_release);

    // Entries beyond the count keep old values, so readers must stop at the published count.
    const int32_t count = std::clamp (processBandCount, 0, kMaxBands);
    pubBandCount.store (count, std::memory_order_relaxed);
    pubSpacingOct.store (bandSpacingOct, std::memory_order_relaxed);
    pubFs.store (sampleRate, std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        pubCosW0[i].store (static_cast<float> (bandFilters[i].cosW0), std::memory_order_relaxed);
        pubAlpha[i].store (static_cast<float> (bandFilters[i].alpha), std::memory_order_relaxed);
    }

    gridSeq.store (seqBefore + 2, std::memory_order_release);
}

void DynamicEQEngine::resetPublishedMeters() noexcept
{
    for (int b = 0; b < kMaxBands; ++b)
    {
        detLevelHoldDb[b].store (-120.0f, std::memory_order_relaxed);
        analyzerPeakDb[b].store (-120.0f, std::memory_order_relaxed);
        scAnalyzerPeakDb[b].store (-120.0f, std::memory_order_relaxed);
        grHoldDb[b].store (0.0f, std::memory_order_relaxed);
    }
    extScInUse.store (false, std::memory_order_relaxed);
    scRingActive.store (false, std::memory_order_relaxed);
    analysisGeneration.fetch_add (1);
}

//==============================================================================
void DynamicEQEngine::setParameters (double thresholdDb, double attackMsIn, double releaseMsIn,
                                     double hpfHzIn, int hpfStagesIn, double lpfHzIn, int lpfStagesIn,
                                     bool autoGainOnIn, bool peakDetectIn, bool deltaOnIn,
                                     double stereoLinkIn, double depthIn, bool extScOnIn,
                                     double tiltDbPerOctIn, double bellHzIn, double bellDbIn, double bellQIn,
                                     double autoGainTimeScaleIn, bool /*ignoredFlag*/) noexcept
{
    // Auto-gain switch: continue from the gain being applied and crossfade.
    if (autoGainOnIn != autoGainOn)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            // Freezes the blend now in force, in dB. With agFade 0, gain 3 and hold 1, the frozen
            // level is 2 dB and the make-up gain about 1.259.
            agFrozenDb[ch] = agFade * agFrozenDb[ch] + (1.0 - agFade) * (agGainDb[ch] - agHoldDb[ch]);
            agGainDb[ch] = 0.0;
            makeupGain[ch] = std::pow (10.0, agFrozenDb[ch] / 20.0);
        }
        // Set after the loop, because both channels still need the old fade; from here the frozen
        // level has full weight.
        agFade = 1.0;
        agJustSwitched = true;
    }
    autoGainOn = autoGainOnIn;

    // Flags
    deltaOn = deltaOnIn;
    extScOn = extScOnIn;

    // Clamps
    auto clampTo = [] (double v, double lo, double hi) { return v < lo ? lo : std::min (v, hi); };
    stereoLink = clampTo (stereoLinkIn, 0.0, 1.0);
    tiltDbPerOct = clampTo (tiltDbPerOctIn, -12.0, 12.0);
    autoGainTimeScale = clampTo (autoGainTimeScaleIn, 0.0, 10.0);
    depth = clampTo (depthIn, 0.0, 2.0);
    if (! depthPrimed)
    {
        depthSmoothed = depth;
        depthPrimed = true;
    }

    // Detection mode: RMS envelopes hold mean squares, peak envelopes magnitudes.
    if (peakDetectIn != peakDetect)
    {
        // Old values would be misread in the new unit: a steady magnitude of 0.1 is held as 0.01
        // in RMS mode, which as a peak would read -40 instead of -20 dB.
        peakDetect = peakDetectIn;
        for (auto& env : detEnv)
            std::fill (std::begin (env), std::end (env), 0.0);
    }

    // Threshold: the first value after a reset is taken at once.
    thresholdTarget = thresholdDb;
    if (! thresholdPrimed)
    {
        thresholdSmoothed = thresholdDb;
        thresholdPrimed = true;
    }

    // Attack and release
    attackMs = std::max (attackMsIn, 0.01);
    releaseMs = std::max (releaseMsIn, 1.0);
    // The floors above keep the divisor over zero. An attack of 10 ms at 48 kHz is 480 samples,
    // giving about 0.99792.
    attackCoef = std::exp (-1.0 / (attackMs * 0.001 * sampleRate));
    releaseCoef = std::exp (-1.0 / (releaseMs * 0.001 * sampleRate));

    // Per-band release
    if (std::abs (releaseMs - lastReleaseMs) > 1e-9)
    {
        lastReleaseMs = releaseMs;
        updateReleaseCoefficients();
    }

    // Detector filter: targets now, gliding later; stage counts at once.
    const bool priming = ! scPrimed;
    hpfHzTarget = hpfHzIn;
    lpfHzTarget = lpfHzIn;
    bellHzTarget = bellHzIn;
    bellDbTarget = bellDbIn;
    bellQTarget = bellQIn;
    if (priming)
    {
        hpfHz = hpfHzIn;
        lpfHz = lpfHzIn;
        bellHz = bellHzIn;
        bellDb = bellDbIn;
        bellQ = bellQIn;
        // The local copy taken before this still says priming, so the filter design below runs
        // too.
        scPrimed = true;
    }

    const bool stagesChanged = hpfStagesIn != hpfStages || lpfStagesIn != lpfStages;
    if (stagesChanged || priming)
    {
        hpfStages = hpfStagesIn;
        lpfStages = lpfStagesIn;
        // Uses the present gliding values, not the targets, so a change of stage count does not
        // make the frequencies jump.
        for (auto& eq : scEq)
            eq.setParams (hpfHz, hpfStages, lpfHz, lpfStages, bellHz, bellDb, bellQ);
    }
}

void DynamicEQEngine::updateReleaseCoefficients() noexcept
{
    for (int i = 0; i < kMaxBands; ++i)
    {
        if (i < gridBandCount)
        {
            // A band releases no faster than one period of its centre, or its envelope would sag
            // within a cycle. With a 10 ms release, the 20 Hz band gets 50 ms and a 1 kHz band
            // keeps 10 ms.
            const double periodMs = 1000.0 / bandCentreHz (i, bandSpacingOct);
            releaseCoefBand[i] = retention (std::max (releaseMs, periodMs) * 0.001, sampleRate);
        }
        else
        {
            releaseCoefBand[i] = releaseCoef;
        }
    }
    // Sixteen per-sample decays in one factor. The exponent matches kHop but is a literal, so the
    // two must change together.
    for (int i = 0; i < kMaxBands; ++i)
        releaseCoefBand16[i] = std::pow (releaseCoefBand[i], 16.0);
}

//==============================================================================
void DynamicEQEngine::reset() noexcept
{
    for (auto& chain : decimators)
        for (auto& d : chain)
            d.clear();

    silentSamples = 0;
    detectorSilent = engineIdle = false;

    for (auto& eq : scEq)
        eq.clearStates();
    for (auto& bank : detBanks)
        bank.clearStates();
    for (auto& f : bandFilters)
        f.makeInactive();

    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (std::begin (appliedGainDb[ch]), std::end (appliedGainDb[ch]), 0.0);
        std::fill (std::begin (detEnv[ch]), std::end (detEnv[ch]), 0.0);
        std::fill (std::begin (grSmoothed[ch]), std::end (grSmoothed[ch]), 0.0);
        // The first hop after a reset filters with the targets left here, so
        // no cut from before the reset may survive it.
        std::fill (std::begin (grTarget[ch]), std::end (grTarget[ch]), 0.0);
    }
    anyBandActive = false;

    resetPublishedMeters();

    depthSmoothed = depth;
    depthPrimed = false;
    hopPhase = 0;
    thresholdPrimed = false;
    scPrimed = false;
    // Targets are set to the present values, so a hop that runs before the next parameter intake
    // has nothing to glide towards.
    hpfHzTarget = hpfHz;
    lpfHzTarget = lpfHz;
    bellHzTarget = bellHz;
    bellDbTarget = bellDb;
    bellQTarget = bellQ;

    clearLoudnessState();
    // A linear gain of 1 matches the 0 dB levels just cleared; clearLoudnessState itself leaves
    // these gains to its caller.
    makeupPrev[0] = makeupPrev[1] = makeupGain[0] = makeupGain[1] = 1.0;
}

void DynamicEQEngine::clearLoudnessState() noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        kwIn[ch].clearState();
        kwOut[ch].clearState();
        inPower[ch] = outPower[ch] = 0.0;
        agGainDb[ch] = agFrozenDb[ch] = agHoldDb[ch] = 0.0;
    }
    // Zero gives full weight to the live gain in the blend that setParameters freezes.
    agFade = 0.0;
    agSilentSamples = 0.0;
}

void DynamicEQEngine::restartAutoGainMeasurement() noexcept
{
    // The make-up gains stay: the next chunk recomputes them from the cleared level.
    clearLoudnessState();
    agJustSwitched = false;
}

void DynamicEQEngine::runWarmUp() noexcept
{
    // Settles the code paths of the first blocks; leaves no audible state.
    constexpr int kWarmUpSamples = 64;
    float noise[2][kWarmUpSamples];
    XorShift32 rng;
    for (int i = 0; i < kWarmUpSamples; ++i)
        for (int ch = 0; ch < 2; ++ch)
            noise[ch][i] = rng.next();

    // The buffer wraps these stack arrays, and later passes start from whatever process left in
    // them.
    float* channels[2] = { noise[0], noise[1] };
    juce::AudioBuffer<float> buffer (channels, 2, kWarmUpSamples);

    setParameters (-30.0, 5.0, 100.0, 20.0, 4, 20000.0, 4, true, false, false,
                   1.0, 1.0, false, 0.0, 1000.0, 0.0, 1.0, 1.0, false);

    // The passes run with the analyser off, and the earlier setting is put back afterwards.
    const bool analyserWasOn = analyserOn.exchange (false);
    for (int pass = 0; pass < 4; ++pass)
        process (buffer, nullptr);
    analyserOn.store (analyserWasOn);

    // Drops the noise from filters, envelopes and levels, and clears the priming flags so that the
    // first real parameters are taken at once.
    reset();
    // reset does not touch this switch, which the warm-up turned on. If the first real intake
    // enables auto gain, it counts as a switch and fades from 0 dB.
    autoGainOn = false;
}

} // namespace duvodad
