/*
 * Checks the plug-in editor as a whole: where its controls lie, which component takes a click, and
 * how buttons, parameters and the undo history follow one another. The fixture supplies the
 * processor, the editor and an access object that reaches the editor's parts. Many tests act on
 * one side, with a click or a parameter change, and read the result on the other. Fades and
 * reveals are stepped by hand, so their results do not hang on real time; messages are pumped
 * where work is left to the message thread. Expected bounds are written out in pixels for 1440 x
 * 810 unless a test resizes the editor.
 */
#include "EditorTestSupport.h"

#include "ParameterTable.h"

using namespace editortest;
using Rect = juce::Rectangle<int>;

using EditorShell = EditorFixture;

TEST_F (EditorShell, OpensAtDefaultSizeWithHoverHelpOffAndAdvancedHidden)
{
    EXPECT_EQ (editor->getWidth(), 1440);
    EXPECT_EQ (editor->getHeight(), 810);
    EXPECT_FALSE (access->hoverHelpOn());
    EXPECT_EQ (access->tooltipWindow(), nullptr);
    EXPECT_FALSE (access->helpButton().getToggleState());
    EXPECT_EQ (access->helpButton().getTooltip(), "Hover help is OFF - click to turn tooltips on");

    EXPECT_FALSE (access->advancedPanel().isVisible());
    for (auto* cell : { &access->outputCell(), &access->depthCell(), &access->linkCell(), &access->msCell() })
        EXPECT_FALSE (cell->isVisible()) << cell->getName();

    // Hidden cells do not react to the mouse: nothing under a cell's centre is the cell.
    editor->setVisible (true);
    // The cell keeps its bounds while hidden: (1044, 595, 270, 33) gives the centre (1179, 611).
    // The editor itself had to be made visible first, because getComponentAt finds nothing in an
    // invisible component.
    const auto cellCentre = access->outputCell().getBounds().getCentre();
    auto* hit = editor->getComponentAt (cellCentre);
    // With no hit at all, the two negative checks below would pass without proving anything.
    ASSERT_NE (hit, nullptr);
    EXPECT_NE (hit, &access->outputCell());
    EXPECT_FALSE (access->outputCell().isParentOf (hit));
}

