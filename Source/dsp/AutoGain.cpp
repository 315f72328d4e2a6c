/*
 * Works out, chunk by chunk, how much level the band filters took away and gives it back as a
 * make-up gain of 0 to 24 dB. The input is measured and kept before the filters change the buffer,
 * and both sides then run through K-weighting filters to give sums of squares. Those feed smoothed
 * powers, whose ratio in dB is the target that the gain glides towards. The gain is then
 * multiplied into the buffer, starting from the one the previous chunk ended on. Filter states,
 * powers and gains carry over between chunks, so the steps must run in this order once per chunk.
 */
#include "DynamicEQEngine.h"
#include "ChunkScan.h"
#include "DetectionAvx2.h"
#include "Simd2.h"

#include <algorithm>
#include <cmath>

namespace duvodad
{

namespace
{
    constexpr double kSilentPeak = 1e-6;       // input peak at or below this holds the make-up gain back
    constexpr double kSilentPower = 1e-7;      // K-weighted mean square at or below this is silence
    constexpr double kMaxMakeupDb = 24.0;
    // Added to both powers, so the ratio stays finite with no signal: 0 against 0 gives 0 dB.
    constexpr double kPowerFloor = 1e-12;

    // Make-up only ever boosts: an output louder than the input gives a negative ratio, which
    // becomes 0 dB.
    double clampDb (double v) noexcept { return std::clamp (v, 0.0, kMaxMakeupDb); }
    double powerRatioDb (double in, double out) noexcept { return 10.0 * std::log10 ((in + kPowerFloor) / (out + kPowerFloor)); }
    double dbToGain (double db) noexcept { return db == 0.0 ? 1.0 : std::pow (10.0, db / 20.0); }

    bool isRestingAtZero (const BiquadStage& s) noexcept { return s.s1 == 0.0 && s.s2 == 0.0; }
    bool isRestingAtZero (const KWeightingFilter& f) noexcept
    {
        return isRestingAtZero (f.shelf) && isRestingAtZero (f.highPass);
    }

    // One biquad step for two filters at once, each lane with its own coefficients. The order
    // matters: s1 takes in the old s2 before s2 is overwritten, and both need the new y.
    inline Double2 stageStep (BiquadStage& c0, BiquadStage& c1, Double2 x, Double2& s1, Double2& s2) noexcept
    {
        const Double2 y = Double2::of (c0.b0, c1.b0) * x + s1;
        s1 = Double2::of (c0.b1, c1.b1) * x - Double2::of (c0.a1, c1.a1) * y + s2;
        s2 = Double2::of (c0.b2, c1.b2) * x - Double2::of (c0.a2, c1.a2) * y;
        return y;
    }

    // A filter at rest fed with zeros stays at rest and outputs zeros, so that
    // case costs nothing.
    bool restsOnZeros (const KWeightingFilter (&filters)[2], const float* const (&x)[2], int pos, int len) noexcept
    {
        const bool stereo = x[1] != nullptr;
        if (! isRestingAtZero (filters[0]) || (stereo && ! isRestingAtZero (filters[1])))
            return false; // the usual case, known without reading the chunk
        bool allZero = true;
        for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
            for (int i = pos; i < pos + len; ++i)
                allZero = allZero && x[ch][i] == 0.0f;
        return allZero;
    }

    // Two K-weighting filters side by side, one per lane, with their states in registers.
    struct KWeightingPair
    {
        // Coefficients are read through these pointers at every step, while the states are worked
        // on as copies. The filters must therefore outlive the pair and not be run by anything
        // else until storeStates.
        BiquadStage* shelf[2];
        BiquadStage* highPass[2];
        Double2 shelf1, shelf2, hp1, hp2, sum = Double2::fill (0.0);

