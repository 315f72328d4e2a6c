// Exact values typed on the graph: one small text box, opened over a filter
// readout, the threshold's number or a bell cell, and committed on Return,
// on a click elsewhere or when the box loses the keyboard.

#include "DetectorEqDisplay.h"

#include "DisplayGeometry.h"
#include "DisplayValueRules.h"
#include "ui/DeferredFocus.h"
#include "ui/HouseStyle.h"

#include <algorithm>

using namespace displaygeometry;
using namespace valuerules;

namespace
{
    // What a box accepts while a value is typed into it.
    struct InputRule
    {
        int maxLength;
        const char* characters;
    };

    constexpr InputRule kFrequencyInput { 10, "0123456789.kKhHzZ" };
    constexpr InputRule kThresholdInput { 8, "-0123456789. dDbB" };
    constexpr InputRule kBellGainInput { 9, "+-0123456789. dDbB" };
    constexpr InputRule kQInput { 8, "0123456789.qQ " };

    // A typed frequency below this (after its unit) is no frequency at all.
    constexpr double kSmallestTypedHz = 1.0;

    // The low-pass box starts where the right-aligned readout text does and
    // leaves this much room to type past it (canvas units).
    constexpr float kLowPassTypingRoomUnits = 32.0f;
    // A bell cell's box is this much wider than the cell, pixels.
    constexpr int kBellBoxWidening = 2;

    constexpr float kFullyShown = 1.0f; // a readout's or cell's alpha: it shows the value just set, then fades

    void restrictInput (juce::TextEditor& box, const InputRule& rule)
    {
        box.setInputRestrictions (rule.maxLength, rule.characters);
    }

    struct BoxLook
    {
        juce::Font font;
        juce::Colour text, highlightedText;
        juce::Justification justification;
    };

    void fillBox (juce::TextEditor& box, juce::Rectangle<int> bounds, const BoxLook& look, const juce::String& text)
    {
        box.setColour (juce::TextEditor::textColourId, look.text);
        box.setColour (juce::CaretComponent::caretColourId, look.text);
        box.setColour (juce::TextEditor::highlightedTextColourId, look.highlightedText);
        box.setJustification (look.justification);
        box.setBounds (bounds);
        box.setFont (look.font);
        box.setText (text, false);
        box.applyFontToAllText (look.font, true);
        box.applyColourToAllText (look.text, true);
    }

    bool containsDigit (const juce::String& text)
    {
        return text.containsAnyOf ("0123456789");
    }

    juce::String withoutSuffix (const juce::String& text, const char* suffix)
    {
        return text.endsWith (suffix) ? text.dropLastCharacters (juce::String (suffix).length()) : text;
    }

    // A typed frequency: "2k", "2khz", "2000hz" and "2000" all mean 2000 Hz.
    double parseFrequency (const juce::String& text)
    {
        struct Unit
        {
            const char* suffix;
            double multiplier;
        };
        constexpr Unit kUnits[] = { { "khz", 1000.0 }, { "hz", 1.0 }, { "k", 1000.0 } }; // the first that ends the text

        for (const auto& unit : kUnits)
            if (text.endsWith (unit.suffix))
                return withoutSuffix (text, unit.suffix).getDoubleValue() * unit.multiplier;
        return text.getDoubleValue();
    }
} // namespace

//==============================================================================
// The box

void DetectorEqDisplay::setUpValueEditor()
{
    valueEditor.setMultiLine (false);
    valueEditor.setSelectAllWhenFocused (true);
    valueEditor.setPopupMenuEnabled (false);
    valueEditor.setBorder (juce::BorderSize<int> (0));
    valueEditor.setIndents (0, 0);
    valueEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    valueEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    valueEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    valueEditor.setColour (juce::TextEditor::highlightColourId, kHighlight);
    valueEditor.setColour (juce::TextEditor::textColourId, kBlue);
    valueEditor.setColour (juce::CaretComponent::caretColourId, kBlue);
    valueEditor.setColour (juce::TextEditor::highlightedTextColourId, kBlueHi);
    restrictInput (valueEditor, kFrequencyInput);
    valueEditor.onReturnKey = [this] { commitFreqEdit(); };
    valueEditor.onFocusLost = [this] { commitFreqEdit(); };
    valueEditor.onEscapeKey = [this] { cancelValueEdit(); };
    addChildComponent (valueEditor);
}

void DetectorEqDisplay::resized()
{
    commitFreqEdit();
}

void DetectorEqDisplay::revealValueEditor()
{
    valueEditor.setVisible (true);
    giveKeyboardToValueEditor();
    valueEditor.selectAll();
    repaint();
}

void DetectorEqDisplay::giveKeyboardToValueEditor()
{
    // While the box is open the graph takes no keyboard focus, so a window that
    // gets the focus back (a menu has just closed) cannot hand it to the graph.
    setWantsKeyboardFocus (false);
    grabKeyboardFocusWhenWindowActive (valueEditor);
    valueEditorCloser.arm();
}

void DetectorEqDisplay::closeValueEditor()
{
    valueEditorCloser.disarm();
    valueEditor.setVisible (false);
    setWantsKeyboardFocus (true);
}