// Child order is both paint order and click priority: index 0 is painted first and asked last for
// a click. The graph fills the window, so anywhere higher in the order it would cover the
// controls; the resizer must stay last to remain within reach.
TEST_F (EditorShell, GraphIsAtTheBottomAndTheResizerOnTop)
{
    ASSERT_GT (editor->getNumChildComponents(), 2);
    EXPECT_EQ (editor->getChildComponent (0), &access->display());
    EXPECT_EQ (editor->getChildComponent (1), &access->knobPanel());
    EXPECT_EQ (editor->getChildComponent (2), &access->brandTab());
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), access->cornerResizer());
    // Both flags start as true, so a false can only have been written by the call. The brand tab
    // lies over the graph and lets clicks pass through.
    bool self = true, children = true;
    access->brandTab().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST_F (EditorShell, LayoutAtDefaultSizeWithAdvancedClosedAndOpen)
{
    // Holds only the x positions, because y and sizes are the same in both states. Opening moves
    // everything left by 153. Closed, the knob box is centred alone: 384 + 672 / 2 = 720. Open,
    // box and panel are centred as a pair: from 231 to 843 + 366 = 1209, whose middle is 720
    // again.
    struct Expected
    {
        int knobPanelX, firstColumnX, boxToggleX, advancedToggleX, advancedPanelX, cellX;
    };
    const Expected closed { 384, 441, 426, 990, 996, 1044 };
    const Expected open { 231, 288, 273, 837, 843, 891 };

    auto check = [this] (const Expected& e) {
        EXPECT_EQ (access->knobPanel().getBounds(), Rect (e.knobPanelX, 555, 672, 213));
        juce::Component* labels[] = { &access->thresholdLabel(), &access->attackLabel(), &access->releaseLabel() };
        juce::Component* knobs[] = { &access->thresholdKnob(), &access->attackKnob(), &access->releaseKnob() };
        // The columns are 190 apart, so closed they start at 441, 631 and 821. Each knob begins
        // where its label ends: 599 + 24 = 623.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (labels[i]->getBounds(), Rect (e.firstColumnX + 190 * i, 599, 178, 24)) << i;
            EXPECT_EQ (knobs[i]->getBounds(), Rect (e.firstColumnX + 190 * i, 623, 178, 101)) << i;
        }
        EXPECT_EQ (access->boxToggle().getBounds(), Rect (e.boxToggleX, 702, 24, 24));
        EXPECT_EQ (access->advancedToggle().getBounds(), Rect (e.advancedToggleX, 702, 24, 24));
        EXPECT_EQ (access->advancedPanel().getBounds(), Rect (e.advancedPanelX, 555, 366, 213));
        // The cells are stacked without gaps, 33 high each, from 595 down to 727.
        EXPECT_EQ (access->outputCell().getBounds(), Rect (e.cellX, 595, 270, 33));
        EXPECT_EQ (access->depthCell().getBounds(), Rect (e.cellX, 628, 270, 33));
        EXPECT_EQ (access->linkCell().getBounds(), Rect (e.cellX, 661, 270, 33));
        EXPECT_EQ (access->msCell().getBounds(), Rect (e.cellX, 694, 270, 33));
    };

    // The top bar and the bottom row are checked once, outside the lambda, since their expected
    // places do not depend on the Advanced state.
    EXPECT_EQ (access->prevPresetButton().getBounds(), Rect (1092, 6, 24, 27));
    EXPECT_EQ (access->presetButton().getBounds(), Rect (1116, 6, 213, 27));
    EXPECT_EQ (access->nextPresetButton().getBounds(), Rect (1329, 6, 24, 27));
    EXPECT_EQ (access->slotAButton().getBounds(), Rect (1365, 6, 30, 27));
    EXPECT_EQ (access->slotBButton().getBounds(), Rect (1395, 6, 30, 27));
    EXPECT_EQ (access->helpButton().getBounds(), Rect (1056, 6, 27, 27));
    EXPECT_EQ (access->curveToggle().getBounds(), Rect (1023, 6, 27, 27));
    EXPECT_EQ (access->redoButton().getBounds(), Rect (990, 6, 27, 27));
    EXPECT_EQ (access->undoButton().getBounds(), Rect (957, 6, 27, 27));
    EXPECT_EQ (access->brandTab().getBounds(), Rect (555, 0, 330, 50));
    EXPECT_EQ (access->cornerResizer()->getBounds(), Rect (1401, 771, 39, 39));
    EXPECT_EQ (access->display().getBounds(), Rect (0, 0, 1440, 810));
    // The bottom row splits the width in quarters of 1440 / 4 = 360 and leaves 2 pixels on both
    // sides of a button: 360 - 4 = 356, with the starts at 2, 362, 722 and 1082.
    EXPECT_EQ (access->autoGainButton().getBounds(), Rect (2, 767, 356, 41));
    EXPECT_EQ (access->deltaButton().getBounds(), Rect (362, 767, 356, 41));
    EXPECT_EQ (access->sourceButton().getBounds(), Rect (722, 767, 356, 41));
    EXPECT_EQ (access->detectorModeButton().getBounds(), Rect (1082, 767, 356, 41));

    {
        SCOPED_TRACE ("closed");
        check (closed);
    }

    click (access->advancedToggle());
    EXPECT_TRUE (access->advancedPanel().isVisible());
    // The panel is already visible right after the click, but the open layout holds only once the
    // reveal has run to exactly 1, so it is settled before the bounds are checked.
    EXPECT_EQ (access->settleReveal(), 32);
    EXPECT_EQ (access->advancedPanel().advancedReveal, 1.0f);
    {
        SCOPED_TRACE ("open");
        check (open);
    }
    EXPECT_FLOAT_EQ (access->advancedPanel().getAlpha(), 1.0f);
    EXPECT_TRUE (access->outputCell().isVisible());
}

