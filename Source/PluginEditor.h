/*
 * Holds the window's controls, the parameter attachments and the small state shared by layout,
 * preset handling and the sliding Advanced panel. A click flips the panel's open flag, the timer
 * then steps advancedPanel.advancedReveal, and layoutKnobArea() and applyAdvancedAlphas() turn
 * that value into positions and opacity. Preset actions go through processorRef.presetManager, and
 * refreshPresetBar() copies its state back to the buttons. Members are destroyed in reverse order
 * of declaration, so moving one can change what still exists when another goes.
 */
#pragma once

#include "PluginProcessor.h"
#include "editor/EditorParts.h"
#include "editor/GrainCompositor.h"
#include "editor/PanelFader.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in window: the spectrum graph fills it; the preset bar, the history
// and help buttons, the floating control box with its Advanced panel and the
// bottom strip of switches sit on top of it.
class DUVodADAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    private juce::Timer
{
public:
    using SystemTooltipLookAndFeel = ::SystemTooltipLookAndFeel;
    class NamePanel;

    explicit DUVodADAudioProcessorEditor (DUVodADAudioProcessor&);
    ~DUVodADAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    // Takes a key only while the naming panel is visible and its field lacks the focus; otherwise
    // it returns false and the key travels on.
    bool keyPressed (const juce::KeyPress&) override;

    // Preset bar, history and naming.
    void refreshPresetBar();
    // Touches a button only when its enabled state differs from the undo manager's answer, so
    // repeated calls cause no needless repaints.
    void refreshHistoryButtons();
    void showPresetMenu();
    // The preset menu as it would open now; presetNames receives the listed names.
    juce::PopupMenu createPresetMenu (juce::StringArray& presetNames);
    // presetNames must be the list the menu was built from, because a preset's result is turned
    // into an index into it; a list read again later could point to another preset. Result 0 means
    // nothing was chosen.
    void handlePresetMenuResult (int result, const juce::StringArray& presetNames);
    void returnKeyboardAfterPresetMenu();
    void openNamePanel();
    // Hides the panel at once but deletes it in a later message, so for a short time namePanel is
    // non-null yet invisible.
    void dismissNamePanel();

    // Layout and control-box motion.
    void layoutKnobArea();
    void updatePanelVisibility();

private:
    friend class EditorTestAccess;

    DUVodADAudioProcessor& processorRef;

    juce::TextButton prevPresetButton { "<" };
    juce::TextButton nextPresetButton { ">" };
    juce::TextButton presetButton;
    juce::TextButton slotAButton { "A" };
    juce::TextButton slotBButton { "B" };
    MenuLookAndFeel menuLaf;
    DetectorEqDisplay display;
    KnobTextLookAndFeel knobLaf;
    GlowKnobSlider thresholdKnob, attackKnob, releaseKnob;
    juce::Label thresholdLabel, attackLabel, releaseLabel;
    AdvancedPanel advancedPanel;
    PanelToggleButton advancedToggle { "panelToggle" };
    LinkCellSlider depthCell;
    LinkCellSlider msCell;
    LinkCellSlider outputCell;
    BrandTab brandTab;
    FloatingKnobPanel knobPanel;
    PanelToggleButton boxToggle { "panelToggle" };
    PanelFader panelFader;
    // Destroyed before the cells declared above it, so a cell still using it has to let go of it
    // first.
    ValueCellLookAndFeel cellLaf;
    // Last opacities set by applyFadeLevel(); kept so that a reveal step can recompute the
    // Advanced panel's opacity without a new fade level.
    float knobAlpha = 1.0f, panelAlpha = 1.0f;
    CaptionButtonLookAndFeel captionLaf;
    StripButtonLookAndFeel stripLaf;
    std::unique_ptr<juce::ResizableCornerComponent> cornerResizer;
    juce::TextButton autoGainButton { "AUTO GAIN" };
    // Null while no name is being asked for; resized() and the menu handling test for that.
    std::unique_ptr<NamePanel> namePanel;
    juce::TextButton deltaButton { "DELTA" };
    juce::TextButton sourceButton { "INTERNAL" };
    RightClickButton detectorModeButton;
    LinkCellSlider linkCell;
    SystemTooltipLookAndFeel tooltipLaf;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::Image grainTile;
    GrainCompositor* grainCompositor = nullptr; // owned by the component as its cached image
    juce::TextButton helpButton { "?" };
    CurveToggleButton curveToggle { "curveToggle" };
    HistoryButton undoButton { "undo", false };
    HistoryButton redoButton { "redo", true };
    bool hoverHelpOn = false;
    // Cleared while the user has the control box hidden. It is separate from advancedOpen, so
    // showing the box again brings the Advanced panel back as it was.
    bool controlsVisible = true;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    // The attachments come after the controls they listen to, so they are destroyed first and can
    // still unregister from live sliders and buttons.
    std::unique_ptr<SliderAttachment> outputAttachment;
    std::unique_ptr<juce::ParameterAttachment> detModeAttachment;
    std::unique_ptr<SliderAttachment> thresholdAttachment;
    std::unique_ptr<SliderAttachment> depthAttachment;
    std::unique_ptr<SliderAttachment> attackAttachment;
    std::unique_ptr<SliderAttachment> releaseAttachment;
    std::unique_ptr<ButtonAttachment> deltaAttachment;
    std::unique_ptr<ButtonAttachment> extScAttachment;
    std::unique_ptr<SliderAttachment> stereoLinkAttachment;
    std::unique_ptr<SliderAttachment> msBalanceAttachment;
    std::unique_ptr<juce::ParameterAttachment> autoGainAttachment;

    // Construction steps.
    void addGraphAndBackdrops();
    void setUpBigKnob (GlowKnobSlider& knob, juce::Label& caption, const juce::String& captionText);
    void setUpAdvancedControls();
    void setUpBoxToggleAndFader();
    void setUpValueCell (LinkCellSlider& cell, const juce::String& name, const juce::String& tooltip);
    void setUpValueCells();
    void setUpStripButtons();
    void createAttachments();
    void setUpPresetBar();
    void setUpTopButtons();
    void setUpSizeRules();

    // Behaviour.
    void onAnimationTick();
    void toggleHoverHelp();
    void toggleCurves();
    void clickAutoGain();
    void clickDetectorMode();
    void updateSourceButtonText();
    void toggleAdvancedPanel();
    void toggleControlBox();
    void timerCallback() override;
    bool isControlBoxEngaged() const;
    // Takes the opacity of the panels; the knobs and captions follow it only down to a fixed
    // floor.
    void applyFadeLevel (float level);
    void applyAdvancedAlphas();
    float parameterValue (const char* parameterId) const;

    void buildGrainTile();
    const juce::Image& builtGrainTile();
    void setUpGrainCompositor();
    void detachLookAndFeels();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DUVodADAudioProcessorEditor)
};
