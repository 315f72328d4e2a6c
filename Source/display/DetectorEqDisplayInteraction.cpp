/*
 * Turns mouse, wheel, keyboard, menu and typed input on the graph into parameter changes. A press
 * is sorted in mouseDown into resuming, committing an edit, a menu, a type-in box or a drag; a
 * drag opens its parameter gestures there, writes in mouseDrag and closes the same gestures in
 * mouseUp. Wheel steps, keys, resets and typed values have no such span and go through
 * writeAsGesture one at a time. One text editor serves all the boxes, and editTarget and
 * bellEditField say which value it holds; commitFreqEdit reads them to parse, limit and write the
 * text.
 */
#include "DetectorEqDisplay.h"

#include "DisplayGeometry.h"
#include "LinkFiltersMenuItem.h"
#include "PluginProcessor.h"
#include "ui/DeferredFocus.h"
#include "ui/HouseStyle.h"

#include <algorithm>
#include <cmath>

using namespace DisplayGeometry;

namespace
{
    // Drags, wheel steps, arrow keys and typed values are all held to these limits before they are
    // written.
    constexpr double kMinHz = 20.0, kMaxHz = 20000.0;
    constexpr double kMinThresholdDb = -48.0, kMaxThresholdDb = 0.0;
    constexpr double kBellGainLimitDb = 18.0;
    constexpr double kMinQ = 0.3, kMaxQ = 8.0;
    constexpr double kBellResetHz = 632.0;

    const char* const kFrequencyCharacters = "0123456789.kKhHzZ";

    // A parameter pointer may be null, and then the begin and end calls do nothing, so a drag
    // needs no checks of its own.
    void beginGesture (juce::RangedAudioParameter* p) { if (p != nullptr) p->beginChangeGesture(); }
    void endGesture (juce::RangedAudioParameter* p) { if (p != nullptr) p->endChangeGesture(); }

    bool isPopupClick (const juce::MouseEvent& e)
    {
        return e.mods.isRightButtonDown() || (e.mods.isCtrlDown() && e.mods.isLeftButtonDown());
    }

    // Text without a digit, such as a lone "-", would read as 0.0 and be written as a real value.
    // Callers check this first and leave the parameter alone instead.
    bool containsDigit (const juce::String& text)
    {
        return text.containsAnyOf ("0123456789");
    }

    // A typed frequency: "2k", "2khz", "2000hz" and "2000" all mean 2000 Hz.
    double parseFrequency (juce::String text)
    {
        double multiplier = 1.0;
        // "khz" has to be tested before "hz", since "2khz" ends with both: cutting only "hz" would
        // leave "2k" with a multiplier of 1, giving 2 Hz instead of 2000. The text must arrive in
        // lower case and without spaces, as commitFreqEdit prepares it. Empty text gives 0, which
        // the caller rejects.
        if (text.endsWith ("khz"))
        {
            text = text.dropLastCharacters (3);
            multiplier = 1000.0;
        }
        else if (text.endsWith ("hz"))
        {
            text = text.dropLastCharacters (2);
        }
        else if (text.endsWith ("k"))
        {
            text = text.dropLastCharacters (1);
            multiplier = 1000.0;
        }
        return text.getDoubleValue() * multiplier;
    }
} // namespace

//==============================================================================
// Value limits

namespace
{
    double clampHz (double hz) { return std::clamp (hz, kMinHz, kMaxHz); }
} // namespace

//==============================================================================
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
    // Only a starting set: showFreqEditor and showBellEditor set the length and the characters
    // again for the value being edited.
    valueEditor.setInputRestrictions (10, kFrequencyCharacters);
    valueEditor.onReturnKey = [this] { commitFreqEdit(); };
    // Clicking elsewhere keeps what was typed. Return followed by the loss of focus does not write
    // twice, because the first commit clears the edit state.
    valueEditor.onFocusLost = [this] { commitFreqEdit(); };
    // Escape drops the text. The edit state is cleared before the editor is hidden, since hiding
    // it loses focus and runs commitFreqEdit, which would otherwise write the value being
    // abandoned.
    valueEditor.onEscapeKey = [this]
    {
        editTarget = none;
        bellEditField = 0;
        closeValueEditor();
        repaint();
    };
    // Added without being made visible; the editor shows only once one of the show methods has
    // placed and filled it.
    addChildComponent (valueEditor);
}

// An open editor was placed for the old size, so the edit is committed and closed rather than left
// beside its readout. With nothing open this does nothing.
void DetectorEqDisplay::resized()
{
    commitFreqEdit();
}

