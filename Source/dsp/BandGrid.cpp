/*
 * Lays out the engine's bands from the sample rate and the band spacing, and computes the per-band
 * constants that the detectors and the audio filters run on. deriveGrid fixes the band count
 * first, then each band's detector rate, since the detector coefficients and time constants depend
 * on that rate. The table of how far neighbouring filters reach into each band comes last because
 * it reads the audio filter values just written. That table can be filled in portions, with
 * hugRowNext holding the next row to build, or -1 when none is pending.
 */
#include "DynamicEQEngine.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace duvodad
{

namespace
{
    double centreHz (int band, double spacingOct) noexcept { return 20.0 * std::pow (2.0, band * spacingOct); }

    // Counts the bands whose centre lies below the limit. At 48 kHz the limit is 0.42 * 48000 =
    // 20160 Hz; from about 48.8 kHz upward the 20480 Hz cap applies. At least two bands are kept.
    int countBands (double fs, double spacingOct) noexcept
    {
        const double fMax = std::min (0.42 * fs, 20480.0);
        int count = kMaxBands;
        for (int i = 0; i < kMaxBands; ++i)
            if (centreHz (i, spacingOct) >= fMax)
            {
                count = i;
                break;
            }
        return std::clamp (count, 2, kMaxBands);
    }

    // Picks the largest divider that leaves the reduced rate at eight times the band centre or
    // more. At 48 kHz that gives 8 up to 750 Hz, 4 up to 1500 Hz, 2 up to 3000 Hz and 1 above.
    int decimationFor (double fs, double f) noexcept
    {
        if (! (0.5 * fs >= 8.0 * f))
            return 1;
        if (! (0.25 * fs >= 8.0 * f))
            return 2;
        if (! (0.125 * fs >= 8.0 * f))
            return 4;
        return 8;
    }

    // Squared magnitude of b0 + b1 z^-1 + b2 z^-2 at the angle w.
    double polyPower (double c0, double c1, double c2, double w) noexcept
    {
        const std::complex<double> z1 = std::polar (1.0, -w);
        const std::complex<double> value = c0 + c1 * z1 + c2 * z1 * z1;
        return std::norm (value);
    }
} // namespace

void DynamicEQEngine::deriveGrid (bool /*regrid*/, bool /*snap*/) noexcept
{
    const double fs = sampleRate;
    const double s = bandSpacingOct;
    const int count = countBands (fs, s);
    gridBandCount = processBandCount = count;
    detBanks[0].bandCount = detBanks[1].bandCount = count;

    // Detector rate tiers
    tierLast8 = tierLast4 = tierLast2 = -1;
    // Centres rise with the index, so the dividers only fall and each tier is one contiguous
    // range. A lower tier also moves the ends of the tiers above it, so a tier without bands of
    // its own repeats the previous end, and -1 means no band up to that tier.
    for (int i = 0; i < count; ++i)
    {
        const int d = decimationFor (fs, centreHz (i, s));
        bandRate[i] = fs / d;
        if (d == 8)
            tierLast8 = tierLast4 = tierLast2 = i;
        else if (d == 4)
            tierLast4 = tierLast2 = i;
        else if (d == 2)
            tierLast2 = i;
    }

    // Detector band-pass: two identical sections with the target -3 dB width together.
    const double r = std::pow (2.0, s);
    const double q = std::sqrt (r) / (r - 1.0);
    // The factor is sqrt(sqrt(2) - 1), by which two equal cascaded sections narrow the -3 dB
    // width. Each section is made that much wider to compensate.
    const double qs = 0.64359425 * q;
    const double bw = std::asinh (1.0 / (2.0 * qs));

    // Audio peaking filter: 4/3 of the band spacing wide.
    const double r4 = std::pow (2.0, 4.0 * s / 3.0);
    const double qa = std::sqrt (r4) / (r4 - 1.0);

    // In seconds: 4 ms for spacings of a quarter octave or more, 8 ms at an eighth, and at most 12
    // ms for finer grids.
    const double tMin = 0.004 * std::clamp (0.25 / s, 1.0, 3.0);

    for (int i = 0; i < count; ++i)
    {
        const double f = centreHz (i, s);

        // Uses the band's reduced rate, where the detector runs; w0 below uses the full rate,
        // where the audio filter runs.
        const double w = 2.0 * kPi * f / bandRate[i];
        const double alpha = std::sin (w) * std::sinh (bw * w / std::sin (w));
        const double b0 = alpha / (1.0 + alpha);
        const double b2 = -alpha / (1.0 + alpha);
        const double a1 = -2.0 * std::cos (w) / (1.0 + alpha);
        const double a2 = (1.0 - alpha) / (1.0 + alpha);
        for (auto& bank : detBanks)
        {
            bank.b0[i] = b0;
            bank.b1[i] = 0.0;
            bank.b2[i] = b2;
            bank.a1[i] = a1;
            bank.a2[i] = a2;
        }

        // Power normalisation of the cascade at its centre (1 for this design).
        const double sectionPower = polyPower (b0, 0.0, b2, w) / std::max (1e-30, polyPower (1.0, a1, a2, w));
        bandWeight[i] = std::clamp (1.0 / std::max (1e-9, sectionPower * sectionPower), 1.0, 1000.0);

        const double w0 = 2.0 * kPi * f / fs;
        auto& filter = bandFilters[i];
        filter.cosW0 = std::cos (w0);
        filter.alpha = std::sin (w0) / (2.0 * qa);
        filter.makeInactive();

        peakAttackCoef[i] = 1.0 - std::exp (-1.0 / (bandRate[i] * 0.0002));
        // Five periods of the centre, held between 1 ms (5 kHz and above) and 20 ms (250 Hz and
        // below).
        envCoef[i] = 1.0 - std::exp (-1.0 / (bandRate[i] * std::clamp (5.0 / f, 0.001, 0.02)));
        tiltOct[i] = std::log2 (f / 1000.0);
        // Unlike the two coefficients above, this is the share kept per sample, as
        // updateBandChannel multiplies the old gain by it. The time constant is one period of the
        // centre, but no shorter than tMin.
        gainSmoothCoef[i] = std::exp (-1.0 / (std::max (1.0 / f, tMin) * fs));
    }

    updateReleaseCoefficients();
    thresholdPowerValid = false;

    lastGridSpacingOct = s;
    gridChanged = true;
    hugRowsComplete = false;
    if (overlapCompOn)
    {
        hugRowNext = 0;
        // kMaxBands is never less than the band count, so this builds the whole table at once.
        buildHugRows (kMaxBands);
    }
    else
    {
        hugRowNext = -1;
    }
}

// Builds up to the given number of rows from hugRowNext on. Row b holds, for bands b - 3 to b + 3,
// the share of each filter's cut in dB that is felt at the centre of b, measured with a 6 dB cut.
// Neighbours beyond the grid get 0.
void DynamicEQEngine::buildHugRows (int rows) noexcept
{
    if (hugRowNext < 0)
        return;

    const double a = gainToAmplitude (-6.0); // table entry 216
    const int end = std::min (hugRowNext + rows, gridBandCount);
    for (int b = hugRowNext; b < end; ++b)
    {
        const double w = 2.0 * kPi * centreHz (b, bandSpacingOct) / sampleRate;
        for (int k = -3; k <= 3; ++k)
        {
            double entry = 0.0;
            const int n = b + k;
            if (k == 0)
            {
                entry = 1.0;
            }
            else if (n >= 0 && n < gridBandCount)
            {
                const auto& f = bandFilters[n];
                const double norm = 1.0 + f.alpha / a;
                const double nb0 = (1.0 + f.alpha * a) / norm;
                // Numerator and denominator of a peaking filter share this middle coefficient, so
                // it is passed to polyPower for both.
                const double nb1 = -2.0 * f.cosW0 / norm;
                const double nb2 = (1.0 - f.alpha * a) / norm;
                const double na2 = (1.0 - f.alpha / a) / norm;
                const double num = std::max (1e-30, polyPower (nb0, nb1, nb2, w));
                const double den = std::max (1e-30, polyPower (1.0, nb1, na2, w));
                // Dividing by -6 turns the response into a fraction: -3 dB at this centre gives
                // 0.5.
                entry = 10.0 * std::log10 (num / den) / -6.0;
            }
            hugRows[b][k + 3] = entry;
        }
    }

    hugRowNext = end;
    if (hugRowNext >= gridBandCount)
    {
        hugRowNext = -1;
        hugRowsComplete = true;
    }
}

} // namespace duvodad
