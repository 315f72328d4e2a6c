// Speed of the engine for stereo 512-sample blocks, with the processor's
// per-block calls included, and of the whole plug-in's processBlock: audio
// seconds processed per CPU second, nanoseconds and time-stamp-counter ticks
// per stereo sample. On a shared machine compare the "min" rows (the fastest
// of the repetitions); the tick count is the CPU's constant-rate counter, a
// stand-in for core cycles where the hardware counters are not available.
// With BRIMEL_BENCH_TWO_WIDE set, the engine keeps to its two-wide vector
// code even where the processor has AVX2.
#include "ParameterTable.h"
#include "PluginProcessor.h"
#include "dsp/Biquad.h"
#include "dsp/DynamicEQEngine.h"
#include "support/TestNoise.h"

#include <benchmark/benchmark.h>

#if defined(__x86_64__) || defined(__i386__)
 #include <x86intrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kBlock = 512;
using duvodad::kPi;

uint64_t timeStampTicks()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1e-9 * static_cast<double> (t.tv_nsec);
}

// White noise in [-1, 1) from a seed.
XorshiftNoise noiseFrom (uint32_t seed)
{
    XorshiftNoise noise;
    noise.state = seed;
    return noise;
}

struct Scenario
{
    double thresholdDb = 0.0;
    double link = 1.0;
    std::vector<float> left, right; // a few seconds of source, looped
};

double rmsOf (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double> (v) * v;
    return std::sqrt (sum / static_cast<double> (x.size()));
}

void scaleTo (std::vector<float>& x, double rmsDb)
{
    const double gain = std::pow (10.0, rmsDb / 20.0) / rmsOf (x);
    for (auto& v : x)
        v = static_cast<float> (v * gain);
}

// Pink noise (a sum of first-order filtered white noise) with three strong
// resonances, at about -18 dBFS RMS.
std::vector<float> musicLike (double fs, int numSamples, uint32_t seed)
{
    auto noise = noiseFrom (seed);
    std::vector<float> x (static_cast<size_t> (numSamples));
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (auto& v : x)
    {
        const double w = noise.nextDouble();
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        v = static_cast<float> (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362);
        b6 = w * 0.115926;
    }
    scaleTo (x, -18.0);

    const double resonances[3][2] = { { 315.0, 0.08 }, { 2520.0, 0.05 }, { 6350.0, 0.04 } };
    for (size_t i = 0; i < x.size(); ++i)
        for (const auto& r : resonances)
            x[i] += static_cast<float> (r[1] * std::sin (2.0 * kPi * r[0] * static_cast<double> (i) / fs));
    return x;
}

std::vector<float> loudWhite (int numSamples, uint32_t seed)
{
    auto noise = noiseFrom (seed);
    std::vector<float> x (static_cast<size_t> (numSamples));
    for (auto& v : x)
        v = static_cast<float> (0.9 * noise.nextDouble());
    return x;
}

// Copies the next block of the looped source into the buffer.
struct SourceReader
{
    const Scenario& scenario;
    size_t readPos = 0;

    // In at most two plain copies (the source wraps around once at most), so
    // that the copying costs next to nothing beside the engine.
    void fill (juce::AudioBuffer<float>& buffer) noexcept
    {
        const size_t length = scenario.left.size();
        const std::vector<float>* sources[2] = { &scenario.left, &scenario.right };
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* source = sources[ch]->data();
            float* out = buffer.getWritePointer (ch);
            size_t done = 0;
            while (done < static_cast<size_t> (kBlock))
            {
                const size_t from = (readPos + done) % length;
                const size_t count = std::min (static_cast<size_t> (kBlock) - done, length - from);
                std::copy (source + from, source + from + count, out + done);
                done += count;
            }
        }
        readPos = (readPos + kBlock) % length;
    }
};