// Bounds are about half the default ones, but halves do not round one way: a height of 27 becomes
// 14, a width of 213 becomes 106. That is why the values are written out and not computed. The
// bottom row keeps its 2-pixel margin unscaled: 720 / 4 - 4 = 176.
TEST_F (EditorShell, LayoutAtMinimumSize)
{
    editor->setSize (720, 405);
    EXPECT_EQ (access->presetButton().getBounds(), Rect (558, 3, 106, 14));
    EXPECT_EQ (access->slotBButton().getBounds(), Rect (697, 3, 15, 14));
    EXPECT_EQ (access->undoButton().getBounds(), Rect (478, 3, 14, 14));
    EXPECT_EQ (access->brandTab().getBounds(), Rect (278, 0, 165, 25));
    EXPECT_EQ (access->cornerResizer()->getBounds(), Rect (701, 386, 19, 19));
    EXPECT_EQ (access->knobPanel().getBounds(), Rect (192, 278, 336, 106));
    EXPECT_EQ (access->thresholdKnob().getBounds(), Rect (221, 312, 88, 50));
    EXPECT_EQ (access->releaseLabel().getBounds(), Rect (409, 300, 88, 12));
    EXPECT_EQ (access->boxToggle().getBounds(), Rect (213, 351, 12, 12));
    EXPECT_EQ (access->advancedToggle().getBounds(), Rect (495, 351, 12, 12));
    EXPECT_EQ (access->advancedPanel().getBounds(), Rect (498, 278, 183, 106));
    EXPECT_EQ (access->msCell().getBounds(), Rect (522, 346, 135, 16));
    EXPECT_EQ (access->autoGainButton().getBounds(), Rect (2, 384, 176, 18));
    EXPECT_EQ (access->detectorModeButton().getBounds(), Rect (542, 384, 176, 18));
}

TEST_F (EditorShell, ResizingIsHeldTo16By9WithinTheLimits)
{
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    struct Case
    {
        Rect requested;
        int expectedWidth, expectedHeight;
    };
    // A request that is too wide keeps its width and gets a new height: 1600 x 9 / 16 = 900. One
    // below or above the limits ends on the limit, 720 x 405 or 2560 x 1440, and one that already
    // fits passes unchanged.
    const Case cases[] = {
        { { 0, 0, 1600, 700 }, 1600, 900 },
        { { 0, 0, 300, 200 }, 720, 405 },
        { { 0, 0, 4000, 3000 }, 2560, 1440 },
        { { 0, 0, 1920, 1080 }, 1920, 1080 },
    };
    for (const auto& c : cases)
    {
        // A drag of the bottom-right corner.
        constrainer->setBoundsForComponent (editor.get(), c.requested, false, false, true, true);
        SCOPED_TRACE (c.requested.toString());
        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_EQ (editor->getHeight(), c.expectedHeight);
        // The graph must fill the editor after each resize, which also shows that the layout ran
        // for the new size.
        EXPECT_EQ (access->display().getBounds(), editor->getLocalBounds());
    }
}

TEST_F (EditorShell, CornerResizerDragKeepsTheAspectRatio)
{
    showInWindow();
    juce::Component* corner = access->cornerResizer();
    ASSERT_NE (corner, nullptr);
    const juce::Point<float> start (10.0f, 10.0f);
    corner->mouseDown (mouseEvent (*corner, start, juce::ModifierKeys::leftButtonModifier, start));
    // The drag is lopsided on purpose: 400 left and 50 up would give 1040 x 760, a ratio of 1.37,
    // if nothing held the shape. The ratio check allows 0.01 around 1.778 because width and height
    // are whole pixels.
    const juce::Point<float> end (start.x - 400.0f, start.y - 50.0f);
    corner->mouseDrag (mouseEvent (*corner, end, juce::ModifierKeys::leftButtonModifier, start, 1, true));
    corner->mouseUp (mouseEvent (*corner, end, {}, start, 1, true));

    EXPECT_LT (editor->getWidth(), 1440);
    EXPECT_GE (editor->getWidth(), 720);
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 16.0 / 9.0, 0.01);
}