void DetectorEqDisplay::giveKeyboardToValueEditor()
{
    // While the box is open the graph takes no keyboard focus, so a window that
    // gets the focus back (a menu has just closed) cannot hand it to the graph.
    setWantsKeyboardFocus (false);
    grabKeyboardFocusWhenWindowActive (valueEditor);
    valueEditorCloser.arm();
}

// Clear editTarget and bellEditField before calling this: hiding the editor can re-enter
// commitFreqEdit through onFocusLost. Keyboard focus is then allowed on the graph again, undoing
// giveKeyboardToValueEditor, so the arrow keys can work.
void DetectorEqDisplay::closeValueEditor()
{
    valueEditorCloser.disarm();
    valueEditor.setVisible (false);
    setWantsKeyboardFocus (true);
}

//==============================================================================
// Hover

void DetectorEqDisplay::mouseMove (const juce::MouseEvent& e)
{
    if (! isActiveDisplay)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return;
    }

    const auto p = e.position;
    int readout = 0;
    if (boxContains (freqReadoutBounds (highPass), p))
        readout = 1;
    else if (boxContains (freqReadoutBounds (lowPass), p))
        readout = 2;
    else if (boxContains (freqReadoutBounds (thresholdLine), p))
        readout = 3;

    const auto target = targetAt (p);
    // Remembered for keyPressed, whose left and right arrows act on the filter last touched, even
    // after the pointer has moved off it.
    if (target == highPass || target == lowPass)
        lastFilterTarget = target;

    // Nothing visible changed, so the cursor and the drawing are left as they are.
    if (target == hoverTarget && readout == hoverReadout)
        return;

    hoverTarget = target;
    hoverReadout = readout;
    auto cursorType = juce::MouseCursor::NormalCursor;
    if (readout != 0)
        cursorType = juce::MouseCursor::PointingHandCursor;
    else if (target == highPass || target == lowPass)
        cursorType = juce::MouseCursor::LeftRightResizeCursor;
    else if (target == thresholdLine)
        cursorType = juce::MouseCursor::UpDownResizeCursor;
    else if (target == bell)
        cursorType = juce::MouseCursor::UpDownLeftRightResizeCursor;
    setMouseCursor (cursorType);
    repaint();
}

