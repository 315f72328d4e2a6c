// Block processing as a whole: chunking, cleaning, gating, side-chain sources,
// the resonance cut itself and real-time safety.
#include "EngineTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace enginetest;

namespace
{
// Sample counts below read as times at this rate: 4800 is 0.1 s, 9600 is 0.2 s, 24000 is 0.5 s.
constexpr double kFs = 48000.0;
constexpr int kResonanceBand = 17; // 1016 Hz

// A resonance 6 dB above a -30 dB threshold on top of quiet broadband noise.
Signal resonantSignal (int numChannels, int numSamples)
{
    Signal s (numChannels, numSamples);
    // A sine of amplitude A has power A * A / 2, hence the factor 2. The power of -24 dB is
    // 0.00398, so A = sqrt (0.00796) = 0.089.
    const double amplitude = std::sqrt (2.0 * std::pow (10.0, (-30.0 + 6.0) / 10.0));
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // The factor 0.7 is -3.1 dB, which leaves the second channel about 2.9 dB above the
        // threshold instead of 6 dB, so the two channels ask for different cuts.
        s.addSine (ch, bandCentreHz (kResonanceBand), amplitude * (ch == 0 ? 1.0 : 0.7), kFs);
        // Seeds depend on the channel alone, so repeated calls return the same samples. Tests that
        // compare two runs bit for bit rely on this.
        s.addNoise (ch, 0.003, 0x1234u + static_cast<uint32_t> (ch));
    }
    return s;
}

// Leaves link and depth at 1, so unless a test changes them both channels share one cut, equal to
// the full excess.
Settings cuttingSettings()
{
    Settings s;
    s.thresholdDb = -30.0;
    return s;
}

} // namespace

TEST (EngineProcess, ResonanceIsCutByItsExcessWhileOtherBandsAreLeftAlone)
{
    auto e = makeEngine (kFs);
    const int n = static_cast<int> (kFs); // 1 s
    Signal in (1, n);
    const double resonanceAmp = std::sqrt (2.0 * std::pow (10.0, (-30.0 + 6.0) / 10.0));
    in.addSine (0, bandCentreHz (kResonanceBand), resonanceAmp, kFs);
    // Power of -50 dB lies 20 dB under the threshold, so band 26 must ask for no cut.
    const double quietAmp = std::sqrt (2.0 * std::pow (10.0, -50.0 / 10.0));
    in.addSine (0, bandCentreHz (kResonanceBand + 9), quietAmp, kFs); // three octaves up, far below threshold
    Signal out = in;

    processInBlocks (*e, cuttingSettings(), out, 512);

    // Measure over the last 0.5 s, a whole number of periods of neither tone is
    // needed with this many cycles.
    const int from = n / 2, to = n;
    // The first half second is left out so the cut has settled. Dividing by the input measured
    // over the same samples cancels most of the error from the partial periods.
    const double cutAtResonance = toDb (amplitudeAt (out.channel (0), from, to, bandCentreHz (kResonanceBand), kFs)
                                        / amplitudeAt (in.channel (0), from, to, bandCentreHz (kResonanceBand), kFs));
    const double changeElsewhere = toDb (amplitudeAt (out.channel (0), from, to, bandCentreHz (kResonanceBand + 9), kFs)
                                         / amplitudeAt (in.channel (0), from, to, bandCentreHz (kResonanceBand + 9), kFs));
    // The tone sits at -24 dB against a threshold of -30 dB, and depth 1 cuts the whole excess: 6
    // dB.
    EXPECT_NEAR (cutAtResonance, -6.0, 0.15);
    EXPECT_NEAR (changeElsewhere, 0.0, 0.02);

    // Only the resonant band and its closest neighbours carry any target.
    for (int b = 0; b < e->processBandCount; ++b)
        if (std::abs (b - kResonanceBand) > 1)
        {
            // Compared with exactly zero, not a tolerance: a band under the threshold gets no
            // target at all.
            EXPECT_EQ (e->grTarget[0][b], 0.0) << "band " << b;
        }
    EXPECT_TRUE (e->bandFilters[kResonanceBand].active[0]);
    EXPECT_FALSE (e->bandFilters[kResonanceBand + 9].active[0]);
}