// The tooltip window exists only while help is on, so its pointer is the state to check besides
// the flag, the button light and the button's own tooltip text.
TEST_F (EditorShell, HoverHelpCreatesAndDestroysTheTooltipWindow)
{
    click (access->helpButton());
    EXPECT_TRUE (access->hoverHelpOn());
    ASSERT_NE (access->tooltipWindow(), nullptr);
    EXPECT_TRUE (access->helpButton().getToggleState());
    EXPECT_EQ (access->helpButton().getTooltip(), "Hover help is ON - click to turn tooltips off");
    EXPECT_EQ (access->tooltipWindow()->getParentComponent(), editor.get());

    click (access->helpButton());
    EXPECT_FALSE (access->hoverHelpOn());
    EXPECT_EQ (access->tooltipWindow(), nullptr);
    EXPECT_FALSE (access->helpButton().getToggleState());
    EXPECT_EQ (access->helpButton().getTooltip(), "Hover help is OFF - click to turn tooltips on");
}

TEST_F (EditorShell, ReopenedEditorStartsWithHoverHelpOff)
{
    click (access->helpButton());
    // The access object was built on the old editor, so it goes before that editor does. The
    // assignment below builds the new editor first and then destroys the old one, so for a moment
    // both are attached to the same processor.
    access.reset();
    editor = std::make_unique<DUVodADAudioProcessorEditor> (*processor);
    access = std::make_unique<EditorTestAccess> (*editor);
    EXPECT_FALSE (access->hoverHelpOn());
    EXPECT_EQ (access->tooltipWindow(), nullptr);
}

// Checks both directions: a click must change the parameter, and a parameter set from outside must
// change the light without a click.
TEST_F (EditorShell, AutoGainClickSendsTheOppositeAndTheLightFollowsTheParameter)
{
    EXPECT_FALSE (access->autoGainButton().getToggleState());
    click (access->autoGainButton());
    EXPECT_EQ (plainValue (*processor, paramids::autoGain), 1.0f);
    EXPECT_TRUE (access->autoGainButton().getToggleState());

    click (access->autoGainButton());
    EXPECT_EQ (plainValue (*processor, paramids::autoGain), 0.0f);
    EXPECT_FALSE (access->autoGainButton().getToggleState());

    // Host automation.
    setPlainValue (*processor, paramids::autoGain, 1.0f);
    EXPECT_TRUE (access->autoGainButton().getToggleState());
}

TEST_F (EditorShell, AutoGainFromAnotherThreadReachesTheButton)
{
    // The join makes sure the value is set before messages are pumped. The button may only be
    // touched on the message thread, so the change arrives there later and needs the pump below.
    std::thread host ([this] { processor->apvts.getParameter (paramids::autoGain)->setValueNotifyingHost (1.0f); });
    host.join();
    pumpMessages (50);
    EXPECT_TRUE (access->autoGainButton().getToggleState());
}

