// The editor's layout and the motion of its control box: where everything sits,
// the Advanced panel's slide and fade, hiding the box, and idle fading.

#include "PluginEditor.h"

#include "editor/ControlBoxMotion.h"
#include "editor/EditorLayout.h"
#include "editor/NamePanel.h"

using namespace editorlayout;

namespace
{
    // Finds the widest caption and the widest value at this font size, so that one pair of column
    // widths fits each of the listed texts.
    CellTextWidths measureCellTexts (float fontPx)
    {
        const auto font = uiFont (fontPx, false);
        CellTextWidths widths;
        for (const auto& text : cellCaptionTexts())
            widths.captionWidth = juce::jmax (widths.captionWidth, glyphWidth (font, text));
        for (const auto& text : cellValueTexts())
            widths.valueWidth = juce::jmax (widths.valueWidth, glyphWidth (font, text));
        return widths;
    }

    // Keeps a reveal outside 0 to 1 from producing an opacity out of range; 1.04 counts as 1.
    float clampedReveal (float reveal) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, reveal);
    }
}

// Recomputes the positions from the window width, with uiScale() giving the factor the
// custom-drawn parts share. It can run while the naming panel or the corner resizer doesn't exist,
// hence the null checks.
void DUVodADAudioProcessorEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto s = uiScale (w);
    stripLaf.scale = s;
    boxToggle.panelScale = s;

    if (namePanel != nullptr)
    {
        namePanel->setBounds (0, 0, w, h);
        namePanel->toFront (false);
    }

    // Raised after the naming panel, so the corner can still be dragged while a name is being
    // typed.
    if (cornerResizer != nullptr)
    {
        cornerResizer->setBounds (cornerResizerBounds (w, h));
        cornerResizer->toFront (false);
    }

    display.setBounds (0, 0, w, h);
    brandTab.setBounds (brandTabBounds (w));
    gHouseCornerPx = 13.0f * s;

    const auto bar = layoutTopBar (w);
    slotBButton.setBounds (bar.slotB);
    slotAButton.setBounds (bar.slotA);
    nextPresetButton.setBounds (bar.nextPreset);
    prevPresetButton.setBounds (bar.prevPreset);
    presetButton.setBounds (bar.presetName);
    helpButton.setBounds (bar.help);
    curveToggle.setBounds (bar.curveToggle);
    redoButton.setBounds (bar.redo);
    undoButton.setBounds (bar.undo);
    curveToggle.panelScale = s;
    redoButton.panelScale = s;
    undoButton.panelScale = s;

    layoutKnobArea();

    const auto strip = layoutBottomStrip (w);
    autoGainButton.setBounds (strip[0]);
    deltaButton.setBounds (strip[1]);
    sourceButton.setBounds (strip[2]);
    detectorModeButton.setBounds (strip[3]);
}

// Places the knobs, the cells and both toggles for the current reveal. It runs on a resize and
// again on each timer tick of the slide, so it must stay cheap and must give the same result when
// called twice.
void DUVodADAudioProcessorEditor::layoutKnobArea()
{
    const int w = getWidth();
    const auto s = uiScale (w);
    // The namespace is written out because this member function hides the free function of the
    // same name, despite the using directive.
    const auto area = editorlayout::layoutKnobArea (w, advancedPanel.advancedReveal, measureCellTexts (10.5f * s));

    knobPanel.setBounds (area.knobPanel);
    knobPanel.inset = area.panelInset;
    advancedPanel.inset = area.panelInset;

    GlowKnobSlider* knobs[] = { &thresholdKnob, &attackKnob, &releaseKnob };
    juce::Label* captions[] = { &thresholdLabel, &attackLabel, &releaseLabel };
    const auto captionFont = uiFont (area.captionPx, false);
    for (size_t i = 0; i < 3; ++i)
    {
        // During a slide the caption size usually stays the same, so comparing first avoids
        // setting the font and repainting on each tick.
        if (captions[i]->getFont() != captionFont)
        {
            captions[i]->setFont (captionFont);
            captions[i]->repaint();
        }
        // Hands the knob the same pixel size as its caption, through a component property instead
        // of a member.
        knobs[i]->getProperties().set ("stripFontPx", (double) area.captionPx);
        captions[i]->setBounds (area.captions[i]);
        knobs[i]->setBounds (area.knobs[i]);
    }

    boxToggle.setBounds (area.boxToggle);
    advancedToggle.setBounds (area.advancedToggle);
    advancedToggle.panelScale = s;
    advancedPanel.setBounds (area.advancedPanel);

    cellLaf.fontPx = area.cellFontPx;
    cellLaf.captionFraction = area.cellCaptionFraction;
    cellLaf.valueWidthPx = area.cellValueWidth;
    cellLaf.valueRightInsetPx = -1.0f;

    outputCell.setBounds (area.outputCell);
    depthCell.setBounds (area.depthCell);
    linkCell.setBounds (area.linkCell);
    msCell.setBounds (area.msCell);

    // The reveal that moved the panel also sets its opacity, so both are updated in the same pass.
    applyAdvancedAlphas();
}

// Multiplies the idle fade by the reveal: with panelAlpha 0.5 and the panel half open, the result
// is 0.25. The cells start from knobAlpha instead, so they keep the knobs' floor once the panel is
// fully open.
void DUVodADAudioProcessorEditor::applyAdvancedAlphas()
{
    const auto k = clampedReveal (advancedPanel.advancedReveal);
    advancedPanel.setAlpha (panelAlpha * k);
    for (auto* cell : { &outputCell, &depthCell, &linkCell, &msCell })
        cell->setAlpha (knobAlpha * k);
}

