#pragma once

#include "PluginProcessor.h"
#include "dsp/Biquad.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <vector>

// Reaches the processor's per-block state, which the host never sees.
struct ProcessorTestAccess
{
    using Clock = double (*)();

    static void setClock (DUVodADAudioProcessor& p, Clock clock) { p.millisecondClock = clock; }
    static float msBlend (const DUVodADAudioProcessor& p) { return p.msBlend; }
    static float midRestoreFade (const DUVodADAudioProcessor& p) { return p.midRestoreFade; }
    static float sideRestoreFade (const DUVodADAudioProcessor& p) { return p.sideRestoreFade; }
    static float outputGainCurrent (const DUVodADAudioProcessor& p) { return p.outputGainCurrent; }
};

namespace processortest
{
    using duvodad::kPi;

    enum class Sidechain { none, mono, stereo };

    inline juce::AudioChannelSet channelSet (int channels)
    {
        return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    }

    inline int channelCount (Sidechain sc) { return sc == Sidechain::none ? 0 : (sc == Sidechain::mono ? 1 : 2); }

    inline juce::AudioProcessor::BusesLayout makeLayout (int mainChannels, Sidechain sc)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channelSet (mainChannels));
        layout.inputBuses.add (sc == Sidechain::none ? juce::AudioChannelSet::disabled()
                                                     : channelSet (channelCount (sc)));
        layout.outputBuses.add (channelSet (mainChannels));
        return layout;
    }

    // Sets a parameter the way the editor or a host does: through its normalised value.
    inline void setParameter (juce::AudioProcessor& p, const juce::String& id, float value)
    {
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                if (ranged->getParameterID() == id)
                {
                    ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
                    return;
                }
        ADD_FAILURE() << "no parameter " << id;
    }

    // A processor with the given buses, prepared like a host prepares it.
    template <typename Processor = DUVodADAudioProcessor>
    std::unique_ptr<Processor> makeProcessor (int mainChannels, Sidechain sc, double sampleRate, int blockSize)
    {
        auto p = std::make_unique<Processor>();
        EXPECT_TRUE (p->setBusesLayout (makeLayout (mainChannels, sc)));
        p->setRateAndBufferSizeDetails (sampleRate, blockSize);
        p->prepareToPlay (sampleRate, blockSize);
        return p;
    }

    // Channels of the host buffer the processor expects (inputs and outputs share it).
    inline int hostChannels (const juce::AudioProcessor& p)
    {
        return juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    }

    // A signal made of a few sines, different on every channel.
    inline float testSignal (int channel, long long sampleIndex, double sampleRate)
    {
        const double t = (double) sampleIndex / sampleRate;
        const double f = 220.0 * (channel + 1);
        return (float) (0.3 * std::sin (2.0 * kPi * f * t) + 0.2 * std::sin (2.0 * kPi * 3.7 * f * t + channel));
    }

    inline void fillTestSignal (juce::AudioBuffer<float>& buffer, long long firstSample, double sampleRate)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, testSignal (ch, firstSample + i, sampleRate));
    }

    inline void processBlock (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    // Parameters under which the engine makes no cut, so that what the
    // processor adds around it can be measured against the input.
    inline void makeEngineTransparent (juce::AudioProcessor& p) { setParameter (p, "depthAmt", 0.0f); }

    // A play head whose transport the test sets; it can also report no position.
    struct FakePlayHead : juce::AudioPlayHead
    {
        bool hasPosition = true;
        bool playing = false;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};
            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }
    };

    // A wall clock the test moves by hand.
    inline double fakeNowMs = 0.0;
    inline double fakeClock() { return fakeNowMs; }

    inline float maxAbsDifference (const float* a, const float* b, int n)
    {
        float worst = 0.0f;
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::abs (a[i] - b[i]));
        return worst;
    }
} // namespace processortest
