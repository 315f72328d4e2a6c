/*
 * Declares the audio processor, which owns the parameters, the undo history, the presets and the
 * engine, and keeps the state that must survive from one audio block to the next. Parameter values
 * reach the audio callback through the cached atomic pointers in raw, so it reads them without
 * locking. The callback runs its private steps in a fixed order around the engine, while
 * prepareToPlay() resets the fade and gain state for a new stream.
 */
#pragma once

#include "PresetManager.h"
#include "dsp/DynamicEQEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

class DUVodADAudioProcessor : public juce::AudioProcessor
{
public:
    DUVodADAudioProcessor();
    ~DUVodADAudioProcessor() override = default;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Brimel Rurev Test"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // Tells the host to keep calling for 4 seconds after the input ends.
    double getTailLengthSeconds() const override { return 4.0; }

    // One program, "Default" (validators refuse an empty name): choosing it
    // sets every parameter to its default, as an LV2 host loading the preset
    // of that name expects.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The dry copy the mid/side stage keeps (capacity in samples).
    int dryBufferCapacity() const noexcept { return dryBuffer.getNumSamples(); }
    const float* dryBufferData() const noexcept { return dryBuffer.getReadPointer (0); }

    // Must stay above apvts, which is given its address on construction and has to be destroyed
    // before it.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;

private:
    // Play state seen in the last block; it keeps its value when the host reports no position.
    bool wasPlaying = false;
    // Start of the previous block in milliseconds; negative until the first block has run, which
    // turns the gap test off.
    double lastBlockStartMs = -1.0;

public:
    // Built from apvts, so it has to be declared after it.
    PresetManager presetManager;
    duvodad::DynamicEQEngine engine;

private:
    // Pointers to the live parameter values, filled once by cacheRawParameters(). They start null,
    // and the readers fall back to a fixed value for a null pointer.
    struct RawParameters
    {
        std::atomic<float>* threshold = nullptr;
        std::atomic<float>* attack = nullptr;
        std::atomic<float>* release = nullptr;
        std::atomic<float>* autoGain = nullptr;
        std::atomic<float>* detMode = nullptr;
        std::atomic<float>* delta = nullptr;
        std::atomic<float>* stereoLink = nullptr;
        std::atomic<float>* depthAmt = nullptr;
        std::atomic<float>* output = nullptr;
        std::atomic<float>* scHpfFreq = nullptr;
        std::atomic<float>* scHpfSlope = nullptr;
        std::atomic<float>* scLpfFreq = nullptr;
        std::atomic<float>* scLpfSlope = nullptr;
        std::atomic<float>* scBellFreq = nullptr;
        std::atomic<float>* scBellGain = nullptr;
        std::atomic<float>* scBellQ = nullptr;
        std::atomic<float>* extSc = nullptr;
        std::atomic<float>* msBalance = nullptr;
        std::atomic<float>* tilt = nullptr;
    };
    RawParameters raw;

    // Gain reached at the end of the last block, from which the next ramp starts.
    float outputGainCurrent = 1.0f;
    // Two channels, sized in prepareToPlay() to twice the announced block so the audio callback
    // finds the memory ready.
    juce::AudioBuffer<float> dryBuffer;
    float midRestoreFade = 0.0f, sideRestoreFade = 0.0f, msBlend = 0.0f;

    // Side-chain connect/disconnect fade: 0 idle, 1 fading out, 2 fading in.
    int scFadeState = 0;
    // Linear position of the fade from 0 to 1, not the gain itself: applySidechainFade() bends it
    // into an S-curve for the samples.
    float scFadeGain = 1.0f;
    // Change of position per sample; prepareToPlay() replaces this value with one based on the
    // sample rate.
    float scFadeStep = 0.02f;
    bool scPresentLast = false;
    // False until a block has been seen, so scPresentLast isn't compared before it holds a real
    // observation.
    bool scPresenceKnown = false;

    void cacheRawParameters();
    float outputTrimGain() const noexcept;

    // Audio callback steps (PluginProcessorAudio.cpp).
    void resetEngineAfterWallClockGap() noexcept;
    // Acts on the change from stopped to playing, not on each block that plays.
    void restartAutoGainOnPlayStart() noexcept;
    void setEngineParameters() noexcept;
    // Starts a fade when the side-chain comes or goes between two blocks.
    void trackSidechainPresence (bool present) noexcept;
    void applyOutputTrim (juce::AudioBuffer<float>& main) noexcept;
    void applySidechainFade (juce::AudioBuffer<float>& main) noexcept;

    // The mid/side stage around the engine (PluginProcessorMidSide.cpp).
    void processMidSide (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain,
                         float balance, bool deltaOn) noexcept;

    // The wall clock read by the gap rule; tests substitute their own.
    using MillisecondClock = double (*)();
    MillisecondClock millisecondClock = &juce::Time::getMillisecondCounterHiRes;

    friend struct ProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DUVodADAudioProcessor)
};
