#pragma once

#include "Biquad.h"
#include "SidechainEQ.h"
#include "Simd2.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace duvodad
{

struct SteadyLane;
struct GlideBatch;

constexpr int kMaxBands = 128;  // capacity of every per-band array
constexpr int kHop = 16;        // samples per control period (one hop)
constexpr int kRingSize = 16384; // samples per channel in each display ring

// Peaking-filter amplitudes 10^(dB/40) from -60 dB to +8 dB in 0.25 dB steps.
constexpr int kGainTableSize = 273;
extern const double (&gGainToA)[kGainTableSize];

// Amplitude A of the RBJ peaking filter for a gain in dB, from the table with
// linear interpolation; exactly 1 at 0 dB, clamped to [-60, +8] dB. Inline:
// the steady bands look it up for every coefficient recomputation.
inline double gainToAmplitude (double gainDb) noexcept
{
    if (gainDb == 0.0)
        return 1.0;

    double x = (std::min (gainDb, 8.0) + 60.0) * 4.0;
    if (gainDb < -60.0)
        x = 0.0;

    const int k = std::clamp (static_cast<int> (x), 0, kGainTableSize - 2);
    return gGainToA[k] + (gGainToA[k + 1] - gGainToA[k]) * (x - k);
}

// 2:1 decimator: a fourth-order Butterworth low-pass in two sections.
struct HalfbandDecimator
{
    BiquadStage section1, section2;
    int32_t phase = 0;

    void clear() noexcept
    {
        section1.clearState();
        section2.clearState();
        phase = 0;
    }
};

// One detector channel's band-pass bank, laid out so that two adjacent bands
// can be processed together.
struct DetectorBankSoA
{
    int32_t bandCount = 0;
    alignas (16) double b0[kMaxBands] {};
    alignas (16) double b1[kMaxBands] {};
    alignas (16) double b2[kMaxBands] {};
    alignas (16) double a1[kMaxBands] {};
    alignas (16) double a2[kMaxBands] {};
    alignas (16) double s1a[kMaxBands] {};
    alignas (16) double s2a[kMaxBands] {};
    alignas (16) double s1b[kMaxBands] {};
    alignas (16) double s2b[kMaxBands] {};

    void clearStates() noexcept;
};

// The audio peaking filter of one band, both channels side by side.
struct BandFilter
{
    double cosW0 = 1.0, alpha = 0.0;
    alignas (16) double b0[2] { 1.0, 1.0 };
    alignas (16) double b1[2] {};
    alignas (16) double b2[2] {};
    alignas (16) double a1[2] {};
    alignas (16) double a2[2] {};
    alignas (16) double s1[2] {};
    alignas (16) double s2[2] {};
    double lastGainDb[2] {};
    bool active[2] { false, false };

    void setUnity (int ch) noexcept;
    void setGain (int ch, double gainDb) noexcept;
    void makeInactive() noexcept; // both channels: unity, zero states, inactive
};

// K-weighting pre-filter of one channel: high shelf, then high-pass.
struct KWeightingFilter
{
    BiquadStage shelf, highPass;

    inline double process (double x) noexcept { return highPass.process (shelf.process (x)); }
    void clearState() noexcept
    {
        shelf.clearState();
        highPass.clearState();
    }
};

// The display's own analysis filter bank for one channel (message thread only).
struct AnalysisBank
{
    struct Section
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;
    };
    Section section1[kMaxBands];
    Section section2[kMaxBands];
};

class DynamicEQEngine
{
public:
    DynamicEQEngine();

    // Preparation for a sample rate: grid, decimators, detector and loudness
    // filters, smoothing coefficients, grid publication, reset and warm-up.
    void prepare (double fs);

    void setParameters (double thresholdDb, double attackMsIn, double releaseMsIn,
                        double hpfHzIn, int hpfStagesIn, double lpfHzIn, int lpfStagesIn,
                        bool autoGainOnIn, bool peakDetectIn, bool deltaOnIn,
                        double stereoLinkIn, double depthIn, bool extScOnIn,
                        double tiltDbPerOctIn, double bellHzIn, double bellDbIn, double bellQIn,
                        double autoGainTimeScaleIn, bool ignoredFlag) noexcept;

    void reset() noexcept;

