/*
 * Builds the plug-in's window, ties its controls to the processor's parameters and keeps the two
 * in step. The constructor runs a chain of set-up methods that style the controls, attach them to
 * parameters and install callbacks; from then on the work happens in those callbacks. The graph's
 * animation tick closes undo steps and refreshes the undo and redo buttons, while the preset
 * manager's announcements refresh the preset bar. A faint grain texture is laid over the window by
 * a compositor, or by paintOverChildren when the compositor is not at work. The destructor unhooks
 * what could still call into the window or its styles.
 */
#include "PluginEditor.h"

#include "ParameterTable.h"
#include "editor/FadedComponentImage.h"
#include "editor/NamePanel.h"

namespace
{
    // Default, minimum and maximum are all 16:9, so the limits agree with the fixed aspect ratio
    // that setUpSizeRules derives from the minimum size.
    constexpr int kDefaultWidth = 1440, kDefaultHeight = 810;
    constexpr int kMinWidth = 720, kMinHeight = 405;
    constexpr int kMaxWidth = 2560, kMaxHeight = 1440;
    constexpr int kTooltipDelayMs = 700;
    constexpr int kGrainTileSize = 128;
    // A fixed seed makes the grain pattern the same each time it is built.
    constexpr juce::int64 kGrainSeed = 296611853;
    // Stored in 8 bits, this leaves a grain pixel with an alpha of 2 out of 255 at most.
    constexpr float kGrainAlpha = 2.3f / 255.0f;

    const char* const kHelpOffTip = "Hover help is OFF - click to turn tooltips on";
    const char* const kHelpOnTip = "Hover help is ON - click to turn tooltips off";

    // The source button asks for its text on each state change, hover and press included, so the
    // text is often right already.
    void setTextIfChanged (juce::Button& button, const juce::String& text)
    {
        if (button.getButtonText() != text)
            button.setButtonText (text);
    }
}

// The order of the steps matters. The graph and its backdrops are added first so that later
// children lie above them, and the controls must exist before the attachments, the grain
// compositor and the first layout deal with them.
DUVodADAudioProcessorEditor::DUVodADAudioProcessorEditor (DUVodADAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      display (p)
{
    addGraphAndBackdrops();
    setUpBigKnob (thresholdKnob, thresholdLabel, "THRESHOLD");
    setUpBigKnob (attackKnob, attackLabel, "ATTACK");
    setUpBigKnob (releaseKnob, releaseLabel, "RELEASE");
    outputAttachment = std::make_unique<SliderAttachment> (processorRef.apvts, paramids::output, outputCell);
    setUpAdvancedControls();
    setUpBoxToggleAndFader();
    setUpValueCells();
    setUpStripButtons();
    createAttachments();
    setUpPresetBar();
    setUpTopButtons();

    // Flag, toggle state and tip text must agree here, because toggleHoverHelp flips all three
    // together.
    hoverHelpOn = false;
    helpButton.setToggleState (false, juce::dontSendNotification);
    helpButton.setTooltip (kHelpOffTip);

    setUpGrainCompositor();
    setUpSizeRules();
    // Setting the size triggers resized(), so it comes after the children have been created and
    // added.
    setSize (kDefaultWidth, kDefaultHeight);
}

DUVodADAudioProcessorEditor::~DUVodADAudioProcessorEditor()
{
    // The component owns its cached image, so this call deletes the compositor, whose callback
    // captures this editor. The plain pointer is cleared straight after because it would otherwise
    // dangle.
    setCachedComponentImage (nullptr);
    grainCompositor = nullptr;
    stopTimer();
    // The listener list holds a bare pointer to the fader, which is a separate object from the
    // editor.
    removeMouseListener (&panelFader);
    panelFader.stopTimer();
    // The preset manager belongs to the processor, which lives on after the window closes, so its
    // callbacks must not stay behind.
    processorRef.presetManager.onChange = nullptr;
    processorRef.presetManager.onSettingsEdited = nullptr;
    // These callbacks capture this editor, and a tick during teardown would reach members that are
    // already gone.
    display.onAnimationTick = nullptr;
    display.onCurveVisibilityChanged = nullptr;
    // The tooltip window uses tooltipLaf and is destroyed here, while that look-and-feel still
    // exists.
    tooltipWindow.reset();
    namePanel.reset();
    detachLookAndFeels();
}

//==============================================================================
void DUVodADAudioProcessorEditor::addGraphAndBackdrops()
{
    addAndMakeVisible (display);
    addAndMakeVisible (knobPanel);
    addAndMakeVisible (brandTab);
    // Clicks on the tab go to whatever lies beneath it.
    brandTab.setInterceptsMouseClicks (false, false);
}

// Shared by the threshold, attack and release knobs, and sets looks and drag behaviour only. The
// range and the value text come later, when createAttachments binds the knob to its parameter.
void DUVodADAudioProcessorEditor::setUpBigKnob (GlowKnobSlider& knob, juce::Label& caption, const juce::String& captionText)
{
    knob.setRepaintsOnMouseActivity (true);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 84, 18);
    knob.setColour (juce::Slider::rotarySliderFillColourId, kAmber);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, kGridLine);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.setColour (juce::Slider::textBoxTextColourId, kValGrey);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    knob.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xff1f3546u));
    knob.setLookAndFeel (&knobLaf);
    // A plain drag is absolute; Shift swaps to the fine, velocity-sensitive mode.
    knob.setVelocityModeParameters (0.4, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    knob.setVelocityBasedMode (false);
    addAndMakeVisible (knob);

    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, kStripCap);
    addAndMakeVisible (caption);
}