TEST (EngineProcess, OutputDoesNotDependOnTheHostBlockSize)
{
    const int n = 24000;
    Settings s = cuttingSettings();
    s.link = 0.3; // channels computed separately
    // Faster than the default 10 ms, so the gains change quickly and a timing difference between
    // block sizes would show.
    s.attackMs = 1.0;

    auto run = [&] (int blockSize)
    {
        auto e = makeEngine (kFs);
        // Starts 6 dB above the threshold; the factor 0.25 below is -12 dB and takes it 6 dB
        // under.
        Signal audio = resonantSignal (2, n);
        // A level step halfway through makes the cuts move and release.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = n / 2; i < n; ++i)
                audio.channel (ch)[i] *= 0.25f;
        processInBlocks (*e, s, audio, blockSize);
        return audio;
    };

    // Each run builds its own engine, so no filter or envelope state carries over. The settings
    // are applied again before every block, so with blocks of 1 they are set 24000 times and
    // repeating the same values must change nothing.
    const Signal reference = run (16);
    // None of these sizes is a multiple of 16, so block ends fall at shifting places relative to
    // the reference run's.
    for (int blockSize : { 1, 7, 37, 100, 513 })
        EXPECT_TRUE (identical (run (blockSize), reference)) << "block size " << blockSize;
}

TEST (EngineProcess, DepthZeroLeavesTheVeryFirstBlockUnchanged)
{
    // Preparation's warm-up runs at depth 1; none of it may reach the first block.
    auto e = makeEngine (kFs);
    Settings s;
    // Loud noise against a low threshold gives the detector plenty to act on, so only the depth of
    // 0 can keep the output equal to the input.
    s.thresholdDb = -48.0;
    s.depth = 0.0;
    Signal in (2, 4096);
    in.addNoise (0, 0.9, 1u);
    in.addNoise (1, 0.9, 2u);
    Signal out = in;
    // One block holds the whole signal. A depth that glided down from 1 instead of starting at 0
    // would alter its first samples.
    processInBlocks (*e, s, out, 4096);
    EXPECT_TRUE (identical (out, in));
}

TEST (EngineProcess, DeltaWithoutAnyCutIsSilent)
{
    auto e = makeEngine (kFs);
    Settings s; // threshold 0 dB: nothing in this signal reaches it
    s.delta = true;
    Signal audio (2, 8192);
    audio.addNoise (0, 0.05, 3u);
    // Power 0.1 * 0.1 / 2 = 0.005, or -23 dB, well under the 0 dB threshold.
    audio.addSine (1, 440.0, 0.1, kFs);
    processInBlocks (*e, s, audio, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.numSamples(); ++i)
            ASSERT_EQ (audio.channel (ch)[i], 0.0f);
}

TEST (EngineProcess, DeltaOutputIsWhatTheCutRemoved)
{
    const int n = 24000;
    Signal processed = resonantSignal (2, n);
    Signal removed = processed;
    // Processing overwrites its signal in place, so the dry copy has to be taken before either
    // run.
    const Signal dry = processed;
    {
        auto e = makeEngine (kFs);
        processInBlocks (*e, cuttingSettings(), processed, 512);
    }
    {
        auto e = makeEngine (kFs);
        Settings s = cuttingSettings();
        s.delta = true;
        processInBlocks (*e, s, removed, 512);
    }
    // No tolerance: delta must equal the float difference of input and normal output, sample by
    // sample. That works because both runs start from fresh engines and differ in the delta switch
    // alone.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (removed.channel (ch)[i], dry.channel (ch)[i] - processed.channel (ch)[i]);
}

