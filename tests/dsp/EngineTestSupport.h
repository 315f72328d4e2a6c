#pragma once

#include "EngineBlockDuty.h"
#include "support/TestNoise.h"
#include "dsp/Biquad.h"
#include "dsp/DynamicEQEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

// Shared helpers for the engine tests: settings with the plug-in's defaults,
// an engine prepared the way the processor prepares it, and test signals.
namespace enginetest
{
using duvodad::kPi;

struct Settings
{
    double thresholdDb = 0.0, attackMs = 10.0, releaseMs = 100.0;
    double hpfHz = 20.0;
    int hpfStages = 4;
    double lpfHz = 20000.0;
    int lpfStages = 4;
    bool autoGain = false, peak = false, delta = false;
    double link = 1.0, depth = 1.0;
    bool extSc = false;
    double tilt = 0.0, bellHz = 632.0, bellDb = 0.0, bellQ = 1.0;

    void applyTo (duvodad::DynamicEQEngine& e) const
    {
        e.setParameters (thresholdDb, attackMs, releaseMs, hpfHz, hpfStages, lpfHz, lpfStages, autoGain, peak,
                         delta, link, depth, extSc, tilt, bellHz, bellDb, bellQ, 1.0, false);
    }
};

// What the processor does around every engine block.
inline void runProcessorDuties (duvodad::DynamicEQEngine& e) { runEngineBlockDuty (e); }

inline std::unique_ptr<duvodad::DynamicEQEngine> makeEngine (double fs = 48000.0)
{
    auto e = std::make_unique<duvodad::DynamicEQEngine>();
    e->prepare (fs);
    return e;
}

inline double bandCentreHz (int band) { return 20.0 * std::pow (2.0, band / 3.0); }

// Deterministic white noise in [-1, 1).
using Noise = XorshiftNoise;

// A multi-channel test signal held as plain vectors.
struct Signal
{
    std::vector<std::vector<float>> channels;

    Signal (int numChannels, int numSamples) : channels (static_cast<size_t> (numChannels),
                                                         std::vector<float> (static_cast<size_t> (numSamples), 0.0f)) {}

    int numChannels() const { return static_cast<int> (channels.size()); }
    int numSamples() const { return channels.empty() ? 0 : static_cast<int> (channels[0].size()); }
    float* channel (int ch) { return channels[static_cast<size_t> (ch)].data(); }
    const float* channel (int ch) const { return channels[static_cast<size_t> (ch)].data(); }

    void addSine (int ch, double freqHz, double amplitude, double fs, int from = 0, int to = -1)
    {
        const int end = to < 0 ? numSamples() : to;
        for (int i = from; i < end; ++i)
            channel (ch)[i] += static_cast<float> (amplitude * std::sin (2.0 * kPi * freqHz * i / fs));
    }

    void addNoise (int ch, double amplitude, uint32_t seed, int from = 0, int to = -1)
    {
        Noise n;
        n.state = seed;
        const int end = to < 0 ? numSamples() : to;
        for (int i = from; i < end; ++i)
            channel (ch)[i] += static_cast<float> (amplitude * n.next());
    }
};

// Bit for bit the same samples.
inline bool identical (const Signal& a, const Signal& b)
{
    if (a.numChannels() != b.numChannels() || a.numSamples() != b.numSamples())
        return false;
    for (int ch = 0; ch < a.numChannels(); ++ch)
        if (std::memcmp (a.channel (ch), b.channel (ch), sizeof (float) * static_cast<size_t> (a.numSamples())) != 0)
            return false;
    return true;
}

// Runs the whole signal through the engine in place, in blocks of the given size,
// with the processor's per-block calls.
inline void processInBlocks (duvodad::DynamicEQEngine& e, const Settings& s, Signal& audio, int blockSize,
                             Signal* sidechain = nullptr)
{
    const int total = audio.numSamples();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        std::vector<float*> ptrs;
        for (int ch = 0; ch < audio.numChannels(); ++ch)
            ptrs.push_back (audio.channel (ch) + start);
        juce::AudioBuffer<float> buffer (ptrs.data(), audio.numChannels(), n);

        std::vector<float*> scPtrs;
        juce::AudioBuffer<float> scBuffer;
        if (sidechain != nullptr)
        {
            for (int ch = 0; ch < sidechain->numChannels(); ++ch)
                scPtrs.push_back (sidechain->channel (ch) + start);
            scBuffer.setDataToReferTo (scPtrs.data(), sidechain->numChannels(), n);
        }

        runProcessorDuties (e);
        s.applyTo (e);
        e.process (buffer, sidechain != nullptr ? &scBuffer : nullptr);
    }
}

// Amplitude of the component at freqHz over samples [from, to) (a single DFT bin
// on a whole number of periods is exact for a steady sine).
inline double amplitudeAt (const float* x, int from, int to, double freqHz, double fs)
{
    double re = 0.0, im = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double w = 2.0 * kPi * freqHz * i / fs;
        re += x[i] * std::cos (w);
        im += x[i] * std::sin (w);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (to - from);
}

// The detector listens to a silent side-chain, so band levels stay exactly as
// set while the audio runs through the band filters and the auto gain.
struct HeldLevels
{
    std::unique_ptr<duvodad::DynamicEQEngine> e = makeEngine (48000.0);
    Settings settings = []
    {
        Settings s;
        s.thresholdDb = -30.0;
        s.extSc = true;
        return s;
    }();
    Signal key { 2, duvodad::kHop };

    // Band level in dB above the -30 dB threshold, per channel (-300: silent).
    void setExcess (int band, double db0, double db1)
    {
        auto toPower = [] (double db) { return db <= -200.0 ? 0.0 : std::pow (10.0, (-30.0 + db) / 10.0); };
        e->detEnv[0][band] = toPower (db0);
        e->detEnv[1][band] = toPower (db1);
    }
    void setExcess (int band, double db) { setExcess (band, db, db); }

    void runHop (Signal& audio, int start)
    {
        Signal hop (audio.numChannels(), duvodad::kHop);
        for (int ch = 0; ch < audio.numChannels(); ++ch)
            std::copy (audio.channel (ch) + start, audio.channel (ch) + start + duvodad::kHop, hop.channel (ch));
        e->silentSamples = 1 << 29;
        e->engineIdle = false;
        processInBlocks (*e, settings, hop, duvodad::kHop, &key);
        for (int ch = 0; ch < audio.numChannels(); ++ch)
            std::copy (hop.channel (ch), hop.channel (ch) + duvodad::kHop, audio.channel (ch) + start);
    }

    void runHops (Signal& audio, int firstHop, int lastHop)
    {
        for (int hop = firstHop; hop < lastHop; ++hop)
            runHop (audio, hop * duvodad::kHop);
    }
};

inline double toDb (double amplitude) { return 20.0 * std::log10 (amplitude); }

inline double rms (const float* x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / (to - from));
}
} // namespace enginetest