void DetectorEqDisplay::cancelValueEdit()
{
    editTarget = none;
    bellEditField = 0;
    closeValueEditor();
    repaint();
}

//==============================================================================
// Opening it

void DetectorEqDisplay::showFreqEditor (Target target)
{
    editTarget = target;
    bellEditField = 0;
    const float s = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight())).s;

    if (target == thresholdLine)
    {
        restrictInput (valueEditor, kThresholdInput);
        const BoxLook look { uiFont (kThresholdFontUnits * s, true), kAmber, kAmberSoft, juce::Justification::centredLeft };
        fillBox (valueEditor, thresholdValueBounds().toNearestInt(), look, juce::String (thresholdDb(), 1));
        revealValueEditor();
        return;
    }

    restrictInput (valueEditor, kFrequencyInput);
    const BoxLook look { uiFont (kReadoutFontUnits * s, true), kBlue, kBlueHi, juce::Justification::centredLeft };
    const auto text = frequencyText (target == lowPass ? lpfHz() : hpfHz());
    auto bounds = freqReadoutBounds (target);
    if (target == lowPass)
    {
        // The low-pass readout is right-aligned: the box starts where its text does.
        const float textWidth = glyphWidth (look.font, text);
        bounds = { bounds.getRight() - textWidth, bounds.getY(), textWidth + kLowPassTypingRoomUnits * s, bounds.getHeight() };
    }
    fillBox (valueEditor, bounds.toNearestInt(), look, text);
    revealValueEditor();
}

juce::String DetectorEqDisplay::bellCellText (int cell) const
{
    if (cell == kBellFrequencyCell)
        return frequencyText (bellHz());
    if (cell == kBellGainCell)
    {
        const double gain = bellGainDb();
        return (gain >= 0.0 ? "+" : "") + juce::String (gain, 1) + " dB";
    }
    return "Q " + juce::String (bellQ(), 2);
}

void DetectorEqDisplay::showBellEditor (int cell)
{
    cell = std::clamp (cell, kBellFrequencyCell, kBellQCell);
    bellEditField = cell;
    editTarget = none;
    bellCellAlpha[cell - 1] = kFullyShown;

    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const auto cellBox = bellCell (cell, xForFrequency (bellHz(), scale.width), bellY (bellGainDb(), scale.s), scale.s).toNearestInt();
    restrictInput (valueEditor, cell == kBellFrequencyCell ? kFrequencyInput : cell == kBellGainCell ? kBellGainInput : kQInput);

    const BoxLook look { uiFont (kReadoutFontUnits * scale.s, true), kBlue, kBlueHi, juce::Justification::centred };
    fillBox (valueEditor, cellBox.withSizeKeepingCentre (cellBox.getWidth() + kBellBoxWidening, cellBox.getHeight()), look, bellCellText (cell));
    revealValueEditor();
}

//==============================================================================
// Committing what was typed

void DetectorEqDisplay::commitFreqEdit()
{
    const auto target = editTarget;
    const int field = bellEditField;
    if (target == none && field == 0)
        return; // nothing open (hiding the editor loses focus and lands here again)

    // Closed before anything is written.
    editTarget = none;
    bellEditField = 0;

    const auto text = valueEditor.getText().trim().toLowerCase().removeCharacters (" ");
    if (field == kBellFrequencyCell || target == highPass || target == lowPass)
        commitFrequencyText (text, target, field);
    else if (field == kBellGainCell || target == thresholdLine)
        commitLevelText (text, field);
    else if (field == kBellQCell)
        commitQText (text);

    if (field != 0)
        bellCellAlpha[field - 1] = kFullyShown;

    closeValueEditor();
    repaint();
}

void DetectorEqDisplay::commitFrequencyText (const juce::String& text, Target target, int bellField)
{
    const double hz = parseFrequency (text);
    if (hz >= kSmallestTypedHz)
    {
        if (bellField == kBellFrequencyCell)
            writeAsGesture (bellFreqParam, clampHz (hz));
        else if (target == highPass)
            writeAsGesture (hpfFreqParam, limitHighPassHz (hz, lpfHz()));
        else
            writeAsGesture (lpfFreqParam, limitLowPassHz (hz, hpfHz()));
    }

    if (target == highPass)
        hpfReadoutAlpha = kFullyShown;
    else if (target == lowPass)
        lpfReadoutAlpha = kFullyShown;
}

void DetectorEqDisplay::commitLevelText (const juce::String& text, int bellField)
{
    const auto number = withoutSuffix (text, "db");
    if (! containsDigit (number))
        return;
    if (bellField == kBellGainCell)
        writeAsGesture (bellGainParam, clampBellGainDb (number.getDoubleValue()));
    else
        writeAsGesture (thresholdParam, clampThresholdDb (number.getDoubleValue()));
}

void DetectorEqDisplay::commitQText (const juce::String& text)
{
    const auto number = text.startsWith ("q") ? text.substring (1) : text;
    if (containsDigit (number))
        writeAsGesture (bellQParam, clampQ (number.getDoubleValue()));
}