        KWeightingPair (KWeightingFilter& f0, KWeightingFilter& f1) noexcept
            : shelf { &f0.shelf, &f1.shelf }, highPass { &f0.highPass, &f1.highPass },
              shelf1 (Double2::of (f0.shelf.s1, f1.shelf.s1)), shelf2 (Double2::of (f0.shelf.s2, f1.shelf.s2)),
              hp1 (Double2::of (f0.highPass.s1, f1.highPass.s1)), hp2 (Double2::of (f0.highPass.s2, f1.highPass.s2))
        {
        }

        // The shelf's output feeds the high-pass, and the squared result is added to each lane's
        // sum.
        inline void step (Double2 in) noexcept
        {
            const Double2 y = stageStep (*highPass[0], *highPass[1], stageStep (*shelf[0], *shelf[1], in, shelf1, shelf2), hp1, hp2);
            sum = sum + y * y;
        }

        // Writes the states back into the filters. Without this call the next chunk would carry on
        // from states that are one chunk old.
        void storeStates() const noexcept
        {
            shelf[0]->s1 = shelf1.lane0(), shelf[1]->s1 = shelf1.lane1();
            shelf[0]->s2 = shelf2.lane0(), shelf[1]->s2 = shelf2.lane1();
            highPass[0]->s1 = hp1.lane0(), highPass[1]->s1 = hp1.lane1();
            highPass[0]->s2 = hp2.lane0(), highPass[1]->s2 = hp2.lane1();
        }
    };

    inline double sample (const float* x, int i) noexcept { return static_cast<double> (x[i]); }

    // Sum of squares of the K-weighted chunk of each channel.
    void kWeightedSums (KWeightingFilter (&filters)[2], const float* const (&x)[2], int pos, int len,
                        double (&sums)[2]) noexcept
    {
        // Cleared first because the early return leaves both at zero and the mono path never
        // writes the second.
        sums[0] = sums[1] = 0.0;
        if (restsOnZeros (filters, x, pos, len))
            return;

        if (x[1] == nullptr)
        {
            auto& f = filters[0];
            for (int i = pos; i < pos + len; ++i)
            {
                const double y = f.process (sample (x[0], i));
                sums[0] += y * y;
            }
            return;
        }

        // Both channels together: identical filters, one per lane.
        KWeightingPair pair (filters[0], filters[1]);
        for (int i = pos; i < pos + len; ++i)
            pair.step (Double2::of (sample (x[0], i), sample (x[1], i)));
        pair.storeStates();
        sums[0] = pair.sum.lane0();
        sums[1] = pair.sum.lane1();
    }