void DetectorEqDisplay::mouseExit (const juce::MouseEvent&)
{
    if (hoverTarget == none && hoverReadout == 0)
        return;
    hoverTarget = none;
    hoverReadout = 0;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

//==============================================================================
// Dragging

void DetectorEqDisplay::mouseDown (const juce::MouseEvent& e)
{
    // A press ends in exactly one of these branches, and each returns. The order matters: the menu
    // test precedes the type-in boxes so that a right-click on a box opens no editor, and the
    // boxes precede the drag so that a click on a readout over a line does not grab the line.
    if (! isActiveDisplay)
    {
        claimActive (this); // a click on a paused display only resumes it
        return;
    }

    if (editTarget != none || bellEditField != 0)
    {
        commitFreqEdit();
        return;
    }

    const auto p = e.position;
    const auto target = targetAt (p);

    if (isPopupClick (e))
    {
        const auto screen = e.getScreenPosition();
        if (target == bell)
            showBellMenu (screen);
        else if (target == thresholdLine)
            showThresholdMenu (screen);
        else if (target == highPass || target == lowPass)
            showLineMenu (target, screen);
        return;
    }

    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    if (showCurves)
    {
        const float xBell = xForFrequency (bellHz(), scale.width);
        const float yBell = bellY (bellGainDb(), scale.s);
        // The cell number is 1-based and the alpha array 0-based. A cell that has faded to 0.05 or
        // less is passed over, so the press can still reach a readout, line or bell beneath it.
        for (int cell = 1; cell <= 3; ++cell)
            if (boxContains (bellCell (cell, xBell, yBell, scale.s), p) && bellCellAlpha[cell - 1] > 0.05f)
            {
                showBellEditor (cell);
                return;
            }
    }

    for (auto readout : { highPass, lowPass, thresholdLine })
        if (boxContains (freqReadoutBounds (readout), p))
        {
            showFreqEditor (readout);
            return;
        }

    // The second press of a double-click is left to mouseDoubleClick, so no drag gesture is opened
    // around its reset.
    if (target == none || e.getNumberOfClicks() >= 2)
        return;

    // All three bell gestures open at once, because Alt+Shift can switch a running drag between
    // frequency with gain and Q. mouseUp ends the same three whichever were written.
    if (target == bell)
    {
        dragTarget = bell;
        dragParam = nullptr;
        lastBellPos = p;
        qStartY = p.y;
        qStart = bellQ();
        fineActive = false;
        qDragActive = false;
        beginGesture (bellFreqParam);
        beginGesture (bellGainParam);
        beginGesture (bellQParam);
        return;
    }

    const bool isEdge = target == highPass || target == lowPass;
    dragTarget = target;
    dragParam = target == highPass ? hpfFreqParam : target == lowPass ? lpfFreqParam : thresholdParam;
    // The link setting is latched for the whole drag, so mouseUp ends exactly the gestures begun
    // here even if linkFilters changes meanwhile.
    linkedDrag = isEdge && linkFilters;
    lastDragY = p.y;
    lastDragX = p.x;
    fineActive = false;
    if (isEdge)
        lastFilterTarget = target;

    // A linked drag keeps both starting frequencies and works from them on each move, so rounding
    // and limits do not build up and the spacing returns when the pointer comes back.
    if (linkedDrag)
    {
        linkStartHpfHz = hpfHz();
        linkStartLpfHz = lpfHz();
        beginGesture (hpfFreqParam);
        beginGesture (lpfFreqParam);
    }
    else
    {
        beginGesture (dragParam);
    }
}

// Without Shift the value follows the pointer's position; with Shift it moves by a part of each
// step from a remembered base. The last position is therefore stored on coarse moves as well, so
// that pressing Shift in mid-drag starts from the previous event and not from the press.
void DetectorEqDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTarget == none)
        return;

    const auto p = e.position;
    const bool shift = e.mods.isShiftDown();
    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    // Vertical threshold distances are counted in units of a graph 960 wide. The floor keeps a
    // zero width from causing a division by zero below.
    const double uDrag = std::max (static_cast<double> (getWidth()) / 960.0, 0.001);
    const double pointerHz = frequencyForX (p.x, scale.width);

    if (dragTarget == thresholdLine)
    {
        double value;
        if (shift)
        {
            // The base is read from the parameter once, when Shift goes down, and then carried
            // along here, so small steps add up without being read back from the parameter each
            // time.
            if (! fineActive)
            {
                fineBase = thresholdDb();
                fineActive = true;
            }
            // One fifth of the normal rate: at a width of 960, moving down 33 pixels gives 33 /
            // 396 * 48 * -0.2 = -0.8 dB, where a coarse drag would give -4 dB.
            fineBase = std::clamp (fineBase + (p.y - lastDragY) / uDrag / 396.0 * 48.0 * -0.2, kMinThresholdDb, kMaxThresholdDb);
            value = fineBase;
        }
        else
        {
            fineActive = false;
            // Unit 84 is 0 dB and 396 units further down is -48 dB, so at a width of 960 y = 282
            // gives -24 dB. The tilt's share at the pointer's frequency is then taken off, so the
            // sloping line itself meets the pointer: with -3 dB per octave and one octave, -24
            // becomes -21.
            value = (p.y / uDrag - 84.0) / -396.0 * 48.0 - tiltDbPerOct() * thresholdOctaves (pointerHz);
            value = std::clamp (value, kMinThresholdDb, kMaxThresholdDb);
        }
        writePlainValue (thresholdParam, value);
        lastDragY = p.y;
    }
    else if ((dragTarget == highPass || dragTarget == lowPass) && linkedDrag)
    {
        const double start = dragTarget == highPass ? linkStartHpfHz : linkStartLpfHz;
        // Both edges are multiplied by one ratio, which keeps their distance in octaves. From 100
        // and 5000 Hz, taking the high-pass to 200 Hz gives a ratio of 2 and puts the low-pass at
        // 10000. With Shift the ratio becomes 2^0.25, about 1.19, for 119 and 5946 Hz. An edge
        // that meets the end of the range stops there while the other goes on.
        double ratio = pointerHz / std::max (start, 1.0);
        if (shift)
            ratio = std::pow (ratio, 0.25);
        writePlainValue (hpfFreqParam, clampHz (linkStartHpfHz * ratio));
        writePlainValue (lpfFreqParam, clampHz (linkStartLpfHz * ratio));
    }
    else if (dragTarget == highPass || dragTarget == lowPass)
    {
        double value;
        if (shift)
        {
            if (! fineActive)
            {
                fineBase = dragTarget == highPass ? hpfHz() : lpfHz();
                fineActive = true;
            }
            // Shift takes a quarter of the distance in octaves since the last event: a pointer
            // step of one octave moves the edge by a factor of about 1.19. The max keeps the
            // divisor from being zero.
            value = fineBase * std::pow (pointerHz / std::max (frequencyForX (lastDragX, scale.width), 1.0), 0.25);
        }
        else
        {
            fineActive = false;
            value = pointerHz;
        }
        value = clampHz (value);
        // The edges may meet but not cross: the high-pass stops at the low-pass frequency and the
        // other way round.
        value = dragTarget == highPass ? std::min (value, lpfHz()) : std::max (value, hpfHz());
        // The base takes the limited value, so pushing on past a limit stores no hidden travel,
        // and turning back moves the edge at once.
        if (shift)
            fineBase = value;
        writePlainValue (dragParam, value);
        lastDragX = p.x;
    }
    else if (dragTarget == bell)
    {
        if (shift && e.mods.isAltDown())
        {
            // Q starts from its present value each time Alt+Shift is pressed, not from the press
            // of the button, so entering Q mode causes no jump.
            if (! qDragActive)
            {
                qStart = bellQ();
                qStartY = p.y;
                qDragActive = true;
            }
            // Exponential, so equal distances give equal ratios: 90 pixels up doubles Q and 90
            // down halves it. From Q 1.0, 180 pixels up gives 4.0; the result stays within 0.3 to
            // 8.
            const double q = std::clamp (qStart * std::exp2 ((p.y - qStartY) / -90.0), kMinQ, kMaxQ);
            // Clearing the flag makes a later Shift-only move read frequency and gain afresh
            // instead of using bases from before the Q change.
            fineActive = false;
            writePlainValue (bellQParam, q);
        }
        else
        {
            qDragActive = false;
            double hz, gain;
            if (shift)
            {
                if (! fineActive)
                {
                    fineBase = bellHz();
                    fineBellGain = bellGainDb();
                    fineActive = true;
                }
                // Frequency moves by a quarter of the pointer's octaves and gain by a quarter of
                // its distance. With scale.s at 1, 19.6 pixels up adds 19.6 * 0.25 / 196 * 20 =
                // 0.5 dB. The limited results become the next bases, as for a single edge.
                hz = fineBase * std::pow (pointerHz / std::max (frequencyForX (lastBellPos.x, scale.width), 1.0), 0.25);
                gain = (p.y - lastBellPos.y) * -0.25 / (196.0 * scale.s) * 20.0 + fineBellGain;
                hz = clampHz (hz);
                gain = std::clamp (gain, -kBellGainLimitDb, kBellGainLimitDb);
                fineBase = hz;
                fineBellGain = gain;
            }
            else
            {
                fineActive = false;
                hz = pointerHz;
                gain = bellGainForY (p.y, scale.s);
            }
            writePlainValue (bellFreqParam, clampHz (hz));
            writePlainValue (bellGainParam, std::clamp (gain, -kBellGainLimitDb, kBellGainLimitDb));
        }
        // Updated in Q mode too, so going back to a Shift drag does not count the distance
        // travelled while Q was changing.
        lastBellPos = p;
    }
    repaint();
}

