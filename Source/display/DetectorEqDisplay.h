#pragma once

#include "BandGridSnapshot.h"
#include "CachedLayer.h"
#include "FilledBackdrop.h"
#include "ui/MenuLookAndFeel.h"
#include "ui/OutsidePressWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class DUVodADAudioProcessor;
class DirectFrame;
namespace displaygeometry { struct Scale; }
namespace spectrumlayers { struct CurveFrame; struct LayerInputs; }
namespace graphpaint { struct FilterEdges; }

// The spectrum graph that fills the editor: live input, side-chain and output
// spectra, the gain-reduction line, the dashed threshold line with its tilt,
// and the detector's high-pass, low-pass and bias bell, all of which can be
// dragged, scrolled, typed and set from menus. Only one display in the whole
// process animates at a time; the others show a paused overlay until clicked.
//
// Message thread only. The class is split by concern over several files:
// geometry and hit-testing, rendering, animation and gating, interaction.
class DetectorEqDisplay : public juce::Component,
                          public juce::SettableTooltipClient,
                          public juce::Timer
{
public:
    // The graph's draggable things.
    enum Target : int32_t
    {
        none = 0,
        highPass = 1,      // scHpfFreq
        lowPass = 2,       // scLpfFreq
        thresholdLine = 3, // threshold, tilt
        bell = 4           // scBellFreq, scBellGain, scBellQ
    };

    explicit DetectorEqDisplay (DUVodADAudioProcessor& processorToUse);
    ~DetectorEqDisplay() override;

    // Component
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // SettableTooltipClient
    juce::String getTooltip() override;

    // Geometry
    Target targetAt (juce::Point<float> position) const;
    juce::Rectangle<float> freqReadoutBounds (Target target) const;
    juce::Rectangle<float> thresholdValueBounds() const;
    // The whole threshold readout's text ("THR -20.6 dB   -3.0 dB/oct") and its row.
    juce::Rectangle<float> thresholdReadoutTextBounds() const;
    float thresholdReadoutRowTop() const;
    // The band the no-side-chain notice is centred in.
    juce::Rectangle<float> sidechainNoticeBounds() const;

    // Activity among all open displays
    static void claimActive (DetectorEqDisplay* display);
    void applyGuiGating();

    // Menus and type-in editing
    void showThresholdMenu (juce::Point<int> screenPosition);
    void showBellMenu (juce::Point<int> screenPosition);
    void showLineMenu (Target edge, juce::Point<int> screenPosition);
    void showFreqEditor (Target target);

    // The three menus' contents and what their results do.
    juce::PopupMenu lineMenu (Target edge);
    void applyLineMenuResult (Target edge, int result);
    juce::PopupMenu thresholdMenu();
    void applyThresholdMenuResult (int result);
    juce::PopupMenu bellMenu();
    void applyBellMenuResult (int result);
    void showBellEditor (int cell);
    void commitFreqEdit();

    //==========================================================================
    std::function<void()> onCurveVisibilityChanged; // after the display's menus toggled showCurves
    std::function<void()> onAnimationTick;          // at the end of every animation tick

    bool isActiveDisplay = true;
    bool wasShowing = false;

    DUVodADAudioProcessor& processor;
    juce::RangedAudioParameter* bellFreqParam = nullptr;
    juce::RangedAudioParameter* bellGainParam = nullptr;
    juce::RangedAudioParameter* bellQParam = nullptr;
    juce::RangedAudioParameter* hpfFreqParam = nullptr;
    juce::RangedAudioParameter* hpfSlopeParam = nullptr;
    juce::RangedAudioParameter* lpfFreqParam = nullptr;
    juce::RangedAudioParameter* lpfSlopeParam = nullptr;
    juce::RangedAudioParameter* thresholdParam = nullptr;
    juce::RangedAudioParameter* tiltParam = nullptr;
    juce::RangedAudioParameter* extScParam = nullptr;
    juce::RangedAudioParameter* linkModeParam = nullptr;

    Target dragTarget = none;
    Target hoverTarget = none;
    Target wheelTarget = none;          // what the current wheel gesture moves
    juce::Point<float> wheelPosition;   // where the pointer stood for it
    bool animating = false;
    bool hasBeenShown = false;
    juce::RangedAudioParameter* dragParam = nullptr;
    MenuLookAndFeel menuLookAndFeel;
    juce::TextEditor valueEditor;
    OutsidePressWatcher valueEditorCloser { valueEditor, [this] { commitFreqEdit(); } };
    Target editTarget = none;
    float hpfReadoutAlpha = 0.0f, lpfReadoutAlpha = 0.0f;
    float bellCellAlpha[3] {};
    int32_t bellEditField = 0;  // 0 none, 1 frequency, 2 gain, 3 Q
    int32_t hoverReadout = 0;   // 0 none, 1 high-pass, 2 low-pass, 3 threshold
    bool showCurves = false;
    float maxReductionDb = 0.0f;
    int32_t morphFrames = 0;
    int32_t lastLinkState = -9; // -9: not yet seen
    bool bandOverlay = false;
    bool linkFilters = false;
    bool linkedDrag = false;
    double linkStartHpfHz = 20.0, linkStartLpfHz = 20000.0;
    float lastDragY = 0.0f;
    double fineBase = 0.0;
    bool fineActive = false;
    double fineBellGain = 0.0;
    bool qDragActive = false;
    juce::Point<float> lastBellPos;
    float qStartY = 0.0f;
    double qStart = 1.0;
    float lastDragX = 0.0f;
    Target lastFilterTarget = highPass;
    float inputCurve[duvodad::kMaxBands] {}, inputCurvePrev[duvodad::kMaxBands] {};
    float reductionCurve[duvodad::kMaxBands] {}, reductionCurvePrev[duvodad::kMaxBands] {};
    double lastTickMs = 0.0;
    double tickIntervalMs = 33.3;
    std::unique_ptr<juce::VBlankAttachment> vblankAttachment;
    double lastVblankSec = 0.0;
    double vblankPeriodSec = 0.0;
    uint32_t vblankCounter = 0;
    float scCurve[duvodad::kMaxBands] {}, scCurvePrev[duvodad::kMaxBands] {};
    bool scActive = false;
    bool scActivePrev = false;
    bool scMissing = false;
    int32_t gridCountSeen = 0;
    double gridStepSeen = 0.25;
    BandGridSnapshot gridSnapshot;
    int32_t analysisCountSeen = 0;
    double analysisStepSeen = 0.125;
    bool hasHistory = false;

    // Layers kept between paints: the background with its hatched zones and
    // grids, the two fades and the gradient of the output fill. Each is drawn
    // again as soon as the size, the pixel scale or a setting it shows changes.
    CachedLayer backdropLayer { juce::Image::RGB };
    CachedLayer topFadeLayer { juce::Image::ARGB };
    CachedLayer bottomFadeLayer { juce::Image::ARGB };
    CachedLayer outputGradientLayer { juce::Image::ARGB };
    FilledBackdrop filledBackdrop; // the backdrop with the output gradient over it
    // Off only for reference renders in tests, which then draw everything anew.
    void setLayerCachingEnabled (bool shouldCache);

    // What the ticks repaint: only the parts of the graph the live layers
    // move in, and the whole graph only when anything else paint shows has
    // changed. A still graph with nothing changing repaints nothing.
    juce::RectangleList<int> movingRegion;          // moving until the next tick
    juce::RectangleList<int> previousMovingRegion;  // moved during the previous tick
    juce::RectangleList<int> pendingRegion;         // for the next screen refresh to repaint
    bool finalFramePainted = true;                  // the curves were painted at their tick values
    std::vector<double> shownSettings;              // everything else paint shows, at the last tick

    static juce::Array<DetectorEqDisplay*> s_instances; // least to most recently activated
    static DetectorEqDisplay* s_active;

    // One animation tick (also driven directly by tests and benchmarks).
    void timerCallback() override;
    // One screen-refresh callback with its timestamp in seconds.
    void handleVBlank (double timestampSec);

    // Parameter access: plain values in, host-notifying writes out.
    static double plainValue (const juce::RangedAudioParameter* parameter, double fallback);
    static void writePlainValue (juce::RangedAudioParameter* parameter, double plain);
    static void writeAsGesture (juce::RangedAudioParameter* parameter, double plain);

private:
    // Current parameter values (the defaults stand in for a missing parameter).
    double hpfHz() const { return plainValue (hpfFreqParam, 20.0); }
    double lpfHz() const { return plainValue (lpfFreqParam, 20000.0); }
    double thresholdDb() const { return plainValue (thresholdParam, 0.0); }
    double tiltDbPerOct() const { return plainValue (tiltParam, 0.0); }
    double bellHz() const { return plainValue (bellFreqParam, 632.0); }
    double bellGainDb() const { return plainValue (bellGainParam, 0.0); }
    double bellQ() const { return plainValue (bellQParam, 1.0); }

    void setUpValueEditor();
    void giveKeyboardToValueEditor();
    void closeValueEditor();
    void toggleCurves();
    void applyVisibilityRule();
    void startAnimating();
    void stopAnimating();

    // Parts of the pointer, wheel and key handling
    int readoutAt (juce::Point<float> position) const;
    void openMenuFor (Target target, juce::Point<int> screenPosition);
    bool openBellCellEditorAt (juce::Point<float> position);
    bool openReadoutEditorAt (juce::Point<float> position);
    void resetBellOneStep();
    void beginDrag (Target target, juce::Point<float> position);
    void beginBellDrag (juce::Point<float> position);
    void beginLineDrag (Target target, juce::Point<float> position);
    void dragThresholdLine (juce::Point<float> position, bool fine);
    void dragLinkedEdges (float x, bool fine);
    void dragEdge (float x, bool fine);
    void dragBellQ (float y);
    void dragBell (juce::Point<float> position, bool fine);
    double frequencyAtX (float x) const;
    Target wheelTargetFor (const juce::MouseEvent& e);
    void nudge (Target target, double steps, bool fine);

    // Parts of the type-in editing
    void revealValueEditor();
    void cancelValueEdit();
    juce::String bellCellText (int cell) const;
    void commitFrequencyText (const juce::String& text, Target target, int bellField);
    void commitLevelText (const juce::String& text, int bellField);
    void commitQText (const juce::String& text);

    // Parts of the animation tick
    struct LayoutChange;
    LayoutChange takeLayout();
    void updateInputCurve (const LayoutChange&, const float* analyserPeaks, const float* detectorPeaks);
    void updateReductionCurve (const LayoutChange&, const float* reductionPeaks);
    void updateSidechainCurve (const LayoutChange&, bool hadHistory);
    void updateReadoutVisibility();
    std::vector<double> currentShownSettings() const;
    juce::RectangleList<int> liveLayersRegion (bool sidechainWasActive) const;
    void scheduleRepaints (bool sidechainWasActive);
    void followScreenRefresh (bool shouldFollow);
    void repaintPendingRegion();

    // Rendering: each painter's inputs gathered from the current state.
    juce::String frequencyText (double hz) const;
    juce::String thresholdReadoutSuffix() const;
    double displaySampleRate() const;
    const juce::Path& detectorCurve (const displaygeometry::Scale&, float accuracy);
    void paintDetector (juce::Graphics&, const displaygeometry::Scale&);
    spectrumlayers::CurveFrame interpolatedCurves();
    spectrumlayers::LayerInputs liveLayerInputs (const spectrumlayers::CurveFrame&, const DirectFrame*);
    void paintThresholdLine (juce::Graphics&, const displaygeometry::Scale&);
    graphpaint::FilterEdges filterEdges (const displaygeometry::Scale&) const;
    void paintEdgeReadouts (juce::Graphics&, const displaygeometry::Scale&);
    void paintThresholdReadout (juce::Graphics&, const displaygeometry::Scale&, const graphpaint::FilterEdges&);
    void paintReductionLine (juce::Graphics&, const spectrumlayers::LayerInputs&, const displaygeometry::Scale&);
    // The threshold line's dashes, built again only when the line moves.
    const juce::Path& thresholdDashes (juce::Line<float> line, float thickness);

    struct CachedDashes
    {
        std::array<float, 5> key {};
        juce::Path path;
    };
    CachedDashes cachedDashes;
    struct CachedDetectorCurve
    {
        std::array<double, 11> key {};
        juce::Path path; // already stroked
    };
    CachedDetectorCurve cachedDetectorCurve;
    bool dashCachingEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectorEqDisplay)
};