TEST_F (EditorShell, DetectorModeLeftClickSwitchesRightClickDoesNothing)
{
    EXPECT_EQ (access->detectorModeButton().getButtonText(), "RMS");
    setPlainValue (*processor, paramids::detMode, 1.0f);
    EXPECT_EQ (access->detectorModeButton().getButtonText(), "PEAK");

    // The right click comes while the parameter is 1, so a switch by mistake would show up as 0
    // and as the text RMS.
    click (access->detectorModeButton(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (plainValue (*processor, paramids::detMode), 1.0f);
    EXPECT_EQ (access->detectorModeButton().getButtonText(), "PEAK");

    click (access->detectorModeButton());
    EXPECT_EQ (plainValue (*processor, paramids::detMode), 0.0f);
    EXPECT_EQ (access->detectorModeButton().getButtonText(), "RMS");
}

TEST_F (EditorShell, SourceButtonNamesTheDetectorSource)
{
    EXPECT_EQ (access->sourceButton().getButtonText(), "INTERNAL");
    click (access->sourceButton());
    EXPECT_EQ (plainValue (*processor, paramids::extSc), 1.0f);
    EXPECT_EQ (access->sourceButton().getButtonText(), "EXTERNAL");

    setPlainValue (*processor, paramids::extSc, 0.0f);
    EXPECT_EQ (access->sourceButton().getButtonText(), "INTERNAL");
}

TEST_F (EditorShell, DeltaButtonTogglesItsParameter)
{
    click (access->deltaButton());
    EXPECT_EQ (plainValue (*processor, paramids::delta), 1.0f);
    click (access->deltaButton());
    EXPECT_EQ (plainValue (*processor, paramids::delta), 0.0f);
}

TEST_F (EditorShell, CurveToggleAndTheGraphStayInStep)
{
    auto& graph = access->display();
    // The starting state is read and not assumed. Three flips follow, by the toggle, the line menu
    // and the bell menu, so the flag goes to the opposite, back, and to the opposite again.
    const bool initial = graph.showCurves;
    EXPECT_EQ (access->curveToggle().getToggleState(), initial);

    click (access->curveToggle());
    EXPECT_EQ (graph.showCurves, ! initial);
    EXPECT_EQ (access->curveToggle().getToggleState(), ! initial);

    // The graph's own menus flip the flag and announce it.
    graph.applyLineMenuResult (DetectorEqDisplay::highPass, 2);
    EXPECT_EQ (graph.showCurves, initial);
    EXPECT_EQ (access->curveToggle().getToggleState(), initial);
    graph.applyBellMenuResult (20);
    EXPECT_EQ (access->curveToggle().getToggleState(), ! initial);
}

TEST_F (EditorShell, ControlsAreBoundToTheirParameters)
{
    struct Case
    {
        juce::Slider* control;
        const char* id;
        float value;
    };
    const Case cases[] = {
        { &access->thresholdKnob(), paramids::threshold, -30.0f },
        { &access->attackKnob(), paramids::attack, 5.0f },
        { &access->releaseKnob(), paramids::release, 300.0f },
        { &access->outputCell(), paramids::output, -6.0f },
        { &access->depthCell(), paramids::depthAmt, 50.0f },
        { &access->linkCell(), paramids::stereoLink, 40.0f },
        { &access->msCell(), paramids::msBalance, 20.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        setPlainValue (*processor, c.id, c.value);
        // A tolerance instead of equality, because the value passes through the parameter's
        // normalised 0 to 1 range and the slider's own range on its way here.
        EXPECT_NEAR (c.control->getValue(), c.value, 0.051);
    }
    EXPECT_TRUE ((bool) access->outputCell().getProperties()["bipolarKnob"]);
    EXPECT_EQ (access->msCell().hint, "unlink stereo to isolate");
}

TEST_F (EditorShell, OneKnobDragIsOneUndoStep)
{
    showInWindow();
    auto& knob = access->thresholdKnob();
    const float before = plainValue (*processor, paramids::threshold);
    EXPECT_FALSE (access->undoButton().isEnabled());

    const auto start = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown (mouseEvent (knob, start, juce::ModifierKeys::leftButtonModifier, start));
    auto dragTo = [&] (int step) {
        // Each step moves the pointer 6 pixels down, so ten steps end 60 below the start, the
        // point where the button is released.
        const auto at = start.translated (0.0f, 6.0f * (float) step);
        knob.mouseDrag (mouseEvent (knob, at, juce::ModifierKeys::leftButtonModifier, start, 1, true));
    };
    // Half of the drag reaches the parameter tree before the release, half of
    // it does not. (The tree follows the parameters on its own timer; the flush
    // here is that timer's work. Messages are not pumped during the drag: the
    // graph's ticks would see no button held by these synthetic events.)
    for (int step = 1; step <= 5; ++step)
        dragTo (step);
    // Called for its side effect: copying the state first writes waiting parameter values into the
    // tree. The copy itself is dropped.
    processor->apvts.copyState();
    for (int step = 6; step <= 10; ++step)
        dragTo (step);
    knob.mouseUp (mouseEvent (knob, start.translated (0.0f, 60.0f), {}, start, 1, true));
    const float after = plainValue (*processor, paramids::threshold);
    // If the drag had not moved the value, the undo checks below would say nothing.
    ASSERT_NE (after, before);

    // The display's ticks keep coming after the release (a real drag holds the
    // mouse button, so ticks during it leave the transaction open).
    for (int i = 0; i < 10; ++i)
    {
        access->animationTick();
        pumpMessages (15);
    }
    // One more tick after the last pump, so that the buttons show the undo state that the pumped
    // messages left behind.
    access->animationTick();

    EXPECT_TRUE (access->undoButton().isEnabled());
    EXPECT_FALSE (access->redoButton().isEnabled());

    processor->undoManager.undo();
    EXPECT_NEAR (plainValue (*processor, paramids::threshold), before, 1e-4);
    // This proves the single step: one undo restored the value from before the drag and nothing is
    // left to undo. Had the two halves of the drag landed in separate transactions, one would
    // remain.
    EXPECT_FALSE (processor->undoManager.canUndo());

    access->animationTick();
    EXPECT_FALSE (access->undoButton().isEnabled());
    EXPECT_TRUE (access->redoButton().isEnabled());
    click (access->redoButton());
    EXPECT_NEAR (plainValue (*processor, paramids::threshold), after, 1e-4);
}

TEST_F (EditorShell, HidingTheBoxLeavesOnlyItsToggle)
{
    click (access->boxToggle());
    EXPECT_FALSE (access->controlsVisible());
    // The toggle's flag reads the other way round from the box: it is active while the controls
    // are hidden.
    EXPECT_TRUE (access->boxToggle().active);
    EXPECT_TRUE (access->boxToggle().isVisible());
    // The casts give the braced list a single element type; a mix of pointer types would not
    // compile in this loop.
    for (juce::Component* c : { (juce::Component*) &access->knobPanel(), (juce::Component*) &access->thresholdKnob(),
                                (juce::Component*) &access->releaseLabel(), (juce::Component*) &access->advancedToggle() })
        EXPECT_FALSE (c->isVisible());

    click (access->boxToggle());
    EXPECT_TRUE (access->knobPanel().isVisible());
    EXPECT_FALSE (access->boxToggle().active);
}

TEST_F (EditorShell, AdvancedPanelHidesOnlyAfterFadingOut)
{
    click (access->advancedToggle());
    for (int i = 0; i < 5; ++i)
        access->revealTick();
    const float partlyOpen = access->advancedPanel().advancedReveal;
    ASSERT_GT (partlyOpen, 0.0f);

    // A second click reverses from where it is.
    click (access->advancedToggle());
    // The open flag is the target and flips at the click, while the reveal value trails behind it
    // tick by tick. The panel has to stay visible until that value reaches 0, or the fade-out
    // would not be seen.
    EXPECT_FALSE (access->advancedPanel().advancedOpen);
    access->revealTick();
    EXPECT_LT (access->advancedPanel().advancedReveal, partlyOpen);
    EXPECT_TRUE (access->advancedPanel().isVisible());

    access->settleReveal();
    EXPECT_EQ (access->advancedPanel().advancedReveal, 0.0f);
    EXPECT_FALSE (access->advancedPanel().isVisible());
    EXPECT_FALSE (access->outputCell().isVisible());
    EXPECT_FALSE (access->revealTimerRunning());
}

TEST_F (EditorShell, IdleBoxFadesButKnobsStayAbove80Percent)
{
    holdScreen();
    // The pointer is nowhere near the box on the virtual screen.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ({ 5000.0f, 5000.0f });
    showInWindow();
    pumpMessages (30);
    auto& fader = access->panelFader();
    // The timer is started so that isTimerRunning can end the loop, while the callbacks are made
    // by hand. The limit of 40 keeps a fade that does not finish from hanging the test.
    fader.startTimer (16);
    for (int i = 0; i < 40 && fader.isTimerRunning(); ++i)
        fader.timerCallback();

    EXPECT_FLOAT_EQ (access->panelAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (access->knobAlpha(), 0.8f);
    // A component stores its alpha in 8 bits, in steps of 1 / 255, about 0.004, so the value read
    // back is compared with a tolerance of 0.005. The fader's own levels above are floats.
    EXPECT_NEAR (access->knobPanel().getAlpha(), 0.4f, 0.005f);
    EXPECT_NEAR (access->thresholdKnob().getAlpha(), 0.8f, 0.005f);

    // A hidden box is always engaged and comes back at full opacity.
    click (access->boxToggle());
    fader.startTimer (16);
    for (int i = 0; i < 40 && fader.isTimerRunning(); ++i)
        fader.timerCallback();
    EXPECT_FLOAT_EQ (access->panelAlpha(), 1.0f);
}

TEST_F (EditorShell, PointerOverTheBoxKeepsItFullyOpaque)
{
    holdScreen();
    showInWindow();
    auto& fader = access->panelFader();
    // The box's bounds are in the editor's coordinates, but the mouse source takes screen
    // coordinates.
    const auto insideBox = editor->localPointToGlobal (access->knobPanel().getBounds().getCentre());
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (insideBox.toFloat());

    fader.fadeLevel = 0.4f;
    fader.startTimer (16);
    int ticks = 0;
    for (; ticks < 40 && fader.isTimerRunning(); ++ticks)
        fader.timerCallback();
    // The climb from 0.4 to 1 takes 17 callbacks. Being below the limit of 40, the count also
    // shows that the fader stopped its own timer.
    EXPECT_EQ (ticks, 17);
    EXPECT_FLOAT_EQ (access->panelAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (access->knobPanel().getAlpha(), 1.0f);

    // The desktop's mouse source is shared by the whole process, so the pointer is moved away
    // again before other tests run.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ({ 5000.0f, 5000.0f });
    pumpMessages (30);
}

TEST_F (EditorShell, NamePanelKeepsCoveringTheWindowWhenResized)
{
    access->editor.handlePresetMenuResult (2, {});
    ASSERT_NE (access->namePanel(), nullptr);
    editor->setSize (960, 540);
    EXPECT_EQ (access->namePanel()->getBounds(), juce::Rectangle<int> (0, 0, 960, 540));
    // The name panel covers the window but must stay below the resizer, so the window can still be
    // resized while a name is typed.
    const int last = editor->getNumChildComponents() - 1;
    EXPECT_EQ (editor->getChildComponent (last), access->cornerResizer());
    EXPECT_EQ (editor->getChildComponent (last - 1), access->namePanel());
}

// Where a graph handle lies under the control box, the click goes to the graph;
// elsewhere on the box it stays with the box, and the shadow margin is the graph's.
TEST_F (EditorShell, GraphHandlesUnderTheBoxStayReachable)
{
    // At -42 dB the threshold line runs at y = (84 + 42 / 48 x 396) x 1.5 = 645.75,
    // through the middle of the knob box.
    setPlainValue (*processor, paramids::threshold, -42.0f);
    // The tilt is pinned as well, so the line's height worked out above does not hang on its
    // default value.
    setPlainValue (*processor, paramids::tilt, 0.0f);
    access->display().repaint();

    editor->setVisible (true);
    auto& box = access->knobPanel();
    // x = 625 lies in the gap between the THRESHOLD and ATTACK knobs.
    const juce::Point<int> onLine (625, 646), offLine (625, 605), shadowMargin (400, 650);
    // hitTest takes the box's own coordinates: with the box at (384, 555), the point (625, 646)
    // becomes (241, 91). When the box refuses that point, the search falls through to the graph
    // beneath it. The other point, 41 pixels higher, is far enough from the line to stay with the
    // box.
    EXPECT_EQ (editor->getComponentAt (onLine), &access->display());
    EXPECT_FALSE (box.hitTest (onLine.x - box.getX(), onLine.y - box.getY()));
    EXPECT_TRUE (box.hitTest (offLine.x - box.getX(), offLine.y - box.getY()));
    EXPECT_EQ (editor->getComponentAt (offLine), &box);
    // This point lies inside the box's bounds, 16 pixels from its left edge, yet the box must
    // refuse it.
    EXPECT_FALSE (box.hitTest (shadowMargin.x - box.getX(), shadowMargin.y - box.getY()));
}