TEST (EngineProcess, NonFiniteInputActsAsZeroAndIsCounted)
{
    // A NaN and an infinity give exactly the output of zeros in their place.
    Signal withZeros = resonantSignal (2, 4800);
    // Both signals get the zeros first, so after the faults are planted they differ in just these
    // two samples.
    withZeros.channel (0)[1000] = 0.0f;
    withZeros.channel (1)[1001] = 0.0f;
    Signal withFaults = withZeros;
    withFaults.channel (0)[1000] = std::numeric_limits<float>::quiet_NaN();
    withFaults.channel (1)[1001] = std::numeric_limits<float>::infinity();

    auto faulty = makeEngine (kFs);
    auto clean = makeEngine (kFs);
    processInBlocks (*faulty, cuttingSettings(), withFaults, 256);
    processInBlocks (*clean, cuttingSettings(), withZeros, 256);

    // The bitwise comparison also shows that no NaN reached the output, since the reference holds
    // none.
    EXPECT_TRUE (identical (withFaults, withZeros));
    // Samples 1000 and 1001 both fall in the fourth block of 256, at offsets 232 and 233. Events
    // count chunks, not samples, so two faults give one. Subtracting the other engine's count
    // removes anything counted before or apart from the faults.
    EXPECT_EQ (faulty->nanEvents.load() - clean->nanEvents.load(), 1); // both in one chunk
}

TEST (EngineProcess, NonFiniteDetectorStateIsClearedAndCounted)
{
    auto e = makeEngine (kFs);
    Settings s = cuttingSettings();
    Signal audio = resonantSignal (2, 4800);
    processInBlocks (*e, s, audio, 512);
    // Planted directly in the state, because a NaN in the audio acts as zero and would not get
    // here.
    e->detEnv[1][3] = std::numeric_limits<double>::quiet_NaN();
    const int before = e->nanEvents.load();

    Signal more = resonantSignal (2, 512);
    processInBlocks (*e, s, more, 512);
    // The block spans many detector steps, yet the count rises by one: the value is cleared when
    // found, not reported again at every step.
    EXPECT_EQ (e->nanEvents.load() - before, 1);
    for (int ch = 0; ch < 2; ++ch)
        for (int b = 0; b < e->processBandCount; ++b)
            EXPECT_TRUE (std::isfinite (e->detEnv[ch][b]));
    // The fault was in the second channel. With link at 1 the channels share a cut, so the first
    // channel's output would show it if it had spread.
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE (std::isfinite (more.channel (0)[i]));
}

TEST (EngineProcess, EmptyBlocksChangeNothing)
{
    // These blocks go straight to process, since processInBlocks makes no call at all for a signal
    // without samples.
    auto e = makeEngine (kFs);
    const int phase = e->hopPhase;
    juce::AudioBuffer<float> noChannels (0, 64);
    e->process (noChannels, nullptr);
    juce::AudioBuffer<float> noSamples (2, 0);
    e->process (noSamples, nullptr);
    EXPECT_EQ (e->hopPhase, phase);
}

TEST (EngineProcess, ChannelsBeyondTheSecondPassUntouched)
{
    auto e = makeEngine (kFs);
    Signal audio = resonantSignal (3, 9600);
    // At 0.5 this tone has a power of -9 dB, 21 dB above the threshold, so any processing of the
    // third channel would be obvious.
    audio.addSine (2, 1016.0, 0.5, kFs);
    const Signal original = audio;
    processInBlocks (*e, cuttingSettings(), audio, 480);
    EXPECT_EQ (audio.channels[2], original.channels[2]);
    // Shows that the engine was cutting, so the untouched third channel is not just the result of
    // an inactive engine.
    EXPECT_NE (audio.channels[0], original.channels[0]);
}