    // The same for the input and the output of a chunk in one pass: the two
    // filter recursions overlap instead of running one after the other. The
    // input starts at 0, the output at pos; neither rests on zeros.
    void kWeightedSumsInOut (KWeightingFilter (&inFilters)[2], const float* const (&in)[2],
                             KWeightingFilter (&outFilters)[2], const float* const (&out)[2], int pos, int len,
                             double (&sumsIn)[2], double (&sumsOut)[2], bool avx2) noexcept
    {
        if (in[1] == nullptr)
        {
            // Mono: the input and the output filter side by side.
            KWeightingPair pair (inFilters[0], outFilters[0]);
            for (int i = 0; i < len; ++i)
                pair.step (Double2::of (sample (in[0], i), sample (out[0], pos + i)));
            pair.storeStates();
            sumsIn[0] = pair.sum.lane0();
            sumsOut[0] = pair.sum.lane1();
            sumsIn[1] = sumsOut[1] = 0.0;
            return;
        }

        if (avx2)
        {
            // All four filters in one vector.
            BiquadStage* const shelves[4] = { &inFilters[0].shelf, &inFilters[1].shelf, &outFilters[0].shelf,
                                              &outFilters[1].shelf };
            BiquadStage* const highPasses[4] = { &inFilters[0].highPass, &inFilters[1].highPass,
                                                 &outFilters[0].highPass, &outFilters[1].highPass };
            // One index runs over all four signals, so the output pointers are moved on by pos to
            // line up with the kept input, which starts at 0.
            const float* const signals[4] = { in[0], in[1], out[0] + pos, out[1] + pos };
            double sums[4];
            // When this returns false the two pairs below do the work from the filters' current
            // states, so a refusal must leave those states untouched.
            if (filterSquaresFourAvx2 (shelves, highPasses, signals, len, sums))
            {
                sumsIn[0] = sums[0];
                sumsIn[1] = sums[1];
                sumsOut[0] = sums[2];
                sumsOut[1] = sums[3];
                return;
            }
        }

        KWeightingPair inPair (inFilters[0], inFilters[1]), outPair (outFilters[0], outFilters[1]);
        for (int i = 0; i < len; ++i)
        {
            inPair.step (Double2::of (sample (in[0], i), sample (in[1], i)));
            outPair.step (Double2::of (sample (out[0], pos + i), sample (out[1], pos + i)));
        }
        inPair.storeStates();
        outPair.storeStates();
        sumsIn[0] = inPair.sum.lane0();
        sumsIn[1] = inPair.sum.lane1();
        sumsOut[0] = outPair.sum.lane0();
        sumsOut[1] = outPair.sum.lane1();
    }
} // namespace

// The input's loudness is measured together with the output's, once the band
// filters have run; here the chunk's input is kept and its peak taken.
DynamicEQEngine::ChunkLoudness DynamicEQEngine::measureInput (const BlockIo& io, int pos, int len,
                                                              float (&input)[2][kHop]) noexcept
{
    ChunkLoudness m;
    float peak = 0.0f;
    for (auto* channel : io.audio)
        if (channel != nullptr)
            peak = std::max (peak, largestMagnitude (channel + pos, len));
    m.peakIn = peak;

    // The chunk is clean, so a zero peak means every sample is zero.
    m.inputRests = peak == 0.0f && isRestingAtZero (kwIn[0]) && (io.audio[1] == nullptr || isRestingAtZero (kwIn[1]));
    // A resting input is not copied, and input then keeps whatever it held; measureOutput does not
    // read it in that case.
    if (! m.inputRests)
        for (int ch = 0; ch < 2; ++ch)
            if (const float* channel = io.audio[ch])
                std::copy (channel + pos, channel + pos + len, input[ch]);
    return m;
}

// Expects the same pos and len as measureInput, and the buffer after the band filters. It picks
// the cheapest route: only the output, only the input, or both in one pass when neither rests on
// zeros. A skipped side has sums of zero and its filter states stay at zero.
void DynamicEQEngine::measureOutput (const BlockIo& io, int pos, int len, const float (&input)[2][kHop],
                                     ChunkLoudness& in, double (&sumOut)[2]) noexcept
{
    const float* const kept[2] = { input[0], io.audio[1] != nullptr ? input[1] : nullptr };
    const float* const output[2] = { io.audio[0], io.audio[1] };
    if (in.inputRests)
    {
        in.sumIn[0] = in.sumIn[1] = 0.0;
        kWeightedSums (kwOut, output, pos, len, sumOut);
    }
    else if (restsOnZeros (kwOut, output, pos, len))
    {
        kWeightedSums (kwIn, kept, 0, len, in.sumIn);
        sumOut[0] = sumOut[1] = 0.0;
    }
    else
    {
        kWeightedSumsInOut (kwIn, kept, kwOut, output, pos, len, in.sumIn, sumOut, vectorPath == VectorPath::avx2);
    }
}

// One sum tests nine values: a NaN or an infinity in any term carries through, and two opposite
// infinities make a NaN.
bool DynamicEQEngine::autoGainStateIsFinite() const noexcept
{
    const double sum = inPower[0] + inPower[1] + outPower[0] + outPower[1] + agGainDb[0] + agGainDb[1]
                     + agFrozenDb[0] + agFrozenDb[1] + agFade;
    return std::isfinite (sum);
}

// Both the current and the previous gain go to unity, so the next ramp starts from 1 and not from
// a faulty value.
void DynamicEQEngine::clearAutoGainAfterFault() noexcept
{
    nanEvents.fetch_add (1);
    clearLoudnessState();
    makeupGain[0] = makeupGain[1] = makeupPrev[0] = makeupPrev[1] = 1.0;
}

// Turns the chunk's sums into makeupGain. The smoothing factors are looked up by chunk length, so
// that len must be a valid index into those tables. Every smoother here has the form target + (old
// - target) x factor: a factor near 1 moves slowly, and 0 jumps to the target.
void DynamicEQEngine::computeMakeupGain (const ChunkLoudness& inLoudness, const double (&sumOutIn)[2], int len) noexcept
{
    const auto& f = chunkFactors;
    const double n = len;
    ChunkLoudness in = inLoudness;
    double sumOut[2] = { sumOutIn[0], sumOutIn[1] };

    if (! autoGainStateIsFinite())
    {
        clearAutoGainAfterFault();
        in = ChunkLoudness {};
        // This chunk's sums are dropped as well, so they cannot enter the powers that were just
        // cleared.
        sumOut[0] = sumOut[1] = 0.0;
    }

    // agFade is the weight of the frozen gain against the live one. With a weight of 0.25, a live
    // 8 dB and a frozen 4 dB give 0.75 x 8 + 0.25 x 4 = 7 dB. The decay alone would only creep
    // towards zero, so small weights are cut to 0.
    agFade = agFade * f.agFade[len];
    if (agFade < 0.001)
        agFade = 0.0;

    // Hold: while the input is silent the make-up gain is held back, so that
    // silence is not boosted; it is let go again as soon as signal returns.
    const double holdStep = f.agHold[len];
    const bool silentPeak = in.peakIn <= kSilentPeak;
    for (int ch = 0; ch < 2; ++ch)
    {
        // The hold is the number of dB taken off the gain. In silence it climbs towards the full
        // gain, which brings the applied gain to 0 dB, while agGainDb itself is kept for when the
        // signal returns.
        double& hold = agHoldDb[ch];
        if (silentPeak)
        {
            hold = hold + (agGainDb[ch] - hold) * holdStep;
        }
        else
        {
            hold = hold + (0.0 - hold) * holdStep;
            if (hold < 1e-4)
                hold = 0.0;
        }
        // Keeps the hold between 0 and the gain, so taking it off can never turn the boost into a
        // cut.
        hold = std::clamp (hold, 0.0, std::max (agGainDb[ch], 0.0));
    }

    const double msIn[2] = { in.sumIn[0] / n, in.sumIn[1] / n };
    const double msOut[2] = { sumOut[0] / n, sumOut[1] / n };
    const double kp = f.agPower[len];
    // Input and output powers move together and only while that channel's input has signal, so a
    // pause leaves their ratio as it was. This also runs with auto gain off.
    for (int ch = 0; ch < (stereoInput ? 2 : 1); ++ch)
        if (msIn[ch] > kSilentPower)
        {
            inPower[ch] = msIn[ch] + (inPower[ch] - msIn[ch]) * kp;
            outPower[ch] = msOut[ch] + (outPower[ch] - msOut[ch]) * kp;
        }

    double appliedDb[2];
    // Switched off, the live gain decays towards 0 dB instead of dropping out, and the hold is not
    // taken off.
    if (! autoGainOn)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            agGainDb[ch] = agGainDb[ch] * f.agOffDecay[len];
            appliedDb[ch] = (1.0 - agFade) * agGainDb[ch] + agFade * agFrozenDb[ch];
        }
    }
    else
    {
        // The louder channel decides, so one silent side does not stop the update. This test uses
        // power where the hold uses peak: a peak of 1e-4 already releases the hold while its power
        // can still count as silence here.
        const double inPow = stereoInput ? std::max (msIn[0], msIn[1]) : msIn[0];
        if (inPow <= kSilentPower)
        {
            agSilentSamples += n;
            for (int ch = 0; ch < 2; ++ch)
                appliedDb[ch] = (1.0 - agFade) * (agGainDb[ch] - agHoldDb[ch]) + agFade * agFrozenDb[ch];
        }
        else
        {
            agSilentSamples = 0.0;
            // An input power of 0.04 against an output power of 0.01 is a ratio of 4, so the
            // target is about 6 dB.
            const double combined = clampDb (powerRatioDb (inPower[0] + inPower[1], outPower[0] + outPower[1]));
            double target[2] = { combined, combined };
            // A partial link blends the shared target with the channel's own: at 0.5, a combined 6
            // dB and an own 10 dB give 8 dB.
            if (stereoInput && stereoLink < 0.999)
            {
                const double k = stereoLink;
                for (int ch = 0; ch < 2; ++ch)
                    target[ch] = k * combined + (1.0 - k) * clampDb (powerRatioDb (inPower[ch], outPower[ch]));
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                // Rising and falling gains have separate speeds, chosen per channel.
                const double r = target[ch] > agGainDb[ch] ? f.agRise[len] : f.agFall[len];
                agGainDb[ch] = target[ch] + (agGainDb[ch] - target[ch]) * r;
            }
            // The first chunk with signal after switching on jumps straight to the target. The
            // flag survives silent chunks, so the jump waits for something to measure.
            if (agJustSwitched)
            {
                agGainDb[0] = target[0];
                agGainDb[1] = target[1];
                agJustSwitched = false;
            }

            // The gain may have fallen since the hold was clamped, hence the second limit: a hold
            // of 5.9 against a gain of 5.5 gives 0 dB, not -0.4.
            for (int ch = 0; ch < 2; ++ch)
                appliedDb[ch] = (1.0 - agFade) * (agGainDb[ch] - std::min (std::max (agGainDb[ch], 0.0), agHoldDb[ch]))
                                + agFade * agFrozenDb[ch];
        }
    }

    for (int ch = 0; ch < 2; ++ch)
        makeupGain[ch] = dbToGain (appliedDb[ch]);
}

