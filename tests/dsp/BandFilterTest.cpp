// The dynamic band filters: smoothing, activation, coefficient updates, the
// return to unity, and the fast paths against the general per-sample update.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace enginetest;

namespace
{
constexpr double kFs = 48000.0;
constexpr int kBand = 17;


} // namespace

TEST (BandFilters, FastPathsGiveExactlyTheGeneralUpdate)
{
    struct Case
    {
        const char* name;
        int channels;
        double link;
        bool peak;
    };
    for (const Case c : { Case { "linked stereo", 2, 1.0, false }, Case { "unlinked stereo", 2, 0.0, false },
                          Case { "partly linked", 2, 0.6, true }, Case { "mono", 1, 1.0, false } })
    {
        auto run = [&] (bool generalOnly)
        {
            auto e = makeEngine (kFs);
            e->generalBandPathOnly = generalOnly;
            Settings s;
            s.thresholdDb = -42.0;
            s.link = c.link;
            s.peak = c.peak;
            s.attackMs = 2.0;
            s.releaseMs = 40.0;
            Signal audio (c.channels, 36000);
            for (int ch = 0; ch < c.channels; ++ch)
            {
                audio.addNoise (ch, 0.3, 100u + static_cast<uint32_t> (ch));
                audio.addSine (ch, 700.0 + 300.0 * ch, 0.3, kFs);
            }
            // Quieter stretches let the bands release and switch off.
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 12000; i < 24000; ++i)
                    audio.channel (ch)[i] *= 0.05f;
            processInBlocks (*e, s, audio, 100);
            return audio;
        };
        EXPECT_TRUE (identical (run (false), run (true))) << c.name;
    }
}

TEST (BandFilters, SingleBandCutLifecycle)
{
    HeldLevels h;
    constexpr int hops = 6000; // 2 s
    Signal audio (2, hops * duvodad::kHop);
    audio.addSine (0, bandCentreHz (kBand), 0.1, kFs);
    audio.addSine (1, bandCentreHz (kBand), 0.1, kFs);
    const Signal input = audio;
    const auto& f = h.e->bandFilters[kBand];

    // 6 dB over the threshold: the filter switches on and its gain glides to -6 dB,
    // with new coefficients only once it has moved by more than 0.01 dB.
    h.setExcess (kBand, 6.0);
    double last = 0.0;
    int hop = 0;
    for (; hop < 1500; ++hop)
    {
        h.runHop (audio, hop * duvodad::kHop);
        if (f.lastGainDb[0] != last)
        {
            EXPECT_GT (std::abs (f.lastGainDb[0] - last), 0.01);
        }
        last = f.lastGainDb[0];
    }
    EXPECT_TRUE (f.active[0] && f.active[1]);
    EXPECT_NEAR (h.e->appliedGainDb[0][kBand], -6.0, 1e-6);
    EXPECT_NEAR (f.lastGainDb[0], -6.0, 0.0101);

    // Linked channels share the coefficients.
    EXPECT_EQ (f.b0[1], f.b0[0]);
    EXPECT_EQ (f.a2[1], f.a2[0]);
    EXPECT_EQ (f.lastGainDb[1], f.lastGainDb[0]);

    // Level gone: the cut releases, the filter reaches exact unity and then switches off.
    h.setExcess (kBand, -300.0);
    for (; hop < hops; ++hop)
        h.runHop (audio, hop * duvodad::kHop);
    EXPECT_FALSE (f.active[0] || f.active[1]);
    EXPECT_EQ (f.lastGainDb[0], 0.0);
    EXPECT_EQ (f.b0[0], 1.0);
    EXPECT_EQ (f.b1[0], -2.0 * f.cosW0 / (1.0 + f.alpha));
    EXPECT_EQ (f.s1[0], 0.0);

    // From then on the audio passes bit for bit.
    const int from = (hops - 16) * duvodad::kHop;
    for (int i = from; i < hops * duvodad::kHop; ++i)
        ASSERT_EQ (audio.channel (0)[i], input.channel (0)[i]) << i;
}

TEST (BandFilters, FilterSwitchesOnOnceTheSmoothedCutPassesTheActivationLevel)
{
    HeldLevels h;
    h.settings.attackMs = 50.0;
    Signal audio (2, 1024);
    h.setExcess (kBand, 1.0);
    int firstActiveHop = -1;
    double cutAtSwitchOn = 0.0, cutBefore = 0.0;
    for (int hop = 0; hop < 64 && firstActiveHop < 0; ++hop)
    {
        cutBefore = h.e->grSmoothed[0][kBand];
        h.runHop (audio, hop * duvodad::kHop);
        if (h.e->bandFilters[kBand].active[0])
        {
            firstActiveHop = hop;
            cutAtSwitchOn = h.e->grSmoothed[0][kBand];
        }
    }
    ASSERT_GE (firstActiveHop, 1); // targets act from the hop after they are computed
    EXPECT_GT (cutAtSwitchOn, 0.01);
    EXPECT_LE (cutBefore, 0.0101);
}