void DUVodADAudioProcessorEditor::setUpAdvancedControls()
{
    // Added without being shown; updatePanelVisibility below sets the starting state.
    addChildComponent (advancedPanel);
    advancedToggle.horizontal = true;
    advancedToggle.setTooltip ("Advanced - Depth, Stereo Link, Mid/Side, Output");
    advancedToggle.onClick = [this] { toggleAdvancedPanel(); };
    addAndMakeVisible (advancedToggle);
    updatePanelVisibility();
}

void DUVodADAudioProcessorEditor::setUpBoxToggleAndFader()
{
    addAndMakeVisible (boxToggle);
    boxToggle.setTooltip ("Hide / show the control box for a clear view of the graph. Everything keeps working while it is hidden.");
    boxToggle.onClick = [this] { toggleControlBox(); };

    // The fader knows nothing about the controls: it asks through isEngaged whether the box is in
    // use and hands back a level through onAlpha.
    panelFader.isEngaged = [this] { return isControlBoxEngaged(); };
    panelFader.onAlpha = [this] (float level) { applyFadeLevel (level); };
    // Passing true includes nested children, so mouse activity over a knob or cell reaches the
    // fader as well as activity on the bare window.
    addMouseListener (&panelFader, true);

    // Where the graph has a handle under a backdrop, clicks fall through to it.
    auto graphHasTargetAt = [this] (juce::Component& backdrop) {
        // The test keeps a reference to the backdrop, so the backdrop must live as long as the
        // test; both panels passed in below are members of this editor.
        return [this, &backdrop] (juce::Point<int> point) {
            // The point arrives in the backdrop's coordinates and has to be moved into the graph's
            // before the graph can look for a handle there.
            const auto onGraph = display.getLocalPoint (&backdrop, point).toFloat();
            return display.targetAt (onGraph) != DetectorEqDisplay::none;
        };
    };
    knobPanel.passThrough = graphHasTargetAt (knobPanel);
    advancedPanel.passThrough = graphHasTargetAt (advancedPanel);
}

