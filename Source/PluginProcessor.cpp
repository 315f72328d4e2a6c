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
      apvts (*this, &undoManager, "PARAMETERS", createParameterLayout()),
      presetManager (apvts)
{
    cacheRawParameters();
    undoManager.clearUndoHistory();
}

juce::AudioProcessorValueTreeState::ParameterLayout DUVodADAudioProcessor::createParameterLayout()
{
    return ParameterTable::createLayout();
}

void DUVodADAudioProcessor::cacheRawParameters()
{
    raw.threshold = apvts.getRawParameterValue (ParamIDs::threshold);
    raw.attack = apvts.getRawParameterValue (ParamIDs::attack);
    raw.release = apvts.getRawParameterValue (ParamIDs::release);
    raw.autoGain = apvts.getRawParameterValue (ParamIDs::autoGain);
    raw.detMode = apvts.getRawParameterValue (ParamIDs::detMode);
    raw.delta = apvts.getRawParameterValue (ParamIDs::delta);
    raw.stereoLink = apvts.getRawParameterValue (ParamIDs::stereoLink);
    raw.depthAmt = apvts.getRawParameterValue (ParamIDs::depthAmt);
    raw.output = apvts.getRawParameterValue (ParamIDs::output);
    raw.scHpfFreq = apvts.getRawParameterValue (ParamIDs::scHpfFreq);
    raw.scHpfSlope = apvts.getRawParameterValue (ParamIDs::scHpfSlope);
    raw.scLpfFreq = apvts.getRawParameterValue (ParamIDs::scLpfFreq);
    raw.scLpfSlope = apvts.getRawParameterValue (ParamIDs::scLpfSlope);
    raw.scBellFreq = apvts.getRawParameterValue (ParamIDs::scBellFreq);
    raw.scBellGain = apvts.getRawParameterValue (ParamIDs::scBellGain);
    raw.scBellQ = apvts.getRawParameterValue (ParamIDs::scBellQ);
    raw.extSc = apvts.getRawParameterValue (ParamIDs::extSc);
    raw.msBalance = apvts.getRawParameterValue (ParamIDs::msBalance);
    raw.tilt = apvts.getRawParameterValue (ParamIDs::tilt);
}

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
        if (sidechain.size() >= 1 && ! isMonoOrStereo (sidechain))
            return false;
    }
    return true;
}

float DUVodADAudioProcessor::outputTrimGain() const noexcept
{
    if (raw.output == nullptr)
        return 1.0f;
    const float db = raw.output->load (std::memory_order_relaxed);
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

void DUVodADAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    outputGainCurrent = outputTrimGain();

    const int capacity = juce::jmax (64, 2 * samplesPerBlock);
    if (dryBuffer.getNumSamples() != capacity || dryBuffer.getNumChannels() != 2)
        dryBuffer.setSize (2, capacity, false, false, true);
    if (! dryBuffer.hasBeenCleared())
        dryBuffer.clear();

    engine.prepare (sampleRate);

    msBlend = midRestoreFade = sideRestoreFade = 0.0f;

    scFadeStep = 1.0f / (float) juce::jmax (1.0, 0.006 * sampleRate);
    scFadeState = 0;
    scFadeGain = 1.0f;
    scPresentLast = false;
    scPresenceKnown = false;
}

void DUVodADAudioProcessor::releaseResources()
{
    engine.reset();
}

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
