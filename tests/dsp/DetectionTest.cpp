// Detection: decimators, band-pass cascades, envelopes and the detector filter
// as the engine runs them.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <complex>

using namespace enginetest;

namespace
{
constexpr double kFs = 48000.0;

// A transposed direct form II section, written out as the detector uses it.
struct Section
{
    double b0, b1, b2, a1, a2, s1 = 0.0, s2 = 0.0;
    double run (double x)
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

Section lowPass (double q)
{
    const double w = 2.0 * kPi * 0.11, cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    return { (1.0 - cw) / 2.0 / (1.0 + alpha), (1.0 - cw) / (1.0 + alpha), (1.0 - cw) / 2.0 / (1.0 + alpha),
             -2.0 * cw / (1.0 + alpha), (1.0 - alpha) / (1.0 + alpha) };
}

// Band-by-band detection of one channel, sample by sample, straight from the
// description: the engine's grouped, two-wide loops must give the same numbers.
struct ReferenceDetector
{
    Section decim[3][2];
    int phase[3] {};
    std::vector<Section> bandA, bandB;
    std::vector<double> env;
    const duvodad::DynamicEQEngine& e;
    bool peak;

    ReferenceDetector (const duvodad::DynamicEQEngine& engine, bool peakMode) : e (engine), peak (peakMode)
    {
        for (auto& d : decim)
        {
            d[0] = lowPass (1.0823922 / 2.0);
            d[1] = lowPass (2.61312592 / 2.0);
        }
        const auto& bank = e.detBanks[0];
        for (int b = 0; b < e.processBandCount; ++b)
        {
            const Section s { bank.b0[b], bank.b1[b], bank.b2[b], bank.a1[b], bank.a2[b] };
            bandA.push_back (s);
            bandB.push_back (s);
        }
        env.assign (static_cast<size_t> (e.processBandCount), 0.0);
    }

    void update (int b, double u)
    {
        const auto i = static_cast<size_t> (b);
        const double y = bandB[i].run (bandA[i].run (u));
        double& v = env[i];
        if (peak)
            v += (std::abs (y) - v) * (std::abs (y) > v ? e.peakAttackCoef[b] : e.envCoef[b]);
        else
            v += (y * y - v) * e.envCoef[b];
    }