TEST (EngineProcess, SilenceStopsDetectionThenTheEngineIdlesUntilSignalReturns)
{
    auto e = makeEngine (kFs);
    Settings s = cuttingSettings();
    Signal loud = resonantSignal (2, 9600);
    processInBlocks (*e, s, loud, 512);
    // An active band is the precondition for the release checks further down.
    ASSERT_TRUE (e->bandFilters[kResonanceBand].active[0]);

    // 0.25 s of silence: detection stops, envelopes freeze.
    Signal silence (2, 12000 + 512);
    // 12000 samples are the 0.25 s; the extra 512 carry the run past that limit.
    processInBlocks (*e, s, silence, 512);
    EXPECT_TRUE (e->detectorSilent);
    const double frozen = e->detEnv[0][kResonanceBand];
    Signal more (2, 512);
    processInBlocks (*e, s, more, 512);
    // Exact equality: a frozen envelope is not updated, whereas one still decaying would have
    // moved over 512 samples.
    EXPECT_EQ (e->detEnv[0][kResonanceBand], frozen);

    // The bands release, switch off, and the engine idles.
    Signal longSilence (2, 48000);
    // One second is ten times the 100 ms release, enough for the cuts to fade and the filters to
    // switch off.
    processInBlocks (*e, s, longSilence, 512);
    EXPECT_TRUE (e->engineIdle);
    for (int b = 0; b < e->processBandCount; ++b)
        EXPECT_FALSE (e->bandFilters[b].active[0] || e->bandFilters[b].active[1]);

    // One louder sample restarts detection in the next chunk.
    Signal click (2, 32);
    click.channel (0)[3] = 0.5f;
    processInBlocks (*e, s, click, 32);
    EXPECT_FALSE (e->engineIdle);
    EXPECT_FALSE (e->detectorSilent);
}

TEST (EngineProcess, MonoBufferLeavesTheSecondDetectorChannelAlone)
{
    auto e = makeEngine (kFs);
    // A marker value: 0.125 is exact in binary, so any update of this envelope would break the
    // equality below.
    e->detEnv[1][kResonanceBand] = 0.125;
    Signal audio = resonantSignal (1, 9600);
    processInBlocks (*e, cuttingSettings(), audio, 512);
    // As a power, 1e-4 is -40 dB. The tone reaches about 0.004, so this shows that the first
    // channel was detecting.
    EXPECT_GT (e->detEnv[0][kResonanceBand], 1e-4);
    EXPECT_EQ (e->detEnv[1][kResonanceBand], 0.125);
}

//==============================================================================
// Side-chain sources

namespace
{
struct SidechainRun
{
    std::unique_ptr<duvodad::DynamicEQEngine> engine = makeEngine (kFs);
    // Link 0 keeps each channel's cut tied to its own detector channel, so the tests can tell
    // which key channel caused it.
    Settings settings = [] { Settings s = cuttingSettings(); s.extSc = true; s.link = 0.0; return s; }();
};
} // namespace

TEST (EngineSidechain, StereoSidechainDrivesEachDetectorChannel)
{
    SidechainRun run;
    Signal audio (2, 9600);
    // Far quieter than the threshold, so a cut can come from the key alone.
    audio.addNoise (0, 0.01, 5u);
    audio.addNoise (1, 0.01, 6u);
    Signal key = resonantSignal (2, 9600);
    key.channels[1].assign (9600, 0.0f); // right key silent
    processInBlocks (*run.engine, run.settings, audio, 512, &key);

    EXPECT_TRUE (run.engine->extScInUse.load());
    // The key is 6 dB over the threshold; 3 dB leaves a wide margin for settling and noise.
    EXPECT_GT (run.engine->grTarget[0][kResonanceBand], 3.0);
    EXPECT_EQ (run.engine->grTarget[1][kResonanceBand], 0.0);
}

TEST (EngineSidechain, MonoSidechainDrivesBothDetectorChannels)
{
    SidechainRun run;
    // Silent audio: whatever the detector finds must come from the key.
    Signal audio (2, 9600);
    Signal key = resonantSignal (1, 9600);
    processInBlocks (*run.engine, run.settings, audio, 512, &key);
    EXPECT_GT (run.engine->grTarget[0][kResonanceBand], 3.0);
    // Both detector channels receive the same samples and are computed alike, so equality is
    // exact.
    EXPECT_EQ (run.engine->grTarget[1][kResonanceBand], run.engine->grTarget[0][kResonanceBand]);
    EXPECT_EQ (run.engine->detEnv[1][kResonanceBand], run.engine->detEnv[0][kResonanceBand]);
}

