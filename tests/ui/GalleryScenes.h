/*
 * Builds a mock of the editor from the real controls, with fixed demo values, over a painted grid.
 * The constructor sets up the controls once; resized() then derives their positions from a single
 * scale, the width divided by 960, and hands sizes on to the look-and-feels. setAdvancedOpen()
 * changes the reveal state and runs the layout again, because the knob card moves aside for the
 * advanced card. Numbers multiplied by s are design units at a width of 960.
 */
#pragma once

#include "ui/AdvancedPanel.h"
#include "ui/BrandTab.h"
#include "ui/CaptionButtonLookAndFeel.h"
#include "ui/CurveToggleButton.h"
#include "ui/FloatingKnobPanel.h"
#include "ui/GlowKnobSlider.h"
#include "ui/HistoryButton.h"
#include "ui/HouseStyle.h"
#include "ui/KnobTextLookAndFeel.h"
#include "ui/LinkCellSlider.h"
#include "ui/PanelToggleButton.h"
#include "ui/RightClickButton.h"
#include "ui/StripButtonLookAndFeel.h"
#include "ui/ValueCellLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace gallery
{
    // Positions and sizes are rounded one by one, so a sum of rounded parts can miss the rounded
    // sum: at s = 1.1, rnd (4 s) twice gives 8 but rnd (8 s) gives 9. Edges that must meet need
    // the same rounded terms.
    inline int rnd (float x) { return juce::roundToInt (x); }

    // A stand-in for the graph under the controls: the graph's background and grid.
    inline void paintGraphStandIn (juce::Graphics& g, juce::Rectangle<int> area, float s)
    {
        g.setColour (kFadeBlack);
        g.fillRect (area);
        g.setColour (kGridLine);
        // Multiplying before dividing keeps the rounding error of each line below one pixel
        // instead of adding it up across the width.
        for (int i = 1; i < 10; ++i)
            g.drawVerticalLine (area.getX() + area.getWidth() * i / 10, (float) area.getY(), (float) area.getBottom());
        // Five lines, 99 units apart: at scale 1 they fall on y = 84, 183, 282, 381 and 480. Steps
        // of 12 are exact in float, so the last one is reached.
        for (float db = 0.0f; db <= 48.0f; db += 12.0f)
            g.drawHorizontalLine (area.getY() + rnd ((84.0f + db / 48.0f * 396.0f) * s), (float) area.getX(),
                                  (float) area.getRight());
    }

    // The editor's controls laid out over a graph stand-in, the way the editor
    // arranges them at any size.
    class EditorMock : public juce::Component
    {
    public:
        EditorMock()
        {
            // Children added later are drawn on top, so the card goes in before the knobs that sit
            // on it.
            addAndMakeVisible (knobPanel);
            addAndMakeVisible (brandTab);

            setUpKnob (thresholdKnob, thresholdLabel, "THRESHOLD", -60.0, 0.0, -24.0, " dB");
            setUpKnob (attackKnob, attackLabel, "ATTACK", 0.1, 100.0, 12.0, " ms");
            setUpKnob (releaseKnob, releaseLabel, "RELEASE", 10.0, 1000.0, 150.0, " ms");
            // Has to follow setUpKnob(), which sets one decimal place for each knob.
            releaseKnob.setNumDecimalPlacesToDisplay (0);

            // Hidden until setAdvancedOpen (true). It comes after the knob card but before the
            // toggles and cells, since its shadow margin overlaps the knob card and part of the
            // advanced toggle, which must stay on top.
            addChildComponent (advancedPanel);
            advancedToggle.horizontal = true;
            addAndMakeVisible (advancedToggle);
            addAndMakeVisible (boxToggle);

            setUpCell (linkCell, "STEREO LINK", 0.0, 100.0, 100.0, " %");
            setUpCell (msCell, "MID/SIDE", 0.0, 100.0, 50.0, "");
            // Values within 0.5 of the middle or of either end get a word, the rest a rounded
            // percentage: 49.8 gives STEREO, 0.2 gives MID, 99.8 gives SIDE and 30 gives "30 %".
            msCell.textFromValueFunction = [] (double v)
            {
                if (std::abs (v - 50.0) < 0.5) return juce::String ("STEREO");
                if (v < 0.5) return juce::String ("MID");
                if (v > 99.5) return juce::String ("SIDE");
                return juce::String (juce::roundToInt (v)) + " %";
            };
            // setUpCell() has already set the value and its text, so the text must be made again
            // with the new function.
            msCell.updateText();
            msCell.hint = "unlink stereo to isolate";
            setUpCell (outputCell, "OUTPUT", -24.0, 24.0, 0.0, " dB");
            outputCell.setNumDecimalPlacesToDisplay (1);
            outputCell.getProperties().set ("bipolarKnob", true);
            setUpCell (depthCell, "DEPTH", 0.0, 100.0, 100.0, " %");

            setUpStripButton (autoGainButton, kAmber, true);
            setUpStripButton (deltaButton, kBlue, false);
            setUpStripButton (sourceButton, kMint, true);
            // Set up by hand because it uses the caption look-and-feel instead of the strip's,
            // with background and outline made invisible.
            detectorModeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
            detectorModeButton.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
            detectorModeButton.setButtonText ("RMS");
            detectorModeButton.setLookAndFeel (&captionLaf);
            addAndMakeVisible (detectorModeButton);

            for (auto* b : { &prevPresetButton, &presetButton, &nextPresetButton, &slotAButton, &slotBButton })
                setUpStripButton (*b, kBlue, false);
            // Overrides the blue, switched-off state that the loop above gave this button.
            slotAButton.setColour (juce::TextButton::textColourOnId, kAmber);
            slotAButton.setToggleState (true, juce::dontSendNotification);
            setUpStripButton (helpButton, kMint, false);

            curveToggle.setToggleState (true, juce::dontSendNotification);
            addAndMakeVisible (curveToggle);
            addAndMakeVisible (undoButton);
            addAndMakeVisible (redoButton);
            redoButton.setEnabled (false);
        }

        ~EditorMock() override
        {
            // Drops the children's pointers to the look-and-feel members before any member is
            // destroyed.
            for (auto* c : getChildren())
                c->setLookAndFeel (nullptr);
        }

        // Jumps straight to the open or closed end state, with no animation steps between. The
        // reveal value must be set before resized(), because layoutKnobArea() reads it to place
        // the cards.
        void setAdvancedOpen (bool open)
        {
            advancedPanel.advancedOpen = open;
            advancedPanel.advancedReveal = open ? 1.0f : 0.0f;
            advancedToggle.active = open;
            const bool adv = open;
            for (auto* c : std::initializer_list<juce::Component*> { &advancedPanel, &depthCell, &linkCell, &msCell, &outputCell })
                c->setVisible (adv);
            // Called directly because the component's size has not changed, so JUCE would not
            // start a layout by itself.
            resized();
        }

        void paint (juce::Graphics& g) override { paintGraphStandIn (g, getLocalBounds(), scale()); }

        void resized() override
        {
            const float s = scale();
            const int W = getWidth(), H = getHeight();
            stripLaf.scale = s;
            brandTab.setBounds (rnd (370 * s), 0, rnd (220 * s), rnd (33 * s));
            // This is shared state outside the class, so with several mocks the one laid out last
            // decides the corner size.
            gHouseCornerPx = 13.0f * s;

            layoutTopBar (s, W);
            layoutKnobArea (s);
            layoutStrip (s, W, H);
        }

        // Depends on the width alone: 960 gives 1.0 and 1440 gives 1.5. The height has no
        // influence on the layout.
        float scale() const { return (float) getWidth() / 960.0f; }

        // The look-and-feels are declared ahead of the controls, so they are destroyed after them.
        // Keep this order.
        KnobTextLookAndFeel knobLaf;
        ValueCellLookAndFeel cellLaf;
        StripButtonLookAndFeel stripLaf;
        CaptionButtonLookAndFeel captionLaf;

        FloatingKnobPanel knobPanel;
        BrandTab brandTab;
        GlowKnobSlider thresholdKnob, attackKnob, releaseKnob;
        juce::Label thresholdLabel, attackLabel, releaseLabel;
        AdvancedPanel advancedPanel;
        PanelToggleButton advancedToggle { "panelToggle" }, boxToggle { "panelToggle" };
        LinkCellSlider depthCell, msCell, outputCell, linkCell;
        juce::TextButton autoGainButton { "AUTO GAIN" }, deltaButton { "DELTA" }, sourceButton { "EXTERNAL" };
        RightClickButton detectorModeButton { "" };
        juce::TextButton prevPresetButton { "<" }, nextPresetButton { ">" }, presetButton { "Default  *" },
                         slotAButton { "A" }, slotBButton { "B" }, helpButton { "?" };
        CurveToggleButton curveToggle { "curveToggle" };
        HistoryButton undoButton { "undo", false }, redoButton { "redo", true };

    private:
        void setUpKnob (GlowKnobSlider& knob, juce::Label& caption, const juce::String& text,
                        double minimum, double maximum, double value, const juce::String& suffix)
        {
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
            knob.setColour (juce::Slider::rotarySliderFillColourId, kAmber);
            knob.setColour (juce::Slider::rotarySliderOutlineColourId, kGridLine);
            knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            // The range goes before the value because a slider limits its value to the current
            // range; with JUCE's default of 0 to 10, a threshold of -24 would end up as 0.
            knob.setRange (minimum, maximum, 0.1);
            knob.setNumDecimalPlacesToDisplay (1);
            knob.setTextValueSuffix (suffix);
            knob.setValue (value, juce::dontSendNotification);
            knob.setLookAndFeel (&knobLaf);
            addAndMakeVisible (knob);

            caption.setText (text, juce::dontSendNotification);
            caption.setJustificationType (juce::Justification::centred);
            caption.setColour (juce::Label::textColourId, kStripCap);
            caption.setBorderSize (juce::BorderSize<int> (0));
            addAndMakeVisible (caption);
        }

        void setUpCell (LinkCellSlider& cell, const juce::String& name, double minimum, double maximum, double value,
                        const juce::String& suffix)
        {
            cell.setName (name);
            cell.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            cell.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 20);
            cell.setRange (minimum, maximum, 0.1);
            cell.setNumDecimalPlacesToDisplay (0);
            cell.setTextValueSuffix (suffix);
            cell.setValue (value, juce::dontSendNotification);
            cell.setLookAndFeel (&cellLaf);
            // Added hidden, unlike the knobs; setAdvancedOpen() shows the cells together with
            // their card.
            addChildComponent (cell);
        }

        void setUpStripButton (juce::TextButton& button, juce::Colour onColour, bool on)
        {
            button.setLookAndFeel (&stripLaf);
            button.setColour (juce::TextButton::textColourOnId, onColour);
            button.setToggleState (on, juce::dontSendNotification);
            addAndMakeVisible (button);
        }

        // Shares out a preset strip of 222 units from the right: slot B, slot A, a gap, next,
        // previous, and the name takes what is left. Each width is capped by the remaining space,
        // so none turns negative in a tiny window. At 960 wide the remainders are 202, 182, 174
        // and 158, which leaves 142 for the name.
        void layoutTopBar (float s, int W)
        {
            const int y = rnd (4 * s), h = rnd (18 * s);
            const int L = W - rnd (232 * s), T = rnd (222 * s);
            const int wB = juce::jmin (T, rnd (20 * s)), r1 = T - wB;
            const int wA = juce::jmin (r1, rnd (20 * s)), r2 = r1 - wA;
            const int gap = juce::jmin (r2, rnd (8 * s)), r3 = r2 - gap;
            const int wNext = juce::jmin (r3, rnd (16 * s)), r4 = r3 - wNext;
            const int wPrev = juce::jmin (r4, rnd (16 * s)), wName = r4 - wPrev;
            slotBButton.setBounds (L + T - wB, y, wB, h);
            slotAButton.setBounds (L + r1 - wA, y, wA, h);
            nextPresetButton.setBounds (L + r3 - wNext, y, wNext, h);
            // Its width is taken out of the remainder last, but it sits at the left end; the name
            // fills the space between the two arrows.
            prevPresetButton.setBounds (L, y, wPrev, h);
            presetButton.setBounds (L + wPrev, y, wName, h);

            // Four square icons step leftwards from the preset strip every 22 units, so 18 unit
            // icons have 4 units between them.
            helpButton.setBounds (W - rnd (232 * s) - rnd (24 * s), y, h, h);
            curveToggle.setBounds (W - rnd (232 * s) - rnd (46 * s), y, h, h);
            redoButton.setBounds (W - rnd (232 * s) - rnd (68 * s), y, h, h);
            undoButton.setBounds (W - rnd (232 * s) - rnd (90 * s), y, h, h);
            // Also covers boxToggle, which layoutKnobArea() positions without setting its scale.
            curveToggle.panelScale = redoButton.panelScale = undoButton.panelScale = boxToggle.panelScale = s;
        }

        void layoutKnobArea (float s)
        {
            // Left edge of the knob card in design units. Closed, 280 centres the 400 unit card in
            // 960. Open, it moves to 178, which centres both cards and their 8 unit gap: 178 + 604
            // + 178 = 960.
            const float p = 280.0f - 204.0f * advancedPanel.advancedReveal * 0.5f;
            // The backdrop is 24 units larger than the card on each side to hold the shadow: 400 +
            // 48 = 448 wide and 94 + 48 = 142 high. The inset must match this margin.
            knobPanel.setBounds (rnd ((p - 24) * s), rnd (370 * s), rnd (448 * s), rnd (142 * s));
            knobPanel.inset = advancedPanel.inset = 24.0f * s;

            juce::Rectangle<int> row (rnd (p * s) + rnd (10 * s), rnd (394 * s) + rnd (5 * s),
                                      juce::jmax (0, rnd (400 * s) - 2 * rnd (10 * s)),
                                      juce::jmax (0, rnd (94 * s) - 2 * rnd (5 * s)));
            // Integer division can leave up to two pixels unused at the right: 380 px gives three
            // columns of 126.
            const int columnWidth = row.getWidth() / 3;
            // Uses the same height as the strip buttons, so the captions scale with them: 26 px at
            // scale 1 gives a 10.4 px font.
            const float cap = (float) (rnd (30 * s) - 4) * 0.4f;
            const std::pair<GlowKnobSlider*, juce::Label*> columns[] = {
                { &thresholdKnob, &thresholdLabel }, { &attackKnob, &attackLabel }, { &releaseKnob, &releaseLabel } };
            for (auto [knob, caption] : columns)
            {
                auto column = row.removeFromLeft (juce::jmin (columnWidth, row.getWidth()));
                caption->setFont (uiFont (cap));
                knob->getProperties().set ("stripFontPx", (double) cap);
                const int m = rnd (4 * s);
                const int innerX = column.getX() + m, innerW = juce::jmax (0, column.getWidth() - 2 * m);
                // The caption takes 16 units, or the whole column if that is lower, so the height
                // left for the knob cannot go below zero.
                const int lh = juce::jmin (juce::jmax (0, column.getHeight()), rnd (16 * s));
                caption->setBounds (innerX, column.getY(), innerW, lh);
                knob->setBounds (innerX, column.getY() + lh, innerW, column.getHeight() - lh);
            }

            // Both toggles sit 4 units in from the card's lower corners, one on the left and one
            // on the right.
            boxToggle.setBounds (rnd ((p + 4) * s), rnd (468 * s), rnd (16 * s), rnd (16 * s));
            advancedToggle.setBounds (rnd ((p + 380) * s), rnd (468 * s), rnd (16 * s), rnd (16 * s));
            advancedToggle.panelScale = s;
            advancedPanel.setBounds (rnd ((p + 384) * s), rnd (370 * s), rnd (244 * s), rnd (142 * s));

            const float f = 10.5f * s;
            const auto font = uiFont (f);
            float captionW = 0.0f, valueW = 0.0f;
            for (auto* t : { "STEREO LINK: ", "MID/SIDE: ", "OUTPUT: ", "DEPTH: " })
                captionW = juce::jmax (captionW, glyphWidth (font, t));
            // Measures fixed sample texts instead of the current values, so the columns stay put
            // while a value changes.
            for (auto* t : { "200 %", "STEREO", "-24.0 dB" })
                valueW = juce::jmax (valueW, glyphWidth (font, t));
            const int m3 = rnd (3 * s);
            const int rowH = (rnd (94 * s) - 2 * m3) / 4;
            const int cellW = rnd (196 * s) - rnd (16 * s);
            // Finds where the captions end, as a fraction of the cell width, so that caption, knob
            // and value are centred as one block. For example, with cellW 180, rowH 22, captionW
            // 70 and valueW 50, the knob part takes 12.9 and 47.1 is left over; half of that plus
            // 70 is 93.5, or 0.52. The inner jmax stops a negative rest from pulling the captions
            // in, the last one a division by zero.
            float x = (juce::jmax (0.0f, ((float) cellW - captionW - ((float) rowH * 0.4f * 1.47f + valueW)) * 0.5f)
                       + captionW) / (float) juce::jmax (cellW, 1);
            x = juce::jlimit (0.15f, 0.85f, x);
            cellLaf.fontPx = f;
            cellLaf.captionFraction = x;
            cellLaf.valueWidthPx = valueW;
            cellLaf.valueRightInsetPx = -1.0f;

            const int cellX = rnd ((p + 408) * s) + rnd (8 * s);
            const int y0 = rnd (394 * s) + m3;
            int rowIndex = 0;
            // This list sets the order from top to bottom. At scale 1 the rows start at 397, 419,
            // 441 and 463 and end at 485, 3 px above the card's lower edge. Hidden cells are
            // placed too, so they are ready when shown.
            for (auto* cell : { &outputCell, &depthCell, &linkCell, &msCell })
                cell->setBounds (cellX, y0 + rowH * rowIndex++, cellW, rowH);
        }

        void layoutStrip (float s, int W, int)
        {
            // Comes from the scale alone: at scale 1 the buttons span 512 to 538, so a window
            // lower than that cuts them off.
            const int y = rnd (510 * s) + 2, h = juce::jmax (0, rnd (30 * s) - 4);
            const int q = W / 4;
            int start = 0;
            for (auto* b : std::initializer_list<juce::Button*> { &autoGainButton, &deltaButton, &sourceButton, &detectorModeButton })
            {
                // Each quarter loses 2 px on either side, which puts 4 px between neighbours. A
                // width that four does not divide leaves up to 3 px free at the right end.
                const int piece = juce::jmin (W - start, q);
                b->setBounds (start + 2, y, juce::jmax (0, piece - 4), h);
                start += piece;
            }
        }
    };
}