    void feed (double v)
    {
        const int n = e.processBandCount;
        for (int b = e.tierLast2 + 1; b < n; ++b)
            update (b, v);
        const int first[3] = { e.tierLast4 + 1, e.tierLast8 + 1, 0 };
        const int last[3] = { e.tierLast2, e.tierLast4, e.tierLast8 };
        for (int stage = 0; stage < 3; ++stage)
        {
            v = decim[stage][1].run (decim[stage][0].run (v));
            phase[stage] ^= 1;
            if (phase[stage] != 0)
                return;
            for (int b = first[stage]; b <= last[stage]; ++b)
                update (b, v);
        }
    }
};

void expectDetectionMatchesReference (bool peak)
{
    auto e = makeEngine (kFs);
    Settings s;
    s.peak = peak;
    Signal audio (2, 4000);
    audio.addNoise (0, 0.5, 11u);
    audio.addNoise (1, 0.5, 12u);
    const Signal input = audio;
    processInBlocks (*e, s, audio, 37);

    ReferenceDetector ref (*e, peak);
    for (int i = 0; i < input.numSamples(); ++i)
        ref.feed (static_cast<double> (input.channel (0)[i]));

    for (int b = 0; b < e->processBandCount; ++b)
        EXPECT_EQ (e->detEnv[0][b], ref.env[static_cast<size_t> (b)]) << "band " << b;
}

// Steady envelope of band b for a sine at amplitude a (the last value after 0.5 s).
double envelopeFor (int band, double freqHz, double amplitude, bool peak)
{
    auto e = makeEngine (kFs);
    Settings s;
    s.peak = peak;
    Signal audio (1, 24000);
    audio.addSine (0, freqHz, amplitude, kFs);
    processInBlocks (*e, s, audio, 512);
    return e->detEnv[0][band];
}
} // namespace

TEST (Detection, GroupedBandLoopsEqualBandByBandDetection)
{
    expectDetectionMatchesReference (false);
}

TEST (Detection, PeakEnvelopesEqualBandByBandDetection)
{
    expectDetectionMatchesReference (true);
}

TEST (Detection, BandLevelsFollowTheBandPassResponse)
{
    // A sine at band 17's centre, seen by its own band and its neighbours: each
    // envelope holds the sine's power times the power response of the
    // decimators and the band-pass cascade in front of it.
    auto e = makeEngine (kFs);
    const double amplitude = 0.25, f = bandCentreHz (17);
    auto cascadeDb = [&] (int b)
    {
        const auto& bank = e->detBanks[0];
        const double w = 2.0 * kPi * f / e->bandRate[b];
        const std::complex<double> z = std::polar (1.0, -w);
        const auto h = (bank.b0[b] + bank.b1[b] * z + bank.b2[b] * z * z) / (1.0 + bank.a1[b] * z + bank.a2[b] * z * z);
        double db = 20.0 * std::log10 (std::norm (h)); // two identical sections

        // The decimators in front of the band's tier.
        const int stages = static_cast<int> (std::lround (std::log2 (kFs / e->bandRate[b])));
        for (int k = 0; k < stages; ++k)
            for (double q : { 1.0823922 / 2.0, 2.61312592 / 2.0 })
            {
                const Section lp = lowPass (q);
                const std::complex<double> zk = std::polar (1.0, -2.0 * kPi * f / (kFs / std::pow (2.0, k)));
                db += 10.0 * std::log10 (std::norm ((lp.b0 + lp.b1 * zk + lp.b2 * zk * zk) / (1.0 + lp.a1 * zk + lp.a2 * zk * zk)));
            }
        return db;
    };

    for (int band : { 14, 15, 16, 17, 18, 19, 20 })
    {
        const double level = 10.0 * std::log10 (envelopeFor (band, f, amplitude, false));
        EXPECT_NEAR (level, 10.0 * std::log10 (amplitude * amplitude / 2.0) + cascadeDb (band), 0.2) << band;
    }
    EXPECT_LT (cascadeDb (18), -8.0);
    EXPECT_LT (cascadeDb (19), -17.0);
}

TEST (Detection, PeakEnvelopeFollowsTheMagnitude)
{
    // Attack within 0.2 ms, release over five periods: between the peaks of a
    // 1 kHz sine the envelope droops by less than a decibel.
    const int band = 17;
    const double relativeDb = 20.0 * std::log10 (envelopeFor (band, bandCentreHz (band), 0.25, true) / 0.25);
    EXPECT_LE (relativeDb, 0.05);
    EXPECT_GE (relativeDb, -1.0);
}

TEST (Detection, LowBandsRunAtAnEighthOfTheRateAndTopBandsAtFullRate)
{
    auto e = makeEngine (kFs);
    ASSERT_EQ (e->tierLast8, 15);
    Settings s;
    Signal audio (1, 64);
    audio.addNoise (0, 0.5, 21u);
    int changesLow = 0, changesTop = 0;
    double low = e->detEnv[0][0], top = e->detEnv[0][29];
    for (int i = 0; i < 64; ++i)
    {
        Signal one (1, 1);
        one.channel (0)[0] = audio.channel (0)[i];
        processInBlocks (*e, s, one, 1);
        changesLow += e->detEnv[0][0] != low ? 1 : 0;
        changesTop += e->detEnv[0][29] != top ? 1 : 0;
        low = e->detEnv[0][0];
        top = e->detEnv[0][29];
    }
    EXPECT_EQ (changesLow, 8);
    EXPECT_EQ (changesTop, 64);
}

TEST (Detection, BiasBellRaisesTheBandLevelByItsGainAfterTheGlide)
{
    const int band = 17;
    const double f = bandCentreHz (band);
    auto e = makeEngine (kFs);
    Settings s;
    s.bellHz = f;
    s.bellQ = 1.0;
    Signal audio (1, 48000);
    audio.addSine (0, f, 0.1, kFs);

    // Primed at 0 dB, then switched to +12 dB: the value glides (8 ms) instead of jumping.
    Signal first (1, 24000), second (1, 24000);
    std::copy (audio.channel (0), audio.channel (0) + 24000, first.channel (0));
    std::copy (audio.channel (0) + 24000, audio.channel (0) + 48000, second.channel (0));
    processInBlocks (*e, s, first, 512);
    const double before = e->detEnv[0][band];

    s.bellDb = 12.0;
    Signal hop (1, 16);
    std::copy (second.channel (0), second.channel (0) + 16, hop.channel (0));
    processInBlocks (*e, s, hop, 16);
    EXPECT_GT (e->bellDb, 0.0);
    EXPECT_LT (e->bellDb, 1.0);

    Signal rest (1, 24000 - 16);
    std::copy (second.channel (0) + 16, second.channel (0) + 24000, rest.channel (0));
    processInBlocks (*e, s, rest, 512);
    EXPECT_EQ (e->bellDb, 12.0);
    EXPECT_NEAR (10.0 * std::log10 (e->detEnv[0][band] / before), 12.0, 0.3);
}
