/*
 * Sets up the processor: its buses and parameters, the layouts it accepts and the state each
 * stream starts from. The constructor attaches the parameters to the undo manager and caches
 * pointers to their raw values, which outputTrimGain() and the audio callback then read without a
 * lookup by name. prepareToPlay() must run before audio, since it sizes the dry buffer, prepares
 * the engine and puts the gain and fade state at rest.
 */
#include "PluginProcessor.h"

#include "PluginEditor.h"

#include "ParameterTable.h"

#include <cmath>

namespace
{
    bool isMonoOrStereo (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    }

    // JUCE's LV2 client reads every input port without a null check, and LV2
    // hosts may leave the ports of a default-disabled bus unconnected. As an LV2
    // plug-in the side-chain is therefore declared enabled, so its ports are
    // mandatory; the detector still follows `extSc`.
    bool sidechainEnabledByDefault()
    {
        return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_LV2;
    }
} // namespace

DUVodADAudioProcessor::DUVodADAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), sidechainEnabledByDefault())),
      apvts (*this, &undoManager, statenames::root, createParameterLayout()),
      presetManager (apvts)
{
    // The parameters exist once apvts is built, so their value pointers can be fetched here and
    // stay valid as long as apvts does.
    cacheRawParameters();
    // Makes the history start empty, so the first undo can't step back into construction.
    undoManager.clearUndoHistory();
}

juce::AudioProcessorValueTreeState::ParameterLayout DUVodADAudioProcessor::createParameterLayout()
{
    return parametertable::createLayout();
}

void DUVodADAudioProcessor::cacheRawParameters()
{
    raw.threshold = apvts.getRawParameterValue (paramids::threshold);
    raw.attack = apvts.getRawParameterValue (paramids::attack);
    raw.release = apvts.getRawParameterValue (paramids::release);
    raw.autoGain = apvts.getRawParameterValue (paramids::autoGain);
    raw.detMode = apvts.getRawParameterValue (paramids::detMode);
    raw.delta = apvts.getRawParameterValue (paramids::delta);
    raw.stereoLink = apvts.getRawParameterValue (paramids::stereoLink);
    raw.depthAmt = apvts.getRawParameterValue (paramids::depthAmt);
    raw.output = apvts.getRawParameterValue (paramids::output);
    raw.scHpfFreq = apvts.getRawParameterValue (paramids::scHpfFreq);
    raw.scHpfSlope = apvts.getRawParameterValue (paramids::scHpfSlope);
    raw.scLpfFreq = apvts.getRawParameterValue (paramids::scLpfFreq);
    raw.scLpfSlope = apvts.getRawParameterValue (paramids::scLpfSlope);
    raw.scBellFreq = apvts.getRawParameterValue (paramids::scBellFreq);
    raw.scBellGain = apvts.getRawParameterValue (paramids::scBellGain);
    raw.scBellQ = apvts.getRawParameterValue (paramids::scBellQ);
    raw.extSc = apvts.getRawParameterValue (paramids::extSc);
    raw.msBalance = apvts.getRawParameterValue (paramids::msBalance);
    raw.tilt = apvts.getRawParameterValue (paramids::tilt);
}

// Accepts mono to mono or stereo to stereo; mono in with stereo out is refused.
bool DUVodADAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto mainOut = layout.getMainOutputChannelSet();
    if (! isMonoOrStereo (mainOut))
        return false;
    if (layout.getMainInputChannelSet() != mainOut)
        return false;
    if (layout.inputBuses.size() >= 2)
    {
        const auto& sidechain = layout.inputBuses.getReference (1);
        // A side-chain set of size 0 is a disabled bus and is allowed.
        if (sidechain.size() >= 1 && ! isMonoOrStereo (sidechain))
            return false;
    }
    return true;
}

// Converts the output parameter from decibels to a linear gain: -20 dB gives 0.1 and 0 dB gives 1.
// At -100 dB or below it returns exactly 0, so the bottom of the range is true silence.
float DUVodADAudioProcessor::outputTrimGain() const noexcept
{
    if (raw.output == nullptr)
        return 1.0f;
    const float db = raw.output->load (std::memory_order_relaxed);
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

void DUVodADAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Starting at the present trim keeps the first block from ramping up or down from an old gain.
    outputGainCurrent = outputTrimGain();

    // Twice the announced block size, but at least 64: 512 gives 1024 and 16 gives 64. The buffer
    // is resized only when this changes.
    const int capacity = juce::jmax (64, 2 * samplesPerBlock);
    if (dryBuffer.getNumSamples() != capacity || dryBuffer.getNumChannels() != 2)
        dryBuffer.setSize (2, capacity, false, false, true);
    if (! dryBuffer.hasBeenCleared())
        dryBuffer.clear();

    engine.prepare (sampleRate);

    msBlend = midRestoreFade = sideRestoreFade = 0.0f;

    // The fade position moves by this much per sample, so a full fade lasts 6 ms: 288 samples at
    // 48 kHz. The lower bound of 1 prevents a division by zero.
    scFadeStep = 1.0f / (float) juce::jmax (1.0, 0.006 * sampleRate);
    scFadeState = 0;
    scFadeGain = 1.0f;
    scPresentLast = false;
    // Makes the first block record the side-chain state instead of treating it as a change and
    // fading.
    scPresenceKnown = false;
}

void DUVodADAudioProcessor::releaseResources()
{
    engine.reset();
}

// Clears the engine only; the output gain and the side-chain fade carry on from where they are.
void DUVodADAudioProcessor::reset()
{
    engine.reset();
}

juce::AudioProcessorEditor* DUVodADAudioProcessor::createEditor()
{
    return new DUVodADAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DUVodADAudioProcessor();
}