// Ends the gestures mouseDown began, picked by the same dragTarget and linkedDrag, and only then
// clears them. A press that started no drag returns at once.
void DetectorEqDisplay::mouseUp (const juce::MouseEvent&)
{
    if (dragTarget == none)
        return;

    if (dragTarget == bell)
    {
        endGesture (bellFreqParam);
        endGesture (bellGainParam);
        endGesture (bellQParam);
    }
    else if (linkedDrag)
    {
        endGesture (hpfFreqParam);
        endGesture (lpfFreqParam);
        linkedDrag = false;
    }
    else
    {
        endGesture (dragParam);
    }
    dragParam = nullptr;
    dragTarget = none;
    repaint();
}

void DetectorEqDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isActiveDisplay)
        return;

    // The bell needs up to three double-clicks: at Q 2, 1000 Hz and +6 dB, the first writes Q 1,
    // the second 632 Hz and the third 0 dB. The tolerances stop a value that is nearly at its
    // reset from using up a step.
    switch (targetAt (e.position))
    {
        case thresholdLine: writeAsGesture (thresholdParam, 0.0); break;
        case highPass:      writeAsGesture (hpfFreqParam, kMinHz); break;
        case lowPass:       writeAsGesture (lpfFreqParam, kMaxHz); break;
        case bell:
            // One step per double-click: Q first, then frequency, then amount.
            if (std::abs (bellQ() - 1.0) > 0.001)
                writeAsGesture (bellQParam, 1.0);
            else if (std::abs (bellHz() - kBellResetHz) > 0.5)
                writeAsGesture (bellFreqParam, kBellResetHz);
            else
                writeAsGesture (bellGainParam, 0.0);
            break;
        case none:
            break;
    }
    repaint();
}

//==============================================================================
// Wheel and keys

void DetectorEqDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Each step moves the line or bell away from a still pointer: a gesture that
    // started over a target keeps it until the pointer moves.
    auto target = none;
    // The remembered target holds only while the position is exactly the same; any movement hits
    // afresh. An edit in a filter or threshold box makes the target none, which also drops the
    // memory.
    if (isActiveDisplay && editTarget == none)
        target = wheelTarget != none && e.position == wheelPosition ? wheelTarget : targetAt (e.position);
    wheelTarget = target;
    wheelPosition = e.position;

    if (target == none)
    {
        juce::Component::mouseWheelMove (e, wheel); // the parent scrolls
        return;
    }

    // Undoes the system's reversed scrolling, so the same wheel movement changes the value in the
    // same direction under either setting.
    const double dy = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (dy == 0.0)
        return;
    // A small delta still counts as one full step: 0.1 gives max (0.3, 1) = 1, and 1.0 gives 3. A
    // coarse threshold step is 0.5 dB, so these move it by 0.5 and 1.5 dB.
    const double steps = (dy > 0.0 ? 1.0 : -1.0) * std::max (std::abs (dy) * 3.0, 1.0);
    const bool fine = e.mods.isShiftDown();

    if (target == thresholdLine)
    {
        writeAsGesture (thresholdParam, std::clamp (thresholdDb() + steps * (fine ? 0.1 : 0.5), kMinThresholdDb, kMaxThresholdDb));
    }
    else if (target == highPass)
    {
        // Frequency steps are a tenth of an octave, or a fiftieth with Shift, so they feel alike
        // along the logarithmic axis: 1000 Hz goes to about 1072. The range limit comes first,
        // then the other edge.
        writeAsGesture (hpfFreqParam, std::min (clampHz (hpfHz() * std::exp2 (steps * (fine ? 0.02 : 0.1))), lpfHz()));
        // Brings the readout to full opacity so the new value can be read while it changes.
        hpfReadoutAlpha = 1.0f;
    }
    else if (target == lowPass)
    {
        writeAsGesture (lpfFreqParam, std::max (clampHz (lpfHz() * std::exp2 (steps * (fine ? 0.02 : 0.1))), hpfHz()));
        lpfReadoutAlpha = 1.0f;
    }
    else if (target == bell)
    {
        writeAsGesture (bellGainParam, std::clamp (bellGainDb() + steps * (fine ? 0.2 : 1.0), -kBellGainLimitDb, kBellGainLimitDb));
    }
    repaint();
}

// Returns true only for the arrow keys it used; false leaves any other key, or any key on a paused
// display, to be handled elsewhere.
bool DetectorEqDisplay::keyPressed (const juce::KeyPress& key)
{
    if (! isActiveDisplay)
        return false;

    const bool fine = key.getModifiers().isShiftDown();
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        const double octaves = (code == juce::KeyPress::rightKey ? 1.0 : -1.0) * (fine ? 0.02 : 0.1);
        // High-pass is the fallback, so left and right do something before a filter has been
        // pointed at.
        if (lastFilterTarget == lowPass)
        {
            writeAsGesture (lpfFreqParam, std::max (clampHz (lpfHz() * std::exp2 (octaves)), hpfHz()));
            lpfReadoutAlpha = 1.0f;
        }
        else
        {
            writeAsGesture (hpfFreqParam, std::min (clampHz (hpfHz() * std::exp2 (octaves)), lpfHz()));
            hpfReadoutAlpha = 1.0f;
        }
        repaint();
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const double delta = (code == juce::KeyPress::upKey ? 1.0 : -1.0) * (fine ? 0.1 : 0.5);
        writeAsGesture (thresholdParam, std::clamp (thresholdDb() + delta, kMinThresholdDb, kMaxThresholdDb));
        repaint();
        return true;
    }
    return false;
}

//==============================================================================
// Menus

namespace
{
    // The one-pixel area at the pointer makes the menu open there instead of beside the whole
    // component.
    juce::PopupMenu::Options menuOptionsAt (juce::Component* target, juce::Point<int> screenPosition)
    {
        return juce::PopupMenu::Options()
            .withTargetComponent (target)
            .withTargetScreenArea (juce::Rectangle<int> (screenPosition.x, screenPosition.y, 1, 1));
    }

    // Runs a menu result only while the display still exists.
    template <typename Action>
    std::function<void (int)> whileAlive (DetectorEqDisplay* display, Action action)
    {
        // The menu answers later, when the display may have been deleted, so it is held by a
        // SafePointer that turns null and not by a plain pointer. Result 0 means the menu was
        // dismissed without a choice.
        return [safe = juce::Component::SafePointer<DetectorEqDisplay> (display), action] (int result)
        {
            if (safe == nullptr || result == 0)
                return;
            action (*safe, result);
            safe->repaint();
        };
    }
} // namespace

