/*
 * Turns the filter settings into biquad coefficients, and works out the response of the same
 * cascade as a single dB figure. The small helpers that decide whether a section is active, clamp
 * its settings and build the bell serve both setParams and magnitudeDbAt, so the two agree at
 * equal sample rates. setParams also decides which filter memories to wipe and sets the flags and
 * stage counts that process reads. It uses the member fs, so it must run again after fs changes.
 */
#include "SidechainEQ.h"

#include <algorithm>
#include <cmath>

namespace duvodad
{

// Each row multiplies to about 0.7071, for example 0.5411961 * 1.30656296, which is the -3 dB a
// Butterworth cascade has at its cutoff. The zeros are padding and are not read, because the loops
// stop at the clamped stage count.
const double SidechainEQ::butterworthStageQs[kMaxStages][kMaxStages] = {
    { 0.70710678, 0.0, 0.0, 0.0 },
    { 0.5411961, 1.30656296, 0.0, 0.0 },
    { 0.51763809, 0.70710678, 1.93185165, 0.0 },
    { 0.50979558, 0.60134489, 0.89997622, 2.56291545 },
};

namespace
{
    bool isHighPassActive (double hpfHz) noexcept { return hpfHz > 21.0; }
    // The second limit takes over at low sample rates: at 32000 Hz the low-pass is already off
    // from 14400 Hz up.
    bool isLowPassActive (double lpfHz, double fs) noexcept { return lpfHz < 19500.0 && lpfHz < 0.45 * fs; }
    bool isBellActive (double bellDb) noexcept { return std::abs (bellDb) > 0.001; }

    int clampStages (int stages) noexcept { return std::clamp (stages, 1, SidechainEQ::kMaxStages); }

    // The floor of 1 Hz keeps the logarithm finite for the initial last frequency of 0. Exactly
    // one octave, such as 100 to 200 Hz, does not count as a jump.
    bool jumpedMoreThanAnOctave (double hz, double lastHz) noexcept
    {
        return std::abs (std::log2 (std::max (hz, 1.0) / std::max (lastHz, 1.0))) > 1.0;
    }

    void setPeaking (BiquadStage& s, double w, double gainDb, double q) noexcept
    {
        // Dividing by 40 gives the square root of the peak amplitude: at the centre the response
        // is a * a, so 12 dB gives a of about 1.995 and a peak of about 3.98.
        const double a = std::pow (10.0, gainDb / 40.0);
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / (2.0 * q);
        const double norm = 1.0 + alpha / a;
        s.b0 = (1.0 + alpha * a) / norm;
        s.b1 = -2.0 * cw / norm;
        s.a1 = s.b1;
        s.b2 = (1.0 - alpha * a) / norm;
        s.a2 = (1.0 - alpha / a) / norm;
    }

    double bellFrequency (double bellHz, double fs) noexcept
    {
        return bellHz < 20.0 ? 20.0 : std::min (bellHz, 0.45 * fs);
    }

    double bellQuality (double bellQ) noexcept { return std::clamp (bellQ, 0.1, 12.0); }