    void process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sidechain) noexcept;

    // Band grid
    void deriveGrid (bool regrid, bool snap) noexcept;
    void buildHugRows (int rows) noexcept;
    void compensateOverlap (double* targets) noexcept;

    // Display publication (called by the display on its own thread)
    void publishAnalyzer (bool stereo, bool peak) noexcept;
    void publishScAnalyzer (bool stereo, bool peak) noexcept;

    // The auto-gain measurement restart done by the processor at play start.
    void restartAutoGainMeasurement() noexcept;

    //==========================================================================
    // Grid and rate state
    double sampleRate = 48000.0;
    double bandSpacingOct = 1.0 / 3.0;
    int32_t processBandCount = 0;
    int32_t tierLast8 = -1, tierLast4 = -1, tierLast2 = -1;
    double bandRate[kMaxBands] {};
    double peakAttackCoef[kMaxBands] {};

    // Decimators, one chain of three per detector channel
    HalfbandDecimator decimators[2][3];

    // Threshold and timing
    bool stereoInput = false;
    double thresholdSmoothed = 0.0, thresholdTarget = 0.0;
    bool thresholdPrimed = false;
    double hopSmoothCoef = 0.0;
    double releaseCoefBand[kMaxBands] {};
    double lastReleaseMs = -1.0;
    double attackMs = 10.0, releaseMs = 100.0;
    bool peakDetect = false;
    double analyserAttackCoef = 0.05;
    bool autoGainOn = false, deltaOn = false, extScOn = false;
    double stereoLink = 1.0, tiltDbPerOct = 0.0, autoGainTimeScale = 1.0, depth = 1.0, depthSmoothed = 1.0;
    double releaseCoefBand16[kMaxBands] {};
    double autoGainRiseSec = 0.35, autoGainFallSec = 0.6;
    // Depth is taken at once on the first intake after a reset, like the
    // threshold, so that preparation's warm-up leaves nothing audible.
    bool depthPrimed = false;

    // Auto-gain state and loudness filters
    KWeightingFilter kwIn[2], kwOut[2];
    double inPower[2] {}, outPower[2] {};
    double agGainDb[2] {}, agFrozenDb[2] {};
    double agFade = 0.0;
    double agHoldDb[2] {};
    bool agJustSwitched = false;
    double agSilentSamples = 0.0;
    double makeupPrev[2] { 1.0, 1.0 }, makeupGain[2] { 1.0, 1.0 };
    std::atomic<int32_t> nanEvents { 0 };

    // Detector filter
    double hpfHz = 20.0;
    int32_t hpfStages = 4;
    double bellHz = 632.0, bellDb = 0.0, bellQ = 1.0;
    double lpfHz = 20000.0;
    int32_t lpfStages = 4;
    double hpfHzTarget = 20.0, lpfHzTarget = 20000.0, bellHzTarget = 632.0, bellDbTarget = 0.0, bellQTarget = 1.0;
    bool scPrimed = false;
    SidechainEQ scEq[2];

    // Per-band derived coefficients
    double envCoef[kMaxBands] {};
    double tiltOct[kMaxBands] {};
    double bandWeight[kMaxBands] {};
    double gainSmoothCoef[kMaxBands] {};

    // Gain targets (dB of cut, >= 0) and applied gains (dB, <= 0)
    alignas (16) double grTarget[2][kMaxBands] {};
    alignas (16) double appliedGainDb[2][kMaxBands] {};

    // Grid management
    double requestedSpacingOct = 1.0 / 3.0;
    int32_t gridBandCount = 0;
    int32_t hugRowNext = -1;
    int32_t hopPhase = 0;
    bool gridChanged = false;
    // Published band-grid snapshot, guarded by gridSeq (odd while written).
    std::atomic<int32_t> gridSeq { 0 };
    std::atomic<int32_t> pubBandCount { 0 };
    std::atomic<double> pubSpacingOct { 1.0 / 3.0 };
    std::atomic<double> pubFs { 48000.0 };
    std::atomic<float> pubCosW0[kMaxBands] {};
    std::atomic<float> pubAlpha[kMaxBands] {};
    double lastGridSpacingOct = 1.0 / 3.0;
    bool overlapCompOn = false;
    bool hugRowsComplete = false;
    double hugRows[kMaxBands][7] {}; // neighbour offsets -3..+3, entry 3 is the band itself

    // Per-sample retention factors
    double attackCoef = 0.0, releaseCoef = 0.0;

    // Link and mode flags
    bool linked = true;
    bool msActive = false;
    double msWeight[2] { 1.0, 1.0 };
    bool anyBandActive = false;
    std::atomic<bool> analyserOn { false };
    // The reduction hold meters alone, without the rest of the analyser's
    // publication (the offline renderer's report reads just these).
    std::atomic<bool> reductionMetersOn { false };

    // Detector banks, one per detector channel
    DetectorBankSoA detBanks[2];

    // Audio peaking filters
    BandFilter bandFilters[kMaxBands];

    // Silence gating
    int32_t silentSamples = 0;
    bool detectorSilent = false;
    bool engineIdle = false;

    // Envelopes
    alignas (16) double detEnv[2][kMaxBands] {};
    alignas (16) double grSmoothed[2][kMaxBands] {};

    // Publication for the display
    std::atomic<bool> extScInUse { false };
    std::atomic<bool> pubStereo { false };
    std::atomic<bool> pubPeakMode { false };
    std::atomic<float> detLevelHoldDb[kMaxBands] {};
    std::atomic<float> grHoldDb[kMaxBands] {};
    std::atomic<float> inputRing[2][kRingSize] {};
    std::atomic<uint64_t> inputRingWrite { 0 };
    std::atomic<uint64_t> inputRingConsumed { 0 };
    std::atomic<float> scRing[2][kRingSize] {};
    std::atomic<uint64_t> scRingWrite { 0 };
    std::atomic<uint64_t> scRingConsumed { 0 };
    std::atomic<bool> scRingActive { false };
    std::atomic<bool> scRingStereo { false };
    std::atomic<int32_t> analysisGeneration { 1 };
    std::atomic<double> pubSampleRate { 48000.0 };
    std::atomic<int32_t> analysisBandCount { kMaxBands };
    double analysisEnv[2][kMaxBands] {};
    double analysisNorm[kMaxBands] {};
    double scAnalysisEnv[2][kMaxBands] {};
    std::atomic<float> analyzerPeakDb[kMaxBands] {};
    std::atomic<float> scAnalyzerPeakDb[kMaxBands] {};

    // The display's analysis state: only the display's analysis step touches it.
    int32_t analysisGenerationSeen = 0;
    double analysisSpacingApplied = -1.0;
    std::atomic<uint64_t> inputRingRead { 0 };
    std::atomic<uint64_t> scRingRead { 0 };
    AnalysisBank analysisBanks[4]; // input left, input right, side-chain left, side-chain right
    double analysisRelease[kMaxBands] {};

    // Diagnostics: run every band through the general per-sample update instead
    // of the fast paths for quiet and steady bands. The output is identical;
    // tests use it to prove that.
    bool generalBandPathOnly = false;

    // The widest vector code the processor runs, chosen at preparation. Every
    // path gives the same output bits; tests clear allowAvx2 before preparing
    // to compare them.
    enum class VectorPath
    {
        twoWide,
        avx2
    };
    VectorPath vectorPath = VectorPath::twoWide;
    bool allowAvx2 = true;