// The timed loop on its own, so that an instruction counter can be limited to
// it (valgrind --tool=callgrind --toggle-collect='*timedBlocks*').
template <typename OneBlock>
[[gnu::noinline]] void timedBlocks (benchmark::State& state, OneBlock& oneBlock)
{
    for (auto _ : state)
        oneBlock();
}

// Runs one second first, so that cuts (or the idle state) are established,
// then times the benchmark's iterations of oneBlock.
template <typename OneBlock>
void timeBlocks (benchmark::State& state, double fs, OneBlock&& oneBlock)
{
    for (int b = 0; b < static_cast<int> (fs) / kBlock; ++b)
        oneBlock();

    const double cpuStart = threadCpuSeconds();
    const uint64_t ticksStart = timeStampTicks();
    timedBlocks (state, oneBlock);
    const double ticks = static_cast<double> (timeStampTicks() - ticksStart);
    const double cpuSeconds = threadCpuSeconds() - cpuStart;

    const double samples = static_cast<double> (state.iterations()) * kBlock;
    state.counters["x real time"] = samples / fs / cpuSeconds;
    state.counters["ns/sample"] = 1e9 * cpuSeconds / samples;
    state.counters["ticks/sample"] = ticks / samples;
}

void activeFilterCounter (benchmark::State& state, const duvodad::DynamicEQEngine& engine)
{
    int cutting = 0;
    for (int b = 0; b < engine.processBandCount; ++b)
        cutting += (engine.bandFilters[b].active[0] ? 1 : 0) + (engine.bandFilters[b].active[1] ? 1 : 0);
    state.counters["active filters"] = cutting;
}

bool avx2Allowed() { return std::getenv ("BRIMEL_BENCH_TWO_WIDE") == nullptr; }

void runEngine (benchmark::State& state, double fs, const Scenario& scenario)
{
    auto engine = std::make_unique<duvodad::DynamicEQEngine>();
    engine->allowAvx2 = avx2Allowed();
    engine->prepare (fs);

    juce::AudioBuffer<float> buffer (2, kBlock);
    SourceReader reader { scenario };

    timeBlocks (state, fs, [&]
    {
        juce::ScopedNoDenormals noDenormals; // as the processor runs every block
        reader.fill (buffer);

        auto& e = *engine;
        e.autoGainRiseSec = 0.35;
        e.autoGainFallSec = 0.6;
        e.requestedSpacingOct = 1.0 / 3.0;
        e.setParameters (scenario.thresholdDb, 10.0, 100.0, 20.0, 4, 20000.0, 4, false, false, false,
                         scenario.link, 1.0, false, 0.0, 632.0, 0.0, 1.0, 1.0, false);
        if (! e.hugRowsComplete && e.gridBandCount > 0 && e.hugRowNext < 0)
            e.hugRowNext = 0;
        e.overlapCompOn = true;
        e.process (buffer, nullptr);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });
    activeFilterCounter (state, *engine);
}

// Started once and never shut down: the framework's own statics may already be
// gone when the process's static objects are destroyed.
void guiInitialiser()
{
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);
}

