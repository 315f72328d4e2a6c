#include "DetectorEqDisplay.h"

#include "ParameterTable.h"
#include "PluginProcessor.h"

juce::Array<DetectorEqDisplay*> DetectorEqDisplay::s_instances;
DetectorEqDisplay* DetectorEqDisplay::s_active = nullptr;

namespace
{
    juce::RangedAudioParameter* findParameter (DUVodADAudioProcessor& processor, const char* id)
    {
        return processor.apvts.getParameter (id);
    }
} // namespace

DetectorEqDisplay::DetectorEqDisplay (DUVodADAudioProcessor& processorToUse)
    : processor (processorToUse),
      bellFreqParam (findParameter (processorToUse, ParamIDs::scBellFreq)),
      bellGainParam (findParameter (processorToUse, ParamIDs::scBellGain)),
      bellQParam (findParameter (processorToUse, ParamIDs::scBellQ)),
      hpfFreqParam (findParameter (processorToUse, ParamIDs::scHpfFreq)),
      hpfSlopeParam (findParameter (processorToUse, ParamIDs::scHpfSlope)),
      lpfFreqParam (findParameter (processorToUse, ParamIDs::scLpfFreq)),
      lpfSlopeParam (findParameter (processorToUse, ParamIDs::scLpfSlope)),
      thresholdParam (findParameter (processorToUse, ParamIDs::threshold)),
      tiltParam (findParameter (processorToUse, ParamIDs::tilt)),
      extScParam (findParameter (processorToUse, ParamIDs::extSc)),
      linkModeParam (findParameter (processorToUse, ParamIDs::linkMode))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setUpValueEditor();

    s_instances.add (this);
    claimActive (this);
}

DetectorEqDisplay::~DetectorEqDisplay()
{
    s_instances.removeAllInstancesOf (this);
    if (s_active == this)
        s_active = nullptr;

    // This display's own analysis stops before activity is handed over, so a
    // display that takes over on the same processor keeps its analysis on.
    if (animating)
        processor.engine.analyserOn.store (false, std::memory_order_release);
    animating = false;
    stopTimer();

    if (! s_instances.isEmpty())
        claimActive (s_instances.getLast());

    vblankAttachment.reset();
}

//==============================================================================
double DetectorEqDisplay::plainValue (const juce::RangedAudioParameter* parameter, double fallback)
{
    if (parameter == nullptr)
        return fallback;
    return parameter->convertFrom0to1 (parameter->getValue());
}

void DetectorEqDisplay::writePlainValue (juce::RangedAudioParameter* parameter, double plain)
{
    if (parameter == nullptr)
        return;
    const float normalised = parameter->convertTo0to1 (static_cast<float> (plain));
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

void DetectorEqDisplay::writeAsGesture (juce::RangedAudioParameter* parameter, double plain)
{
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    writePlainValue (parameter, plain);
    parameter->endChangeGesture();
}
