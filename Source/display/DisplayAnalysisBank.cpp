/*
 * Turns raw samples from two rings into envelopes for a row of band-pass filters with evenly
 * spaced octave centres. runStep is the entry point of a tick: it handles a restart, rebuilds the
 * filters if the spacing changed, then drains the side-chain ring and the input ring. drain copies
 * samples out in short blocks, runs them through analyseBand and calls the engine's publish
 * method. Ring positions are running counters that are reduced modulo kRingSize on access, so
 * write - read is the number of samples waiting. Filter states and envelopes stay in the engine
 * between ticks.
 */
#include "DisplayAnalysisBank.h"

#include "BiquadResponse.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace displayanalysis
{

using duvodad::AnalysisBank;
using duvodad::DynamicEQEngine;
using duvodad::kMaxBands;
using duvodad::kRingSize;

namespace
{
    constexpr double kSectionWidening = 0.64359425; // sqrt (sqrt (2) - 1): two sections give the -3 dB width
    constexpr int kPublishEvery = 16;               // samples between two publications

    using Ring = std::atomic<float>[2][kRingSize];
    using PublishFunction = void (DynamicEQEngine::*) (bool, bool) noexcept;

    // One ring pair with the banks, envelopes and publication that analyse it.
    struct RingDrain
    {
        Ring& ring;
        std::atomic<uint64_t>& write;
        std::atomic<uint64_t>& read;
        std::atomic<uint64_t>& consumed;
        AnalysisBank* banks;     // two, one per channel
        double (*envelopes)[kMaxBands];
        PublishFunction publish;
    };

    // Runs a block of samples of one channel through one band's two sections
    // and follows the band's envelope.
    void analyseBand (AnalysisBank::Section& first, AnalysisBank::Section& second, double& envelope,
                      const double* x, int count, bool peak, double attack, double release) noexcept
    {
        // Works on local copies of the sections; the coefficients do not change here, so only the
        // four delay values and the envelope are written back.
        auto s1 = first;
        auto s2 = second;
        double e = envelope;
        for (int n = 0; n < count; ++n)
        {
            const double y1 = s1.b0 * x[n] + s1.z1;
            s1.z1 = s1.b1 * x[n] - s1.a1 * y1 + s1.z2;
            s1.z2 = s1.b2 * x[n] - s1.a2 * y1;

            const double y = s2.b0 * y1 + s2.z1;
            s2.z1 = s2.b1 * y1 - s2.a1 * y + s2.z2;
            s2.z2 = s2.b2 * y1 - s2.a2 * y;

            if (peak)
            {
                const double v = std::abs (y);
                // Rises with attack and falls with release: from e = 0.5, a value of 1.0 with
                // attack 0.2 moves the envelope to 0.6.
                e += (v - e) * (v > e ? attack : release);
            }
            else
            {
                // Here the envelope follows the squared output, so it holds a power, while peak
                // mode holds an amplitude. Both directions use the release coefficient.
                e += (y * y - e) * release;
            }
        }
        first.z1 = s1.z1;
        first.z2 = s1.z2;
        second.z1 = s2.z1;
        second.z2 = s2.z2;
        envelope = e;
    }

    bool samplesAreZero (const RingDrain& ring, uint64_t read, uint64_t write, int channels) noexcept
    {
        // An empty range counts as zero, so a tick without new samples can also take the early
        // return in drain once the bank is at rest.
        for (int ch = 0; ch < channels; ++ch)
            for (uint64_t i = read; i != write; ++i)
                if (ring.ring[ch][i % kRingSize].load (std::memory_order_relaxed) != 0.0f)
                    return false;
        return true;
    }

    bool bankIsAtRest (const RingDrain& ring, int bands, int channels) noexcept
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int k = 0; k < bands; ++k)
            {
                const auto& first = ring.banks[ch].section1[k];
                const auto& second = ring.banks[ch].section2[k];
                if (first.z1 != 0.0 || first.z2 != 0.0 || second.z1 != 0.0 || second.z2 != 0.0
                    || ring.envelopes[ch][k] != 0.0)
                    return false;
            }
        return true;
    }

    void drain (DynamicEQEngine& engine, RingDrain ring, bool stereo, bool peak) noexcept
    {
        const uint64_t write = ring.write.load (std::memory_order_acquire);
        uint64_t read = ring.read.load (std::memory_order_relaxed);
        // Jumping to write - kRingSize keeps the newest full ring; reading further back would meet
        // slots that have been written over.
        if (write - read > static_cast<uint64_t> (kRingSize))
            read = write - static_cast<uint64_t> (kRingSize); // overrun: the oldest samples are lost

        // The count bounds the loops over fixed arrays of kMaxBands entries, so it is limited
        // whatever was stored.
        const int bands = std::clamp (engine.analysisBandCount.load (std::memory_order_relaxed), 0, kMaxBands);
        const int channels = stereo ? 2 : 1;

        // Digital silence into a bank that has fully decayed (denormals are
        // flushed, so it reaches exact zeros) leaves every state and envelope
        // at zero and publishes the hold's own reset level: nothing to compute.
        if (samplesAreZero (ring, read, write, channels) && bankIsAtRest (ring, bands, channels))
        {
            ring.read.store (write, std::memory_order_release);
            return;
        }
        const double attack = engine.analyserAttackCoef;

        // Bands are independent, so each block of 16 samples runs band by band;
        // the envelopes at every publication are those of a sample-by-sample loop.
        double block[2][kPublishEvery];
        // 40 waiting samples run as blocks of 16, 16 and 8. The two full blocks publish inside the
        // loop and the remainder is covered by the publish after it.
        while (read != write)
        {
            const int count = static_cast<int> (std::min<uint64_t> (write - read, kPublishEvery));
            for (int ch = 0; ch < channels; ++ch)
                for (int n = 0; n < count; ++n)
                    block[ch][n] = ring.ring[ch][(read + static_cast<uint64_t> (n)) % kRingSize].load (std::memory_order_relaxed);

            for (int ch = 0; ch < channels; ++ch)
            {
                auto& bank = ring.banks[ch];
                for (int k = 0; k < bands; ++k)
                    analyseBand (bank.section1[k], bank.section2[k], ring.envelopes[ch][k],
                                 block[ch], count, peak, attack, engine.analysisRelease[k]);
            }

            read += static_cast<uint64_t> (count);
            if (count == kPublishEvery)
                (engine.*ring.publish) (stereo, peak);
        }
        // Stored after the samples have been copied out, so the counter does not pass samples that
        // are still to be read.
        ring.read.store (read, std::memory_order_release);
        (engine.*ring.publish) (stereo, peak);
    }

    void clearSections (AnalysisBank& bank, int fromBand) noexcept
    {
        for (int k = fromBand; k < kMaxBands; ++k)
        {
            // Clears the delay values and leaves the coefficients, which rebuildBank sets
            // separately.
            bank.section1[k].z1 = bank.section1[k].z2 = 0.0;
            bank.section2[k].z1 = bank.section2[k].z2 = 0.0;
        }
    }

    void clearEnvelopes (DynamicEQEngine& engine, int fromBand) noexcept
    {
        for (int k = fromBand; k < kMaxBands; ++k)
        {
            engine.analysisEnv[0][k] = engine.analysisEnv[1][k] = 0.0;
            engine.scAnalysisEnv[0][k] = engine.scAnalysisEnv[1][k] = 0.0;
        }
    }

    // A prepare or reset invalidates everything the bank has seen.
    void restartAnalysis (DynamicEQEngine& engine, int32_t generation) noexcept
    {
        engine.analysisGenerationSeen = generation;
        for (auto& bank : engine.analysisBanks)
            clearSections (bank, 0);
        clearEnvelopes (engine, 0);
        skipRingsToWritePositions (engine);
        // A negative spacing marks the bank as invalid. The spacing test in runStep then sees a
        // difference and calls rebuildBank, which clears from band 0; this is why the restart has
        // to come before that test.
        engine.analysisSpacingApplied = -1.0;
    }
} // namespace