void setParameter (juce::AudioProcessor& p, const juce::String& id, float value)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            if (ranged->getParameterID() == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

// The whole plug-in as a host runs it: stereo in and out, no side-chain.
void runPlugin (benchmark::State& state, double fs, const Scenario& scenario)
{
    guiInitialiser();
    auto processor = std::make_unique<DUVodADAudioProcessor>();
    processor->engine.allowAvx2 = avx2Allowed();
    processor->setPlayConfigDetails (2, 2, fs, kBlock);
    processor->prepareToPlay (fs, kBlock);
    setParameter (*processor, paramids::threshold, static_cast<float> (scenario.thresholdDb));
    setParameter (*processor, paramids::stereoLink, static_cast<float> (100.0 * scenario.link));

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    SourceReader reader { scenario };

    timeBlocks (state, fs, [&]
    {
        reader.fill (buffer);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });
    activeFilterCounter (state, processor->engine);
}

Scenario idleScenario (double fs)
{
    Scenario s;
    s.left.assign (static_cast<size_t> (fs), 0.0f);
    s.right = s.left;
    return s;
}

Scenario musicScenario (double fs)
{
    Scenario s;
    s.thresholdDb = -30.0;
    s.left = musicLike (fs, static_cast<int> (4 * fs), 0x1357u);
    s.right = musicLike (fs, static_cast<int> (4 * fs), 0x2468u);
    return s;
}

Scenario worstScenario (double fs)
{
    Scenario s;
    s.thresholdDb = -48.0;
    s.link = 0.0;
    s.left = loudWhite (static_cast<int> (4 * fs), 0xabcdu);
    s.right = loudWhite (static_cast<int> (4 * fs), 0x4321u);
    return s;
}

// Music-like audio with the threshold at 0 dB: nothing is cut, so this is the
// fixed cost of detection, loudness measurement and the gain computer.
Scenario detectionOnlyScenario (double fs)
{
    Scenario s = musicScenario (fs);
    s.thresholdDb = 0.0;
    return s;
}

void Idle48k (benchmark::State& state) { runEngine (state, 48000.0, idleScenario (48000.0)); }
void DetectionOnly48k (benchmark::State& state) { runEngine (state, 48000.0, detectionOnlyScenario (48000.0)); }
void MusicLike48k (benchmark::State& state) { runEngine (state, 48000.0, musicScenario (48000.0)); }
void WorstCase48k (benchmark::State& state) { runEngine (state, 48000.0, worstScenario (48000.0)); }
void DetectionOnly96k (benchmark::State& state) { runEngine (state, 96000.0, detectionOnlyScenario (96000.0)); }
void MusicLike96k (benchmark::State& state) { runEngine (state, 96000.0, musicScenario (96000.0)); }
void WorstCase96k (benchmark::State& state) { runEngine (state, 96000.0, worstScenario (96000.0)); }
void PluginIdle48k (benchmark::State& state) { runPlugin (state, 48000.0, idleScenario (48000.0)); }
void PluginMusicLike48k (benchmark::State& state) { runPlugin (state, 48000.0, musicScenario (48000.0)); }
void PluginWorstCase48k (benchmark::State& state) { runPlugin (state, 48000.0, worstScenario (48000.0)); }

const bool contextAdded = []
{
    benchmark::AddCustomContext ("sizeof(DynamicEQEngine)", std::to_string (sizeof (duvodad::DynamicEQEngine)) + " bytes");
    return true;
}();

// On a shared machine the best of several runs is the figure to compare: the
// fastest time and the fewest nanoseconds or ticks per sample ("min"), and the
// highest real-time factor ("max").
void registerEngineBenchmark (const char* name, void (*fn) (benchmark::State&))
{
    benchmark::RegisterBenchmark (name, fn)
        ->Unit (benchmark::kMicrosecond)
        ->Repetitions (5)
        ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); })
        ->ComputeStatistics ("max", [] (const std::vector<double>& v) { return *std::max_element (v.begin(), v.end()); });
}

const bool benchmarksRegistered = []
{
    registerEngineBenchmark ("Idle48k", Idle48k);
    registerEngineBenchmark ("DetectionOnly48k", DetectionOnly48k);
    registerEngineBenchmark ("MusicLike48k", MusicLike48k);
    registerEngineBenchmark ("WorstCase48k", WorstCase48k);
    registerEngineBenchmark ("DetectionOnly96k", DetectionOnly96k);
    registerEngineBenchmark ("MusicLike96k", MusicLike96k);
    registerEngineBenchmark ("WorstCase96k", WorstCase96k);
    registerEngineBenchmark ("PluginIdle48k", PluginIdle48k);
    registerEngineBenchmark ("PluginMusicLike48k", PluginMusicLike48k);
    registerEngineBenchmark ("PluginWorstCase48k", PluginWorstCase48k);
    return true;
}();
} // namespace
