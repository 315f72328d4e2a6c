/*
 * Turns presses on the text into slider gestures: mouseDown sets forwarding, mouseDrag passes
 * movement on while it is set, and mouseUp clears it. Forwarded events are first converted to the
 * slider's coordinates. A release without a drag, or a double click, opens the text editor
 * instead.
 */
#include "ClickEditValueLabel.h"

#include "GlowKnobSlider.h"
#include "HouseStyle.h"

ClickEditValueLabel::ClickEditValueLabel (juce::Slider& ownerSlider)
    : owner (ownerSlider)
{
    setRepaintsOnMouseActivity (true);
}

void ClickEditValueLabel::mouseDown (const juce::MouseEvent& e)
{
    if (isBeingEdited() || e.mods.isPopupMenu())
        return;

    forwarding = true;
    owner.mouseDown (e.getEventRelativeTo (&owner));
}

void ClickEditValueLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (! isBeingEdited() && forwarding)
        owner.mouseDrag (e.getEventRelativeTo (&owner));
}

void ClickEditValueLabel::mouseUp (const juce::MouseEvent& e)
{
    if (isBeingEdited())
    {
        juce::Label::mouseUp (e);
        return;
    }

    // The slider gets its release before showEditor runs, so its drag is closed before typing
    // starts.
    if (forwarding)
    {
        forwarding = false;
        owner.mouseUp (e.getEventRelativeTo (&owner));
    }

    if (! e.mouseWasDraggedSinceMouseDown())
        showEditor();
}

void ClickEditValueLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isBeingEdited())
        showEditor();
}

juce::String ClickEditValueLabel::getTooltip()
{
    return owner.getTooltip();
}

bool ClickEditValueLabel::isOwnerLit() const
{
    // A glow knob counts as lit by its ring square, other sliders by their whole area.
    if (auto* glow = dynamic_cast<GlowKnobSlider*> (&owner))
        return glow->isRingLit();
    return owner.isMouseOverOrDragging();
}

void ClickEditValueLabel::paint (juce::Graphics& g)
{
    if (! isBeingEdited())
        setColour (juce::Label::textColourId, isOwnerLit() ? kValGrey.brighter (0.18f) : kValGrey);

    juce::Label::paint (g);
}