private:
    // The buffers of one block as process sees them.
    struct BlockIo
    {
        float* audio[2] { nullptr, nullptr };      // channels 0 and 1; 1 is null for mono
        const float* det[2] { nullptr, nullptr };  // detector sources; 1 is null for mono
        int sidechainChannels = 0;
        bool usingExtSc = false;
        bool extScMissing = false;
        bool analyser = false;                     // analyserOn as read at the block start
        bool reductionMeters = false;              // reductionMetersOn as read at the block start
    };

    // Input loudness of one chunk, kept until the output side of the chunk.
    struct ChunkLoudness
    {
        double sumIn[2] { 0.0, 0.0 };
        double peakIn = 0.0;
        bool inputRests = false; // silent input into resting filters: nothing to measure or keep
    };

    // exp(-n / (T fs)) for the chunk lengths n = 1..kHop, rebuilt when a time changes.
    struct ChunkFactors
    {
        double fs = 0.0, timeScale = -1.0, riseSec = -1.0, fallSec = -1.0;
        double depthGlide[kHop + 1] {};
        double agFade[kHop + 1] {};
        double agHold[kHop + 1] {};    // 1 - exp(...), the moving fraction
        double agPower[kHop + 1] {};
        double agOffDecay[kHop + 1] {};
        double agRise[kHop + 1] {};
        double agFall[kHop + 1] {};
    };

    void prepareDecimators() noexcept;
    void prepareLoudnessFilters() noexcept;
    void publishGridSnapshot() noexcept;
    void updateReleaseCoefficients() noexcept;
    void resetPublishedMeters() noexcept;
    void runWarmUp() noexcept;

    // Block processing (EngineProcess.cpp)
    BlockIo setUpBlock (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sidechain) noexcept;
    void refreshChunkFactors() noexcept;
    void cleanChunkInput (const BlockIo& io, int pos, int len) noexcept;
    bool sidechainChunkIsBad (const BlockIo& io, int pos, int len) const noexcept;
    void glideDepth (int len) noexcept;
    bool updateSilenceGate (const BlockIo& io, int pos, int len, bool scBad) noexcept;

    // Detection (Detection.cpp)
    struct TierSamples;
    void detectChunk (const BlockIo& io, int pos, int len, bool zeroFeed) noexcept;
    void shapeDetectorInput (int channel, const float* source, int len, bool zeroFeed, double* out) noexcept;
    void decimateChannel (int channel, TierSamples& tiers, int len) noexcept;
    void decimatePair (TierSamples (&tiers)[2], int len) noexcept;
    void runDetectorBands (int channel, const TierSamples& tiers, int len) noexcept;
    void runDetectorBandsBoth (const TierSamples (&tiers)[2], int len) noexcept;

    // Gain computer, once per hop (GainComputer.cpp)
    void runHopControl (bool analyser) noexcept;
    void glideThreshold() noexcept;
    void glideDetectorFilter() noexcept;
    bool recoverFromNonFiniteState() noexcept;
    void computeGainTargets (bool analyser) noexcept;
    double overThreshold (double level, int band) noexcept;
    template <bool Peak, bool Linked>
    void computeGainTargetsOf (bool analyser) noexcept;
    void raiseBandLevelMeter (int band, double level0, double level1) noexcept;
    void refreshThresholdPowers() noexcept;
    void runIdleTest() noexcept;

    // Overlap compensation (OverlapCompensation.cpp)
    void compensateOverlapPair (double* targets0, double* targets1) noexcept;
    int bandsToCompensate (const double* targets0, const double* targets1, int* visit) const noexcept;

    // Audio band filters, per sample (BandFilters.cpp, SteadyBands.cpp)
    enum class BandMotion
    {
        resting, // nothing of the band changes this chunk
        quiet,   // no filter runs; only the smoothed cut moves
        steady,  // the filters stay on with the cut above the activation level
        moving   // may switch on or off: the general per-sample path
    };
    static constexpr int kMaxSteadyGroup = 4; // steady bands filtered together

    void runBandFilters (const BlockIo& io, int pos, int len) noexcept;
    BandMotion classifyBand (int band) const noexcept;
    void runQuietBand (int band, int len) noexcept;
    void runMovingBand (int band, Double2* x, int len, bool stereo) noexcept;
    void planSteadyBands (const int* bands, int count, SteadyLane* lanes, GlideBatch& batch, int len) noexcept;
    void filterSteadyBands (const SteadyLane* lanes, int count, Double2* x, int len, bool stereo) noexcept;
    void updateBandChannel (int band, int ch) noexcept;
    void followLinkedChannel (int band) noexcept;
    static void writeDelta (const BlockIo& io, int pos, int len, const float (&dry)[2][kHop]) noexcept;

    // Loudness and auto gain, per chunk (AutoGain.cpp)
    // The input is kept (input) and K-weighted together with the output.
    ChunkLoudness measureInput (const BlockIo& io, int pos, int len, float (&input)[2][kHop]) noexcept;
    void measureOutput (const BlockIo& io, int pos, int len, const float (&input)[2][kHop], ChunkLoudness& in,
                        double (&sumOut)[2]) noexcept;
    void computeMakeupGain (const ChunkLoudness& in, const double (&sumOut)[2], int len) noexcept;
    void applyMakeupGain (const BlockIo& io, int pos, int len) noexcept;
    bool autoGainStateIsFinite() const noexcept;
    void clearAutoGainAfterFault() noexcept;
    void clearLoudnessState() noexcept; // K-weighting states, powers and auto-gain levels

    // Publication for the display (Publication.cpp)
    void writeRings (const BlockIo& io, int pos, int len) noexcept;
    void raiseLevelMeter (int band, double levelDb) noexcept;
    void raiseReductionMeters() noexcept;

    ChunkFactors chunkFactors;

    // Power of each band's threshold, 10^(T_b / 10) shrunk by a safety margin:
    // levels below it are surely under the threshold and need no logarithm.
    double thresholdPower[kMaxBands] {};
    double thresholdPowerDb = 0.0, thresholdPowerTilt = 0.0;
    bool thresholdPowerValid = false;
};

} // namespace duvodad