int bandCountFor (double sampleRate, double spacingOct) noexcept
{
    const double topHz = std::min (0.42 * sampleRate, 20480.0);
    int count = kMaxBands;
    // The first centre at or above the limit ends the count. At 48000 Hz the limit is 20160 Hz,
    // and a spacing of 0.1 octaves reaches it at k = 100, giving 100 bands. If no centre reaches
    // it, kMaxBands stands.
    for (int k = 0; k < kMaxBands; ++k)
        if (20.0 * std::exp2 (k * spacingOct) >= topHz)
        {
            count = k;
            break;
        }
    return std::clamp (count, 2, kMaxBands);
}

void rebuildBank (DynamicEQEngine& engine, double spacingOct, double sampleRate) noexcept
{
    // Must be read before the new spacing is stored below, or a restart would look like an
    // ordinary change of spacing.
    const bool wasInvalid = engine.analysisSpacingApplied < 0.0;
    const int previousCount = engine.analysisBandCount.load (std::memory_order_relaxed);
    engine.analysisSpacingApplied = spacingOct;

    const double m = std::exp2 (spacingOct);
    // Q of a band as wide as the spacing: one octave gives m = 2 and Q = 1.414. The spacing must
    // be above zero, or m - 1 would divide by zero.
    const double bandQ = std::sqrt (m) / (m - 1.0);

    const int count = bandCountFor (sampleRate, spacingOct);
    engine.analysisBandCount.store (count, std::memory_order_release);

    // Bands that were running keep their state, so a change of spacing does not drop them to
    // silence. Growing from 80 to 100 bands clears from 80 upwards, which also removes what a band
    // kept from before an earlier shrink.
    const int firstFresh = wasInvalid ? 0 : std::clamp (previousCount, 0, kMaxBands);
    for (auto& bank : engine.analysisBanks)
        clearSections (bank, firstFresh);
    clearEnvelopes (engine, firstFresh);

    // Half the section's bandwidth on a natural-log frequency scale. The widening factor lowers
    // the Q of the single section, since two in series are narrower than one.
    const double beta = std::asinh (1.0 / (2.0 * bandQ * kSectionWidening));
    for (int k = 0; k < count; ++k)
    {
        const double f = 20.0 * std::exp2 (k * spacingOct);
        const double w = 2.0 * duvodad::kPi * f / sampleRate;
        // The factor w / sin (w) makes up for the bilinear transform's narrowing of bands at high
        // frequencies. Centres below 0.42 of the sample rate keep w under 0.84 pi, so sin (w)
        // stays above zero.
        const double alpha = std::sin (w) * std::sinh (beta * w / std::sin (w));
        const double norm = 1.0 + alpha;

        AnalysisBank::Section section;
        section.b0 = alpha / norm;
        section.b1 = 0.0;
        section.b2 = -alpha / norm;
        section.a1 = -2.0 * std::cos (w) / norm;
        section.a2 = (1.0 - alpha) / norm;

        for (auto& bank : engine.analysisBanks)
        {
            for (auto* target : { &bank.section1[k], &bank.section2[k] })
            {
                // Assigning the section would also overwrite the delay values, so they are carried
                // across.
                const double z1 = target->z1, z2 = target->z2;
                *target = section;
                target->z1 = z1;
                target->z2 = z2;
            }
        }

        // The time constant is five periods of the centre, held between 1 and 20 ms: 20 Hz gets 20
        // ms instead of 250, 500 Hz gets 10 ms, and 10 kHz gets 1 ms instead of 0.5.
        engine.analysisRelease[k] = 1.0 - std::exp (-1.0 / (sampleRate * std::clamp (5.0 / f, 0.001, 0.02)));

        // The power of one section at its own centre, squared below because two equal sections run
        // in series. The floor of 1.0e-9 prevents a division by zero.
        const double power = BiquadPower::at (section.b0, section.b1, section.b2, section.a1, section.a2,
                                              std::cos (w), std::cos (2.0 * w)).ratio();
        engine.analysisNorm[k] = std::clamp (1.0 / std::max (power * power, 1.0e-9), 1.0, 1000.0);
    }
}