void DynamicEQEngine::applyMakeupGain (const BlockIo& io, int pos, int len) noexcept
{
    auto nearUnity = [] (double g) { return std::abs (g - 1.0) <= 1e-6; };
    // The previous gains are tested too, because a chunk that returns to unity from 1.2 still has
    // to be processed. When all four are near 1 the samples stay untouched.
    if (nearUnity (makeupGain[0]) && nearUnity (makeupGain[1]) && nearUnity (makeupPrev[0])
        && nearUnity (makeupPrev[1]))
    {
        makeupPrev[0] = makeupGain[0];
        makeupPrev[1] = makeupGain[1];
        return;
    }

    const double n = len;
    for (int ch = 0; ch < 2; ++ch)
    {
        float* x = io.audio[ch];
        const double target = makeupGain[ch], start = makeupPrev[ch];
        if (x != nullptr)
        {
            // Counting from 1 makes the last sample land on the target: from 1.0 to 1.4 over four
            // samples the gains are 1.1, 1.2, 1.3 and 1.4.
            if (target >= start)
            {
                // A rising gain ramps over the chunk.
                for (int j = 1; j <= len; ++j)
                    x[pos + j - 1] = static_cast<float> (static_cast<double> (x[pos + j - 1])
                                                         * (start + j * (target - start) / n));
            }
            else
            {
                // A falling gain is already smooth and takes effect at once.
                for (int i = pos; i < pos + len; ++i)
                    x[i] = static_cast<float> (static_cast<double> (x[i]) * target);
            }
        }
        // Stored even for an absent channel, so the next chunk's ramp starts where this one ended.
        makeupPrev[ch] = target;
    }
}

} // namespace duvodad