// Item ids are the contract with applyLineMenuResult, so change both together. The slope ids are
// 100 plus the slope's index, which is also the stored parameter value: "36 dB/oct" is 102 and
// writes 2.
juce::PopupMenu DetectorEqDisplay::lineMenu (Target edge)
{
    const int slope = juce::roundToInt (plainValue (edge == lowPass ? lpfSlopeParam : hpfSlopeParam, 3.0));

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    const char* slopes[] = { "12", "24", "36", "48" };
    for (int i = 0; i < 4; ++i)
        menu.addItem (100 + i, juce::String (slopes[i]) + " dB/oct", true, slope == i);
    menu.addSeparator();
    menu.addItem (4, "Edit Frequency...");
    menu.addSeparator();
    menu.addItem (2, "Show Curves", true, showCurves);
    menu.addCustomItem (3, std::make_unique<LinkFiltersMenuItem> (linkFilters), nullptr, "Link Filters");
    menu.addItem (5, "Show Band Centres", true, bandOverlay);
    menu.addSeparator();
    menu.addItem (1, "Reset");
    return menu;
}

void DetectorEqDisplay::applyLineMenuResult (Target edge, int result)
{
    const bool low = edge == lowPass;
    if (result >= 100 && result <= 103)
        writeAsGesture (low ? lpfSlopeParam : hpfSlopeParam, result - 100);
    else if (result == 4)
        showFreqEditor (low ? lowPass : highPass);
    else if (result == 2)
        toggleCurves();
    else if (result == 3)
        linkFilters = ! linkFilters;
    else if (result == 5)
        bandOverlay = ! bandOverlay;
    else if (result == 1)
        writeAsGesture (low ? lpfFreqParam : hpfFreqParam, low ? kMaxHz : kMinHz);
}

juce::PopupMenu DetectorEqDisplay::thresholdMenu()
{
    const double tilt = tiltDbPerOct();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    // The ticks allow 0.26 dB per octave of difference: a tilt of -2.9 ticks "Pink Tilt", while
    // -1.5 ticks neither.
    menu.addItem (200, "Flat", true, std::abs (tilt) <= 0.26);
    menu.addItem (201, "Pink Tilt", true, std::abs (tilt + 3.0) <= 0.26);
    menu.addSeparator();
    menu.addItem (202, "Show Band Centres", true, bandOverlay);
    menu.addSeparator();
    menu.addItem (1, "Reset Threshold");
    return menu;
}

void DetectorEqDisplay::applyThresholdMenuResult (int result)
{
    if (result == 200)
        writeAsGesture (tiltParam, 0.0);
    else if (result == 201)
        writeAsGesture (tiltParam, -3.0);
    else if (result == 202)
        bandOverlay = ! bandOverlay;
    else if (result == 1)
        writeAsGesture (thresholdParam, 0.0);
}

// Ids 1 to 3 go straight to showBellEditor as cell numbers, so they must stay in the order
// frequency, gain, Q. Ids may repeat between menus, as each menu has its own apply method.
juce::PopupMenu DetectorEqDisplay::bellMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (1, "Edit Frequency...");
    menu.addItem (2, "Edit Gain...");
    menu.addItem (3, "Edit Q...");
    menu.addSeparator();
    menu.addItem (20, "Show Curves", true, showCurves);
    menu.addSeparator();
    menu.addItem (13, "Reset Bell");
    return menu;
}

void DetectorEqDisplay::applyBellMenuResult (int result)
{
    if (result >= 1 && result <= 3)
        showBellEditor (result);
    else if (result == 20)
        toggleCurves();
    else if (result == 13)
    {
        // Unlike a double-click, which clears one value at a time, the menu resets all three, each
        // as a gesture of its own.
        writeAsGesture (bellQParam, 1.0);
        writeAsGesture (bellFreqParam, kBellResetHz);
        writeAsGesture (bellGainParam, 0.0);
    }
}

void DetectorEqDisplay::toggleCurves()
{
    showCurves = ! showCurves;
    // The callback is optional, and it runs after the flip, so a listener that reads showCurves
    // sees the new state.
    if (onCurveVisibilityChanged)
        onCurveVisibilityChanged();
}

void DetectorEqDisplay::showLineMenu (Target edge, juce::Point<int> screenPosition)
{
    // showMenuAsync returns at once, so edge is captured by value and is still valid when the
    // choice arrives.
    lineMenu (edge).showMenuAsync (menuOptionsAt (this, screenPosition),
                                   whileAlive (this, [edge] (DetectorEqDisplay& d, int result) { d.applyLineMenuResult (edge, result); }));
}