void skipRingsToWritePositions (DynamicEQEngine& engine) noexcept
{
    // Loaded once per ring, so the read and consumed counters get the same value even if writing
    // goes on meanwhile.
    const uint64_t inputWrite = engine.inputRingWrite.load (std::memory_order_acquire);
    const uint64_t scWrite = engine.scRingWrite.load (std::memory_order_acquire);
    engine.inputRingRead.store (inputWrite, std::memory_order_release);
    engine.inputRingConsumed.store (inputWrite, std::memory_order_release);
    engine.scRingRead.store (scWrite, std::memory_order_release);
    engine.scRingConsumed.store (scWrite, std::memory_order_release);
}

void runStep (DynamicEQEngine& engine) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const int32_t generation = engine.analysisGeneration.load (std::memory_order_acquire);
    if (generation != engine.analysisGenerationSeen)
        restartAnalysis (engine, generation);

    const double fs = engine.pubSampleRate.load (std::memory_order_acquire);
    const double spacing = engine.lastGridSpacingOct;
    // Without a positive sample rate the rebuild waits for a later step, because the filter
    // formulas divide by it.
    if (std::abs (spacing - engine.analysisSpacingApplied) > 1.0e-9 && fs > 0.0)
        rebuildBank (engine, spacing, fs);

    // Read once, so both rings are analysed in the same mode during this step.
    const bool peak = engine.pubPeakMode.load (std::memory_order_acquire);

    if (engine.scRingActive.load (std::memory_order_acquire))
    {
        drain (engine,
               { engine.scRing, engine.scRingWrite, engine.scRingRead, engine.scRingConsumed,
                 &engine.analysisBanks[2], engine.scAnalysisEnv, &DynamicEQEngine::publishScAnalyzer },
               engine.scRingStereo.load (std::memory_order_acquire), peak);
        engine.scRingConsumed.store (engine.scRingRead.load (std::memory_order_relaxed), std::memory_order_release);
    }
    else
    {
        // Following the write counter while the ring is inactive means that analysis starts with
        // fresh samples once it becomes active.
        const uint64_t scWrite = engine.scRingWrite.load (std::memory_order_acquire);
        engine.scRingRead.store (scWrite, std::memory_order_release);
        engine.scRingConsumed.store (scWrite, std::memory_order_release);
    }

    drain (engine,
           { engine.inputRing, engine.inputRingWrite, engine.inputRingRead, engine.inputRingConsumed,
             &engine.analysisBanks[0], engine.analysisEnv, &DynamicEQEngine::publishAnalyzer },
           engine.pubStereo.load (std::memory_order_acquire), peak);
    engine.inputRingConsumed.store (engine.inputRingRead.load (std::memory_order_relaxed), std::memory_order_release);
}

} // namespace displayanalysis