// Shared by the four small cells. They drag like the big knobs, with Shift for fine control, but
// are added hidden.
void DUVodADAudioProcessorEditor::setUpValueCell (LinkCellSlider& cell, const juce::String& name, const juce::String& tooltip)
{
    cell.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    cell.setRepaintsOnMouseActivity (true);
    cell.setTextBoxStyle (juce::Slider::TextBoxRight, false, 10, 10);
    cell.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    cell.setLookAndFeel (&cellLaf);
    cell.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    cell.setVelocityModeParameters (0.4, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    cell.setVelocityBasedMode (false);
    addChildComponent (cell);
    cell.setName (name);
    cell.setTooltip (tooltip);
}

void DUVodADAudioProcessorEditor::setUpValueCells()
{
    setUpValueCell (linkCell, "STEREO LINK",
                    "Stereo Link - how much the two channels share one detection. 100% makes one decision for both (stable image); "
                    "lower values let each side act on its own, which can move the image when one side works harder. "
                    "Applies in Mid/Side mode too: linked, mid and side trigger each other.");
    setUpValueCell (msCell, "MID/SIDE",
                    "Mid/Side - which lane the dynamics act on. MID processes the centre and leaves the sides dry, STEREO (50%) "
                    "processes both, SIDE the reverse. Works with Stereo Link: linked, detection hears BOTH lanes (stable, good "
                    "mastering default); for surgical MID- or SIDE-only work, turn Stereo Link down so each lane is keyed by itself.");
    // 50 is the centre, where both lanes are processed; the parameter table shows it as "OFF".
    msCell.setDoubleClickReturnValue (true, 50.0);
    msCell.hint = "unlink stereo to isolate";
    setUpValueCell (outputCell, "OUTPUT",
                    "Output - a final trim after everything, including Auto Gain. The channel fader sits after every plugin on the "
                    "strip, so it cannot protect a saturator or limiter further down the chain from a hot signal; this can.");
    outputCell.getProperties().set ("bipolarKnob", true);
    setUpValueCell (depthCell, "DEPTH",
                    "Depth - scales the gain reduction itself. 50% is exactly half the reduction, with no dry path to comb against "
                    "or to floor how deep it can go. Auto Gain follows it, since there is less loss to restore.");
    // At 100 the reduction is applied unscaled, which is also the parameter's default.
    depthCell.setDoubleClickReturnValue (true, 100.0);

    thresholdKnob.setTooltip ("Threshold - how far a band must rise before it is pulled down. The dashed amber line on the graph is the same control.");
    attackKnob.setTooltip ("Attack - how fast a band dives once it crosses the threshold.");
    releaseKnob.setTooltip ("Release - how fast a band recovers after the signal drops.");
}

void DUVodADAudioProcessorEditor::setUpStripButtons()
{
    autoGainButton.setLookAndFeel (&stripLaf);
    autoGainButton.setColour (juce::TextButton::textColourOnId, kAmber);
    // A click must not flip the button by itself. clickAutoGain writes the parameter, and the
    // attachment then sets the button from it, so the light follows the parameter when the host
    // changes it too.
    autoGainButton.setClickingTogglesState (false);
    autoGainButton.setTooltip ("Auto Gain - restores the K-weighted loudness the reduction removed. Resets on every DAW play start.");
    addAndMakeVisible (autoGainButton);

    // Unlike Auto Gain, this button flips itself, because its ButtonAttachment passes the toggle
    // state on to the parameter. The source button works the same way.
    deltaButton.setClickingTogglesState (true);
    deltaButton.setLookAndFeel (&stripLaf);
    deltaButton.setColour (juce::TextButton::textColourOnId, kBlue);
    deltaButton.setTooltip ("Delta - solo exactly what Brimel is removing. Invaluable for setting the threshold by ear; remember to switch it back off.");
    addAndMakeVisible (deltaButton);

    sourceButton.setTooltip ("Internal / External - what the detector listens to. INTERNAL is this track's own signal; EXTERNAL is the "
                             "sidechain input (route it to Brimel in your DAW). The audio path is the same either way.");
    sourceButton.setClickingTogglesState (true);
    sourceButton.setLookAndFeel (&stripLaf);
    sourceButton.setColour (juce::TextButton::textColourOnId, kMint);
    // Reacts to the toggle state rather than to clicks, so the caption also follows changes that
    // come from the host or a preset.
    sourceButton.onStateChange = [this] { updateSourceButtonText(); };
    sourceButton.setButtonText ("INTERNAL");
    addAndMakeVisible (sourceButton);

    detectorModeButton.setName ({});
    detectorModeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    detectorModeButton.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    detectorModeButton.setLookAndFeel (&captionLaf);
    addAndMakeVisible (detectorModeButton);
}

// Sliders and self-toggling buttons use the ready-made attachments. Detector mode and Auto Gain
// use a plain ParameterAttachment with their own callbacks, since their buttons show the value but
// do not hold it.
void DUVodADAudioProcessorEditor::createAttachments()
{
    auto& state = processorRef.apvts;

    if (auto* detMode = state.getParameter (paramids::detMode))
    {
        // The callback receives the choice index as a float, 0 for RMS and 1 for Peak, so 0.5
        // separates the two.
        detModeAttachment = std::make_unique<juce::ParameterAttachment> (*detMode, [this] (float value) {
            setTextIfChanged (detectorModeButton, value >= 0.5f ? "PEAK" : "RMS");
        });
        // The attachment reports changes only; without this call the button would show no mode
        // until the parameter first moved.
        detModeAttachment->sendInitialUpdate();
        // Set only once the attachment exists, because clickDetectorMode uses it without a null
        // check. Auto Gain below follows the same rule.
        detectorModeButton.onClick = [this] { clickDetectorMode(); };
    }

    // A slider attachment also takes over the parameter's range and text functions, so the rules
    // in the parameter table decide what the knobs and cells show and accept.
    thresholdAttachment = std::make_unique<SliderAttachment> (state, paramids::threshold, thresholdKnob);
    depthAttachment = std::make_unique<SliderAttachment> (state, paramids::depthAmt, depthCell);
    attackAttachment = std::make_unique<SliderAttachment> (state, paramids::attack, attackKnob);
    releaseAttachment = std::make_unique<SliderAttachment> (state, paramids::release, releaseKnob);
    deltaAttachment = std::make_unique<ButtonAttachment> (state, paramids::delta, deltaButton);
    extScAttachment = std::make_unique<ButtonAttachment> (state, paramids::extSc, sourceButton);
    stereoLinkAttachment = std::make_unique<SliderAttachment> (state, paramids::stereoLink, linkCell);
    msBalanceAttachment = std::make_unique<SliderAttachment> (state, paramids::msBalance, msCell);

    if (auto* autoGain = state.getParameter (paramids::autoGain))
    {
        autoGainAttachment = std::make_unique<juce::ParameterAttachment> (*autoGain, [this] (float value) {
            // Without dontSendNotification this update would count as a click and write the
            // parameter again.
            autoGainButton.setToggleState (value > 0.5f, juce::dontSendNotification);
            autoGainButton.repaint();
        });
        autoGainAttachment->sendInitialUpdate();
        autoGainButton.onClick = [this] { clickAutoGain(); };
    }

    // If the attachment found the toggle state already right, no state change was announced, so
    // the caption is set once here.
    updateSourceButtonText();
}

void DUVodADAudioProcessorEditor::setUpPresetBar()
{
    for (auto* button : { &prevPresetButton, &nextPresetButton, &presetButton, &slotAButton, &slotBButton })
    {
        button->setLookAndFeel (&stripLaf);
        button->setColour (juce::TextButton::textColourOnId, kBlue);
        button->setMouseClickGrabsKeyboardFocus (false); // the arrow keys stay with the graph
        addAndMakeVisible (*button);
    }
    // Overrides the blue that the loop has just set, so the two slots light up in different
    // colours.
    slotAButton.setColour (juce::TextButton::textColourOnId, kAmber);

    prevPresetButton.setTooltip ("Previous preset");
    nextPresetButton.setTooltip ("Next preset");
    presetButton.setTooltip ("Presets - click for Save, Save As, Delete, Copy A/B and the preset list");
    slotAButton.setTooltip ("A/B compare - audition slot A");
    slotBButton.setTooltip ("A/B compare - audition slot B (starts as a copy of A)");

    // The button callbacks keep this reference, which holds because the manager sits in the
    // processor and outlives the buttons.
    auto& presets = processorRef.presetManager;
    prevPresetButton.onClick = [&presets] { presets.loadRelative (-1); };
    nextPresetButton.onClick = [&presets] { presets.loadRelative (1); };
    presetButton.onClick = [this] { showPresetMenu(); };
    slotAButton.onClick = [&presets] { presets.setSlot (0); };
    slotBButton.onClick = [&presets] { presets.setSlot (1); };

    // The manager may announce from any thread; the bar is refreshed on the
    // message thread, and only while this editor still exists.
    presets.onChange = [safeThis = juce::Component::SafePointer<DUVodADAudioProcessorEditor> (this)] {
        juce::MessageManager::callAsync ([safeThis] {
            if (safeThis != nullptr)
                safeThis->refreshPresetBar();
        });
    };
    // This copies the function, so onChange has to be assigned first. Both events then lead to the
    // same refresh.
    presets.onSettingsEdited = presets.onChange;
    refreshPresetBar();
}

void DUVodADAudioProcessorEditor::setUpTopButtons()
{
    helpButton.setLookAndFeel (&stripLaf);
    helpButton.setColour (juce::TextButton::textColourOnId, kMint);
    helpButton.setClickingTogglesState (false);
    helpButton.onClick = [this] { toggleHoverHelp(); };
    addAndMakeVisible (helpButton);

    curveToggle.setTooltip ("Show / hide the detector curves (filter + bell). Always active - this only controls the display");
    curveToggle.setClickingTogglesState (false);
    curveToggle.onClick = [this] { toggleCurves(); };
    curveToggle.setToggleState (display.showCurves, juce::dontSendNotification);
    addAndMakeVisible (curveToggle);
    // The button is set from display.showCurves and not from its own clicks, so it stays right
    // whichever code flips the flag and calls this.
    display.onCurveVisibilityChanged = [this] {
        curveToggle.setToggleState (display.showCurves, juce::dontSendNotification);
        curveToggle.repaint();
    };

    undoButton.setTooltip ("Undo - steps back through every change: knob moves, graph drags, type-ins, preset loads and A/B switches alike.");
    redoButton.setTooltip ("Redo - steps forward again after an undo.");
    // Refreshing here updates the buttons at once instead of on the next animation tick.
    undoButton.onClick = [this] { processorRef.undoManager.undo(); refreshHistoryButtons(); };
    redoButton.onClick = [this] { processorRef.undoManager.redo(); refreshHistoryButtons(); };
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    display.onAnimationTick = [this] { onAnimationTick(); };
    refreshHistoryButtons();
}

void DUVodADAudioProcessorEditor::setUpSizeRules()
{
    // Resizing is allowed, but JUCE's built-in corner is turned off in favour of the one created
    // below.
    setResizable (true, false);
    setResizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    // 720 / 405 gives about 1.778. The corner component below works with the same constrainer, so
    // dragging it obeys both the limits and the ratio.
    getConstrainer()->setFixedAspectRatio ((double) kMinWidth / (double) kMinHeight);

    cornerResizer = std::make_unique<juce::ResizableCornerComponent> (this, getConstrainer());
    cornerResizer->setAlpha (1.0f);
    addAndMakeVisible (*cornerResizer);
    // Stays above the other children so that it can be grabbed; false keeps it from taking
    // keyboard focus.
    cornerResizer->toFront (false);
}

//==============================================================================
void DUVodADAudioProcessorEditor::onAnimationTick()
{
    // Closing the running transaction once the mouse is released makes each
    // drag on a knob, a cell or the graph a single undo step.
    auto& history = processorRef.undoManager;
    // While a button is held the transaction stays open, so the many small changes of one drag
    // collect in it. An empty transaction needs no closing.
    if (! juce::Desktop::getInstance().getMainMouseSource().isDragging()
        && history.getNumActionsInCurrentTransaction() > 0)
    {
        // The parameter tree follows the parameters on its own slower timer; the
        // values it has not taken in yet belong to the edit that just ended.
        processorRef.apvts.copyState();
        // Has to follow the flush above: values taken into the tree after this call would land in
        // the next step, and undoing one drag would take two clicks.
        history.beginNewTransaction();
    }

    // Runs on each tick because the history also changes without a click on undo or redo, for
    // instance after a drag.
    refreshHistoryButtons();
}

// The tooltip window exists only while help is on, so switching help off destroys it instead of
// hiding it.
void DUVodADAudioProcessorEditor::toggleHoverHelp()
{
    hoverHelpOn = ! hoverHelpOn;
    if (hoverHelpOn)
    {
        if (tooltipWindow == nullptr)
        {
            tooltipWindow = std::make_unique<juce::TooltipWindow> (this, kTooltipDelayMs);
            tooltipWindow->setLookAndFeel (&tooltipLaf);
        }
        helpButton.setTooltip (kHelpOnTip);
    }
    else
    {
        tooltipWindow.reset();
        helpButton.setTooltip (kHelpOffTip);
    }
    helpButton.setToggleState (hoverHelpOn, juce::dontSendNotification);
}

void DUVodADAudioProcessorEditor::toggleCurves()
{
    display.showCurves = ! display.showCurves;
    // The callback refreshes the button. It is checked because it may be empty, as it is once the
    // destructor has cleared it.
    if (display.onCurveVisibilityChanged)
        display.onCurveVisibilityChanged();
    display.repaint();
}

// Returns the value in the parameter's own units, not the host's 0 to 1 scale. An unknown ID gives
// 0, which the click handlers take as off or RMS.
float DUVodADAudioProcessorEditor::parameterValue (const char* parameterId) const
{
    if (auto* parameter = processorRef.apvts.getParameter (parameterId))
        return parameter->convertFrom0to1 (parameter->getValue());
    return 0.0f;
}

void DUVodADAudioProcessorEditor::clickAutoGain()
{
    // A complete gesture wraps the change in begin and end messages, so a host records the click
    // as one finished edit. The button itself is updated by the attachment's callback.
    autoGainAttachment->setValueAsCompleteGesture (parameterValue (paramids::autoGain) > 0.5f ? 0.0f : 1.0f);
}

void DUVodADAudioProcessorEditor::clickDetectorMode()
{
    // Flips between index 0 and 1, splitting at 0.5 just as the button text does.
    detModeAttachment->setValueAsCompleteGesture (parameterValue (paramids::detMode) >= 0.5f ? 0.0f : 1.0f);
}

void DUVodADAudioProcessorEditor::updateSourceButtonText()
{
    setTextIfChanged (sourceButton, sourceButton.getToggleState() ? "EXTERNAL" : "INTERNAL");
}

//==============================================================================
void DUVodADAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The window is declared opaque, so pixels that no child covers must be filled here or old
    // content could remain visible.
    g.fillAll (kPanel);
}

void DUVodADAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // Painting through the compositor, which lays the grain itself afterwards.
    if (grainCompositor != nullptr && grainCompositor->isCompositing())
        return;

    // Called for its side effect: the loop below reads grainTile directly and needs it built.
    builtGrainTile();

    // The same as filling the bounds with the tile repeated from the origin,
    // but blitting whole tiles is several times faster in the software renderer.
    const auto area = g.getClipBounds().getIntersection (getLocalBounds());
    // The tile's pixels carry their own faint alpha, so it is drawn at full opacity.
    g.setOpacity (1.0f);
    // Rounding down to a multiple of 128 keeps tiles on a grid fixed to the origin, so a partial
    // repaint matches the grain around it. A clip from x = 300 to 500 starts at 300 / 128 * 128 =
    // 256 and draws tiles at 256 and 384.
    for (int y = (area.getY() / kGrainTileSize) * kGrainTileSize; y < area.getBottom(); y += kGrainTileSize)
        for (int x = (area.getX() / kGrainTileSize) * kGrainTileSize; x < area.getRight(); x += kGrainTileSize)
            g.drawImageAt (grainTile, x, y);
}

// Builds the tile on first use. The compositor and paintOverChildren share it, so both ways of
// painting give the same grain.
const juce::Image& DUVodADAudioProcessorEditor::builtGrainTile()
{
    if (grainTile.isNull())
        buildGrainTile();
    return grainTile;
}

