// K-weighted loudness measurement and the automatic make-up gain.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
constexpr double kFs = 48000.0;
constexpr int kBand = 17;
constexpr int kHopsPerSecond = 3000;

double makeupDb (const duvodad::DynamicEQEngine& e, int ch) { return 20.0 * std::log10 (e.makeupGain[ch]); }

// A sine at the band's centre cut by a held excess: the loudness drops by the cut.
struct Rig
{
    HeldLevels h;
    Signal audio;

    Rig (double excessDb, double seconds, double link = 1.0, double excess1Db = -1000.0)
        : audio (2, static_cast<int> (seconds * kHopsPerSecond) * duvodad::kHop)
    {
        audio.addSine (0, bandCentreHz (kBand), 0.1, kFs);
        audio.addSine (1, bandCentreHz (kBand), 0.1, kFs);
        h.settings.link = link;
        h.settings.autoGain = true;
        h.setExcess (kBand, excessDb, excess1Db < -999.0 ? excessDb : excess1Db);
    }

    void run (int firstHop, int lastHop) { h.runHops (audio, firstHop, lastHop); }
    int hops() const { return audio.numSamples() / duvodad::kHop; }
};
} // namespace

TEST (AutoGain, MakeupSettlesAtTheLoudnessLostToTheCut)
{
    Rig rig (6.0, 4.0);
    rig.run (0, rig.hops());
    EXPECT_NEAR (makeupDb (*rig.h.e, 0), 6.0, 0.05);
    EXPECT_NEAR (makeupDb (*rig.h.e, 1), 6.0, 0.05);

    // The output of the last 100 ms is back at the input level.
    const int n = rig.audio.numSamples(), from = n - 4800;
    EXPECT_NEAR (toDb (amplitudeAt (rig.audio.channel (0), from, n, bandCentreHz (kBand), kFs) / 0.1), 0.0, 0.06);
}

TEST (AutoGain, MakeupStopsAt24dB)
{
    Rig rig (40.0, 4.0); // a 38 dB cut
    rig.run (0, rig.hops());
    EXPECT_NEAR (rig.h.e->agGainDb[0], 24.0, 1e-3);
    EXPECT_LE (rig.h.e->agGainDb[0], 24.0);
    EXPECT_NEAR (makeupDb (*rig.h.e, 0), 24.0, 1e-3);
}

TEST (AutoGain, SwitchingCrossfadesOver25ms)
{
    Rig rig (6.0, 4.0);
    rig.h.settings.autoGain = false;
    rig.run (0, 6000); // 2 s: cut and loudness powers settled, no make-up
    EXPECT_NEAR (makeupDb (*rig.h.e, 0), 0.0, 1e-9);

    // On: the settled level is taken at once and faded in.
    rig.h.settings.autoGain = true;
    rig.run (6000, 6075); // 25 ms = 1200 samples
    EXPECT_NEAR (makeupDb (*rig.h.e, 0), 6.0 * (1.0 - std::exp (-1.0)), 0.05);
    rig.run (6075, 9000);
    EXPECT_NEAR (makeupDb (*rig.h.e, 0), 6.0, 0.05);

    // Off: from the gain being applied back to unity the same way.
    rig.h.settings.autoGain = false;
    rig.run (9000, 9075);
    EXPECT_NEAR (makeupDb (*rig.h.e, 0), 6.0 * std::exp (-1.0), 0.05);
    rig.run (9075, rig.hops());
    EXPECT_NEAR (makeupDb (*rig.h.e, 0), 0.0, 1e-6);
}

TEST (AutoGain, SilenceHoldsTheGainBackAndSignalGetsItBackWithoutRemeasuring)
{
    Rig rig (6.0, 4.0);
    rig.run (0, 9000);
    const double settled = rig.h.e->agGainDb[0];
    ASSERT_NEAR (settled, 6.0, 0.05);

    // 50 ms of silence: the make-up fades to 0 dB within about 10 ms.
    const int silenceStart = 9000 * duvodad::kHop;
    for (int ch = 0; ch < 2; ++ch)
        std::fill (rig.audio.channel (ch) + silenceStart, rig.audio.channel (ch) + silenceStart + 2400, 0.0f);
    rig.run (9000, 9150);
    EXPECT_NEAR (makeupDb (*rig.h.e, 0), 0.0, 0.05);
    EXPECT_NEAR (rig.h.e->agGainDb[0], settled, 0.01); // not re-measured while silent
    EXPECT_GT (rig.h.e->agSilentSamples, 0.04 * kFs);

    // Signal back: the held level returns within about 10 ms.
    rig.run (9150, 9300);
    EXPECT_NEAR (makeupDb (*rig.h.e, 0), settled, 0.05);
    EXPECT_EQ (rig.h.e->agSilentSamples, 0.0);
}

TEST (AutoGain, UnlinkedChannelsGetTheirOwnMakeup)
{
    Rig unlinked (6.0, 3.0, 0.0, -300.0); // only channel 0 is cut
    unlinked.run (0, unlinked.hops());
    EXPECT_NEAR (makeupDb (*unlinked.h.e, 0), 6.0, 0.05);
    EXPECT_NEAR (makeupDb (*unlinked.h.e, 1), 0.0, 0.01);

    // Fully linked: both channels get the gain of the summed powers. (Mid/side
    // weights 1 and 0 make only channel 0 cut while the link stays at 100 %.)
    Rig linked (6.0, 3.0, 1.0);
    linked.h.e->msActive = true;
    linked.h.e->msWeight[0] = 1.0;
    linked.h.e->msWeight[1] = 0.0;
    linked.run (0, linked.hops());
    const double expected = 10.0 * std::log10 (2.0 / (1.0 + std::pow (10.0, -0.6)));
    EXPECT_NEAR (makeupDb (*linked.h.e, 0), expected, 0.05);
    EXPECT_NEAR (makeupDb (*linked.h.e, 1), expected, 0.05);
}

TEST (AutoGain, DeltaOutputCarriesNoMakeup)
{
    auto removed = [] (bool autoGain)
    {
        Rig rig (6.0, 1.0);
        rig.h.settings.delta = true;
        rig.h.settings.autoGain = autoGain;
        rig.run (0, rig.hops());
        return rig.audio;
    };
    const Signal with = removed (true), without = removed (false);
    EXPECT_EQ (with.channels, without.channels);
}