void DetectorEqDisplay::showThresholdMenu (juce::Point<int> screenPosition)
{
    thresholdMenu().showMenuAsync (menuOptionsAt (this, screenPosition),
                                   whileAlive (this, [] (DetectorEqDisplay& d, int result) { d.applyThresholdMenuResult (result); }));
}

void DetectorEqDisplay::showBellMenu (juce::Point<int> screenPosition)
{
    bellMenu().showMenuAsync (menuOptionsAt (this, screenPosition),
                              whileAlive (this, [] (DetectorEqDisplay& d, int result) { d.applyBellMenuResult (result); }));
}

//==============================================================================
// Type-in editing

void DetectorEqDisplay::showFreqEditor (Target target)
{
    // Only one of editTarget and bellEditField is set at a time. commitFreqEdit picks the parser
    // and the parameter from them, so each show method clears the other.
    editTarget = target;
    bellEditField = 0;
    const float s = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight())).s;

    juce::Font font = uiFont (10.5f * s, true);
    juce::String text;
    juce::Rectangle<float> bounds;
    juce::Colour colour = kBlue, highlighted = kBlueHi;

    if (target == thresholdLine)
    {
        colour = kAmber;
        highlighted = kAmberSoft;
        valueEditor.setInputRestrictions (8, "-0123456789. dDbB");
        font = uiFont (11.0f * s, true);
        text = juce::String (thresholdDb(), 1);
        bounds = thresholdValueBounds();
    }
    else
    {
        valueEditor.setInputRestrictions (10, kFrequencyCharacters);
        text = frequencyText (target == lowPass ? lpfHz() : hpfHz());
        bounds = freqReadoutBounds (target);
        if (target == lowPass)
        {
            // The low-pass readout is right-aligned: the editor ends where its text does.
            const float textWidth = glyphWidth (font, text);
            // The left edge sits where the text begins, and 32 scaled units are added on the right
            // as room to type. With the right edge at 300, text 40 wide and s at 1, the editor
            // runs from 260 to 332.
            bounds = { bounds.getRight() - textWidth, bounds.getY(), textWidth + 32.0f * s, bounds.getHeight() };
        }
    }

    valueEditor.setColour (juce::TextEditor::textColourId, colour);
    valueEditor.setColour (juce::CaretComponent::caretColourId, colour);
    valueEditor.setColour (juce::TextEditor::highlightedTextColourId, highlighted);
    valueEditor.setJustification (juce::Justification::centredLeft);
    valueEditor.setBounds (bounds.toNearestInt());
    valueEditor.setFont (font);
    // False keeps the editor from sending a change notification for text that the program itself
    // put in.
    valueEditor.setText (text, false);
    valueEditor.applyFontToAllText (font, true);
    valueEditor.applyColourToAllText (colour, true);
    valueEditor.setVisible (true);
    giveKeyboardToValueEditor();
    valueEditor.selectAll();
    repaint();
}

void DetectorEqDisplay::showBellEditor (int cell)
{
    // The limit keeps the alpha index below within 0 to 2 whatever number is passed in.
    cell = std::clamp (cell, 1, 3);
    bellEditField = cell;
    editTarget = none;
    // The cell is made fully visible, as opening it from the menu can happen while it is faded
    // out.
    bellCellAlpha[cell - 1] = 1.0f;

    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const auto font = uiFont (10.5f * scale.s, true);
    const auto box = bellCell (cell, xForFrequency (bellHz(), scale.width), bellY (bellGainDb(), scale.s), scale.s).toNearestInt();

    juce::String text;
    if (cell == 1)
    {
        valueEditor.setInputRestrictions (10, kFrequencyCharacters);
        text = frequencyText (bellHz());
    }
    else if (cell == 2)
    {
        valueEditor.setInputRestrictions (9, "+-0123456789. dDbB");
        const double gain = bellGainDb();
        text = (gain >= 0.0 ? "+" : "") + juce::String (gain, 1) + " dB";
    }
    else
    {
        valueEditor.setInputRestrictions (8, "0123456789.qQ ");
        text = "Q " + juce::String (bellQ(), 2);
    }

    valueEditor.setColour (juce::TextEditor::textColourId, kBlue);
    valueEditor.setColour (juce::CaretComponent::caretColourId, kBlue);
    valueEditor.setColour (juce::TextEditor::highlightedTextColourId, kBlueHi);
    valueEditor.setJustification (juce::Justification::centred);
    valueEditor.setBounds (box.withSizeKeepingCentre (box.getWidth() + 2, box.getHeight()));
    valueEditor.setFont (font);
    valueEditor.setText (text, false);
    valueEditor.applyFontToAllText (font, true);
    valueEditor.applyColourToAllText (kBlue, true);
    valueEditor.setVisible (true);
    giveKeyboardToValueEditor();
    valueEditor.selectAll();
    repaint();
}