TEST (EngineSidechain, MissingSidechainFeedsSilenceReleasesAndThenPassesAudio)
{
    SidechainRun run;
    Settings internal = run.settings;
    internal.extSc = false;
    Signal warm = resonantSignal (2, 9600);
    // Builds up a cut from the audio itself on the same engine, so there is something to release
    // once the side-chain is requested.
    processInBlocks (*run.engine, internal, warm, 512);
    ASSERT_TRUE (run.engine->bandFilters[kResonanceBand].active[0]);

    // Requested but absent: the resonance in the audio no longer starts a cut...
    Signal audio = resonantSignal (2, 48000);
    processInBlocks (*run.engine, run.settings, audio, 512);
    EXPECT_FALSE (run.engine->extScInUse.load());
    EXPECT_EQ (run.engine->grTarget[0][kResonanceBand], 0.0);
    EXPECT_TRUE (run.engine->engineIdle);

    // ...and once idle the audio passes unchanged.
    Signal more = resonantSignal (2, 4800);
    const Signal original = more;
    // This audio still carries the resonance above the threshold. Bit-identical output therefore
    // needs both a detector that ignores it and filters that are off.
    processInBlocks (*run.engine, run.settings, more, 512);
    EXPECT_TRUE (identical (more, original));
}

TEST (EngineSidechain, ShortSidechainCountsAsMissing)
{
    SidechainRun run;
    Signal audio = resonantSignal (2, 512);
    Signal key (2, 256);
    std::vector<float*> a { audio.channel (0), audio.channel (1) }, k { key.channel (0), key.channel (1) };
    // Built by hand because processInBlocks gives both buffers the same length. The buffers only
    // refer to the samples, so the signals must outlive them.
    juce::AudioBuffer<float> main (a.data(), 2, 512), side (k.data(), 2, 256);
    run.settings.applyTo (*run.engine);
    run.engine->process (main, &side);
    EXPECT_FALSE (run.engine->extScInUse.load());
}

TEST (EngineSidechain, NonFiniteSidechainChunkFeedsZerosAndLeavesItUntouched)
{
    SidechainRun run;
    Signal audio (2, 1024);
    Signal key = resonantSignal (2, 1024);
    key.channel (1)[100] = std::numeric_limits<float>::quiet_NaN();
    const Signal keyCopy = key;
    processInBlocks (*run.engine, run.settings, audio, 1024, &key);
    // The side-chain buffer points straight at the key's samples, so cleaning them in place would
    // show here. A NaN is unequal even to itself, hence isnan for this channel.
    EXPECT_TRUE (std::isnan (key.channel (1)[100]));
    EXPECT_EQ (key.channels[0], keyCopy.channels[0]);
    // The audio is silent, so a count of 0 at the end means key samples after the faulty chunk
    // reached the detector.
    EXPECT_EQ (run.engine->silentSamples, 0);
}

//==============================================================================
TEST (EngineProcess, ProcessAllocatesNothing)
{
    auto e = makeEngine (kFs);
    juce::AudioBuffer<float> audio (2, 1024), key (1, 1024);
    Noise noise;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            audio.setSample (ch, i, 0.5f * noise.next());
    for (int i = 0; i < 1024; ++i)
        key.setSample (0, i, 0.5f * noise.next());

    Settings s;
    s.thresholdDb = -40.0;
    s.autoGain = true;
    s.link = 0.5;
    // Includes the publishing for the display in what is counted.
    e->analyserOn = true;

    // Counting starts here, so everything that needs memory has to be built above this line.
    allocationcounter::Scope scope;
    for (int block = 0; block < 40; ++block)
    {
        // The periods 3, 5, 7 and 2 mix the switches: block 0 has all three on, block 15
        // side-chain and delta, block 21 side-chain and peak. The high-pass frequency changes on
        // every block.
        s.extSc = block % 3 == 0;
        s.delta = block % 5 == 0;
        s.peak = block % 7 == 0;
        s.hpfHz = block % 2 == 0 ? 40.0 : 20.0;
        // Same order as in processInBlocks, which cannot be used here because its pointer vectors
        // allocate.
        runProcessorDuties (*e);
        s.applyTo (*e);
        e->process (audio, &key);
    }
    EXPECT_EQ (scope.count(), 0u);
}