// Shows or hides the box and its Advanced part from controlsVisible, the open flag and the reveal.
// boxToggle is in neither list, so it stays available to bring a hidden box back.
void DUVodADAudioProcessorEditor::updatePanelVisibility()
{
    const bool v = controlsVisible;
    // A closing panel has its open flag cleared already but stays visible until the reveal is down
    // to 0.001, otherwise the fade-out would be cut off.
    const bool adv = v && (advancedPanel.advancedOpen || advancedPanel.advancedReveal > 0.001f);

    juce::Component* box[] = { &advancedToggle, &knobPanel, &thresholdKnob, &attackKnob, &releaseKnob,
                               &thresholdLabel, &attackLabel, &releaseLabel };
    for (auto* component : box)
        component->setVisible (v);

    juce::Component* advanced[] = { &advancedPanel, &depthCell, &linkCell, &msCell, &outputCell };
    for (auto* component : advanced)
        component->setVisible (adv);

    if (adv)
    {
        juce::Component* frontToBack[] = { &advancedPanel, &depthCell, &linkCell, &msCell, &outputCell,
                                           &advancedToggle, &boxToggle };
        // Each call lifts its component above the ones before it, so the last entry ends on top:
        // the panel lies behind its cells, and both toggles stay clickable. Passing false leaves
        // the keyboard focus alone.
        for (auto* component : frontToBack)
            component->toFront (false);
    }
}

void DUVodADAudioProcessorEditor::toggleAdvancedPanel()
{
    advancedPanel.advancedOpen = ! advancedPanel.advancedOpen;
    advancedToggle.active = advancedPanel.advancedOpen;
    advancedToggle.repaint();

    // Opening shows the panel at once, still transparent; closing hides it only
    // once it has faded out.
    if (advancedPanel.advancedOpen)
        updatePanelVisibility();

    // The same timer serves both directions. A click in the middle of a slide only changes the
    // target, and the motion turns round from the current reveal without a jump.
    startTimer (controlboxmotion::kRevealTickMs);
}

// Moves the reveal one step towards open or closed, then lays the area out again.
void DUVodADAudioProcessorEditor::timerCallback()
{
    const auto step = controlboxmotion::stepReveal (advancedPanel.advancedReveal, advancedPanel.advancedOpen);
    advancedPanel.advancedReveal = step.value;
    // The reveal is stored before this point, so updatePanelVisibility() judges a closed panel by
    // its final value and can hide it.
    if (step.settled)
    {
        stopTimer();
        if (! advancedPanel.advancedOpen)
            updatePanelVisibility();
    }
    // Also runs on the settling tick, so the final reveal reaches the bounds and the opacities.
    layoutKnobArea();
}

void DUVodADAudioProcessorEditor::toggleControlBox()
{
    controlsVisible = ! controlsVisible;
    // The toggle is marked active while the box is hidden, the reverse of controlsVisible.
    boxToggle.active = ! controlsVisible;
    updatePanelVisibility();
    boxToggle.repaint();
}

// Tells whether the user is busy with the control box: the mouse is over a panel, or a control is
// hovered, dragged or holds the keyboard focus. A hidden box counts as engaged wherever the mouse
// is.
bool DUVodADAudioProcessorEditor::isControlBoxEngaged() const
{
    if (! controlsVisible)
        return true;

    // Converts the screen position to editor coordinates, the space in which the panels' bounds
    // are compared below.
    const auto mouse = getLocalPoint (nullptr, juce::Desktop::getMousePosition());
    // Shrinks the hit areas in proportion to the window, by 24 px a side at a width of 960 and 36
    // px at 1440, so a mouse just inside a panel's outer bounds doesn't count.
    const int inset = rnd ((float) getWidth() * 24.0f / 960.0f);

    if (knobPanel.getBounds().reduced (inset).contains (mouse))
        return true;

    // A fully closed panel still has bounds, so without the reveal test the mouse could hit a
    // panel that isn't there.
    if (advancedPanel.advancedReveal > 0.001f && advancedPanel.getBounds().reduced (inset).contains (mouse))
        return true;

    // Checked apart from the panels because a drag can leave them and keyboard use needs no mouse;
    // the true arguments include child components such as a text field.
    const juce::Component* touchable[] = { &thresholdKnob, &attackKnob, &releaseKnob,
                                           &depthCell, &linkCell, &msCell, &outputCell };
    for (auto* control : touchable)
        if (control->isMouseOverOrDragging (true) || control->hasKeyboardFocus (true))
            return true;

    return false;
}

// Stores both opacities before using them, since applyAdvancedAlphas() reads them from the
// members.
void DUVodADAudioProcessorEditor::applyFadeLevel (float level)
{
    panelAlpha = level;
    // At level 0 the panels vanish but the knobs stay at kKnobFloor; above the floor both share
    // the same level.
    knobAlpha = juce::jmax (controlboxmotion::kKnobFloor, level);

    // Component::setAlpha only repaints when the 8-bit alpha changes.
    for (auto* component : { static_cast<juce::Component*> (&knobPanel), static_cast<juce::Component*> (&boxToggle),
                             static_cast<juce::Component*> (&advancedToggle) })
        component->setAlpha (level);

    juce::Component* knobsAndCaptions[] = { &thresholdKnob, &attackKnob, &releaseKnob,
                                            &thresholdLabel, &attackLabel, &releaseLabel };
    for (auto* component : knobsAndCaptions)
        component->setAlpha (knobAlpha);

    applyAdvancedAlphas();
}