// Commits whichever box is open; Return, loss of focus, a click on the graph and a resize all end
// here. Text that holds no usable number closes the editor and leaves the parameter as it was.
void DetectorEqDisplay::commitFreqEdit()
{
    // Copies are taken because both fields are cleared before the write. A nested call, such as
    // the focus loss from hiding the editor, then finds nothing open and returns.
    const auto target = editTarget;
    const int field = bellEditField;
    if (target == none && field == 0)
        return; // nothing open (hiding the editor loses focus and lands here again)

    // Closed before anything is written.
    editTarget = none;
    bellEditField = 0;

    // Lower case and no spaces let the suffix tests below work on one form: "2 kHz" becomes "2khz"
    // and "+3.5 dB" becomes "+3.5db".
    const auto text = valueEditor.getText().trim().toLowerCase().removeCharacters (" ");

    if (field == 1 || target == highPass || target == lowPass)
    {
        const double hz = parseFrequency (text);
        // Rejects empty or unreadable text, which parses as 0. A real but low entry such as 5
        // passes and is raised to 20 Hz.
        if (hz >= 1.0)
        {
            double value = clampHz (hz);
            if (target == highPass)
                value = std::min (value, lpfHz());
            else if (target == lowPass)
                value = std::max (value, hpfHz());
            // The value is already kept from crossing the other filter edge; the bell's frequency
            // has only the range limit.
            writeAsGesture (field == 1 ? bellFreqParam : target == lowPass ? lpfFreqParam : hpfFreqParam, value);
        }
        if (target == highPass)
            hpfReadoutAlpha = 1.0f;
        else if (target == lowPass)
            lpfReadoutAlpha = 1.0f;
    }
    else if (field == 2 || target == thresholdLine)
    {
        const auto number = text.endsWith ("db") ? text.dropLastCharacters (2) : text;
        if (containsDigit (number))
        {
            if (field == 2)
                writeAsGesture (bellGainParam, std::clamp (number.getDoubleValue(), -kBellGainLimitDb, kBellGainLimitDb));
            else
                writeAsGesture (thresholdParam, std::clamp (number.getDoubleValue(), kMinThresholdDb, kMaxThresholdDb));
        }
    }
    else if (field == 3)
    {
        // The box opens with text such as "Q 0.71", so the leading letter is cut off before the
        // number is read.
        const auto number = text.startsWith ("q") ? text.substring (1) : text;
        if (containsDigit (number))
            writeAsGesture (bellQParam, std::clamp (number.getDoubleValue(), kMinQ, kMaxQ));
    }

    if (field != 0)
        bellCellAlpha[field - 1] = 1.0f;

    // Comes after the text has been read and the edit state cleared, the order closeValueEditor
    // relies on.
    closeValueEditor();
    repaint();
}

//==============================================================================
// Tooltips

juce::String DetectorEqDisplay::getTooltip()
{
    // The help is asked for without an event, so the pointer is read from the desktop and
    // converted from screen to local coordinates.
    const auto p = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));

    if (boxContains (bandOverlayHotArea (scale.s), p))
        return "BANDS - overlay the detection-band centres at the current Resolution"
               " (Show Band Centres, in the right-click menu of the threshold line or a filter edge)";
    if (boxContains (freqReadoutBounds (thresholdLine), p))
        return "Threshold readout - click to type a value";
    if (boxContains (freqReadoutBounds (highPass), p) || boxContains (freqReadoutBounds (lowPass), p))
        return "Filter readout - click to type a frequency";

    switch (targetAt (p))
    {
        case highPass:
            return "Detector high-pass - drag or scroll (Shift = fine), Left/Right keys nudge, double-click = off, right-click for slope + link";
        case lowPass:
            return "Detector low-pass - drag or scroll (Shift = fine), Left/Right keys nudge, double-click = off, right-click for slope + link";
        case thresholdLine:
            return "Threshold - drag or scroll to set (Shift = fine), Up/Down keys nudge, double-click = 0 dB, right-click for tilt + gain-reduction character";
        case bell:
            return "Bias bell (modulator) - drag = frequency + amount, Alt+Shift = Q, scroll = amount, double-click resets Q then frequency then amount";
        case none:
            break;
    }
    // An empty string means no tooltip over the bare graph.
    return {};
}