void DUVodADAudioProcessorEditor::setUpGrainCompositor()
{
    // The editor covers every pixel: the graph fills it and paint fills the rest.
    setOpaque (true);
    // The compositor gets a function instead of an image, so the tile need not exist yet.
    auto compositor = std::make_unique<GrainCompositor> (*this, [this]() -> const juce::Image& { return builtGrainTile(); });
    // The plain pointer is taken before release() hands ownership to the component;
    // paintOverChildren needs it to ask whether the compositor is painting.
    grainCompositor = compositor.get();
    setCachedComponentImage (compositor.release());

    // The control box fades while it is not in use; the moving graph behind
    // it then blends it in from images instead of painting it afresh.
    FadedComponentImage::attachTo ({ &knobPanel, &boxToggle, &advancedToggle, &advancedPanel,
                                     &thresholdKnob, &attackKnob, &releaseKnob,
                                     &thresholdLabel, &attackLabel, &releaseLabel,
                                     &outputCell, &depthCell, &linkCell, &msCell });
}

void DUVodADAudioProcessorEditor::buildGrainTile()
{
    // White pixels with varying alpha can only lighten what lies beneath, each by a tiny random
    // amount.
    grainTile = juce::Image (juce::Image::ARGB, kGrainTileSize, kGrainTileSize, true);
    juce::Random random (kGrainSeed);
    for (int y = 0; y < kGrainTileSize; ++y)
        for (int x = 0; x < kGrainTileSize; ++x)
            grainTile.setPixelAt (x, y, juce::Colours::white.withAlpha (random.nextFloat() * kGrainAlpha));
}

// The look-and-feel objects must not be destroyed while a component still uses them. This list
// covers the controls that were given one during set-up, so a control newly given one has to be
// added here. The tooltip window is absent because the destructor deletes it beforehand.
void DUVodADAudioProcessorEditor::detachLookAndFeels()
{
    juce::Component* styled[] = {
        &prevPresetButton, &nextPresetButton, &presetButton, &slotAButton, &slotBButton,
        &thresholdKnob, &attackKnob, &releaseKnob,
        &depthCell, &msCell, &outputCell, &linkCell,
        &autoGainButton, &deltaButton, &sourceButton, &detectorModeButton, &helpButton,
    };
    for (auto* component : styled)
        component->setLookAndFeel (nullptr);
}
