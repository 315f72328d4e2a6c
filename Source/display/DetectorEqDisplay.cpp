/*
 * Creates and destroys a display, keeps the process-wide list from which the active one is chosen,
 * and holds the helpers that read and write parameters. The constructor looks each parameter up
 * once, and the helpers accept a null pointer, so a missing parameter reads as its fallback and
 * ignores writes. s_instances and s_active are shared by all displays without a lock, which relies
 * on everything here running on the message thread.
 */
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
      bellFreqParam (findParameter (processorToUse, paramids::scBellFreq)),
      bellGainParam (findParameter (processorToUse, paramids::scBellGain)),
      bellQParam (findParameter (processorToUse, paramids::scBellQ)),
      hpfFreqParam (findParameter (processorToUse, paramids::scHpfFreq)),
      hpfSlopeParam (findParameter (processorToUse, paramids::scHpfSlope)),
      lpfFreqParam (findParameter (processorToUse, paramids::scLpfFreq)),
      lpfSlopeParam (findParameter (processorToUse, paramids::scLpfSlope)),
      thresholdParam (findParameter (processorToUse, paramids::threshold)),
      tiltParam (findParameter (processorToUse, paramids::tilt)),
      extScParam (findParameter (processorToUse, paramids::extSc)),
      linkModeParam (findParameter (processorToUse, paramids::linkMode))
{
    // Being opaque obliges paint to cover the whole of the component's bounds.
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setUpValueEditor();

    // The display joins the list before it claims activity, since the list also records the order
    // of activation.
    s_instances.add (this);
    claimActive (this);
}

DetectorEqDisplay::~DetectorEqDisplay()
{
    // Leaving the list first ensures that getLast below cannot pick the display being destroyed.
    s_instances.removeAllInstancesOf (this);
    if (s_active == this)
        s_active = nullptr;

    // This display's own analysis stops before activity is handed over, so a
    // display that takes over on the same processor keeps its analysis on.
    if (animating)
        processor.engine.analyserOn.store (false, std::memory_order_release);
    animating = false;
    stopTimer();

    // The list's last entry is the most recently activated display left, so that one takes over.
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
    // The conversion snaps to the parameter's legal values, so a plain value beyond the range ends
    // up at its nearest end.
    const float normalised = parameter->convertTo0to1 (static_cast<float> (plain));
    // setValue alone changes only the parameter; the message after it is what tells the host and
    // other listeners.
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

void DetectorEqDisplay::writeAsGesture (juce::RangedAudioParameter* parameter, double plain)
{
    if (parameter == nullptr)
        return;
    // The gesture brackets the write so that a host can treat it as one complete edit. Gestures on
    // a parameter do not nest, so while one is open writePlainValue is the call to use.
    parameter->beginChangeGesture();
    writePlainValue (parameter, plain);
    parameter->endChangeGesture();
}