    // Squared magnitude of the stage at w radians per sample, from multiplying out numerator and
    // denominator on the unit circle. It relies on coefficients normalised to a leading
    // denominator term of 1.
    double stagePowerAt (const BiquadStage& s, double w) noexcept
    {
        const double cw = std::cos (w);
        const double c2w = std::cos (2.0 * w);
        const double num = s.b0 * s.b0 + s.b1 * s.b1 + s.b2 * s.b2
                         + 2.0 * (s.b0 * s.b1 + s.b1 * s.b2) * cw + 2.0 * s.b0 * s.b2 * c2w;
        const double den = 1.0 + s.a1 * s.a1 + s.a2 * s.a2
                         + 2.0 * (s.a1 + s.a1 * s.a2) * cw + 2.0 * s.a2 * c2w;
        return num / std::max (1e-30, den);
    }
} // namespace

void SidechainEQ::setParams (double hpfHz, int hpfStages, double lpfHz, int lpfStages,
                             double bellHz, double bellDb, double bellQ) noexcept
{
    const bool hpfActive = isHighPassActive (hpfHz);
    const int hpfN = clampStages (hpfStages);
    if (hpfActive)
    {
        // Old memory belongs to a very different filter after a jump or a pause, so all stages
        // start from zero. If only the count grows, say from 2 to 4, stages 2 and 3 are cleared
        // and the running ones keep their memory.
        if (! hpfOn || jumpedMoreThanAnOctave (hpfHz, lastHpfHz))
            for (auto& s : hpfBiquads)
                s.clearState();
        else if (hpfN > hpfStageCount)
            for (int k = hpfStageCount; k < hpfN; ++k)
                hpfBiquads[k].clearState();

        const double w = 2.0 * kPi * std::min (hpfHz, 0.45 * fs) / fs;
        for (int k = 0; k < hpfN; ++k)
            hpfBiquads[k].setHighPass (w, butterworthStageQs[hpfN - 1][k]);
    }

    const bool lpfActive = isLowPassActive (lpfHz, fs);
    const int lpfN = clampStages (lpfStages);
    if (lpfActive)
    {
        if (! lpfOn || jumpedMoreThanAnOctave (lpfHz, lastLpfHz))
            for (auto& s : lpfBiquads)
                s.clearState();
        else if (lpfN > lpfStageCount)
            for (int k = lpfStageCount; k < lpfN; ++k)
                lpfBiquads[k].clearState();

        // No clamp is needed here, as the active test already keeps the cutoff below 0.45 * fs.
        const double w = 2.0 * kPi * lpfHz / fs;
        for (int k = 0; k < lpfN; ++k)
            lpfBiquads[k].setLowPass (w, butterworthStageQs[lpfN - 1][k]);
    }

    // Stored only after the comparisons above have used the previous values. Jumps are thus
    // measured from call to call: 100, 150, 225 Hz clears nothing, though the whole move exceeds
    // an octave.
    hpfStageCount = hpfN;
    lpfStageCount = lpfN;
    hpfOn = hpfActive;
    lpfOn = lpfActive;
    lastHpfHz = hpfHz;
    lastLpfHz = lpfHz;

    const bool bellActive = isBellActive (bellDb);
    if (bellActive)
    {
        if (! bellOn || jumpedMoreThanAnOctave (bellHz, lastBellHz))
            bellBiquad.clearState();

        const double w = 2.0 * kPi * bellFrequency (bellHz, fs) / fs;
        setPeaking (bellBiquad, w, bellDb, bellQuality (bellQ));
    }
    bellOn = bellActive;
    lastBellHz = bellHz;
}

void SidechainEQ::clearStates() noexcept
{
    for (auto& s : hpfBiquads)
        s.clearState();
    for (auto& s : lpfBiquads)
        s.clearState();
    bellBiquad.clearState();
}

double SidechainEQ::magnitudeDbAt (double freqHz, double sampleRate,
                                   double hpfHz, int hpfStages, double lpfHz, int lpfStages,
                                   double bellHz, double bellDb, double bellQ) noexcept
{
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    // Stays just below half the sample rate, where a low-pass response can drop to zero.
    const double f = freqHz < 1.0 ? 1.0 : std::min (freqHz, 0.499 * fs);
    const double w = 2.0 * kPi * f / fs;

    double h = 1.0;
    BiquadStage stage;

    if (isHighPassActive (hpfHz))
    {
        const int n = clampStages (hpfStages);
        const double wc = 2.0 * kPi * std::min (hpfHz, 0.45 * fs) / fs;
        for (int k = 0; k < n; ++k)
        {
            stage.setHighPass (wc, butterworthStageQs[n - 1][k]);
            h *= stagePowerAt (stage, w);
        }
    }

    if (isLowPassActive (lpfHz, fs))
    {
        const int n = clampStages (lpfStages);
        const double wc = 2.0 * kPi * lpfHz / fs;
        for (int k = 0; k < n; ++k)
        {
            stage.setLowPass (wc, butterworthStageQs[n - 1][k]);
            h *= stagePowerAt (stage, w);
        }
    }

    if (isBellActive (bellDb))
    {
        setPeaking (stage, 2.0 * kPi * bellFrequency (bellHz, fs) / fs, bellDb, bellQuality (bellQ));
        h *= stagePowerAt (stage, w);
    }

    // The stages run in series, so their powers multiply, and power takes a factor of 10. The
    // floor limits the result to -120 dB.
    return 10.0 * std::log10 (std::max (h, 1e-12));
}

} // namespace duvodad
