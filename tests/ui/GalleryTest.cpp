#include "GalleryScenes.h"
#include "KnobTestRig.h"
#include "UiTestSupport.h"
#include "support/ReferenceImage.h"
#include "support/MenuWindows.h"
#include "ui/MenuLookAndFeel.h"
#include "ui/SystemTooltipLookAndFeel.h"

#include <gtest/gtest.h>

// Pictures of every control and look for review, written to
// <build>/test-output/gallery at the editor scales 1.0 (960 x 540) and 1.5 (1440 x 810).

namespace
{
    constexpr float kScales[] = { 1.0f, 1.5f };

    juce::String scaleTag (float s) { return "s" + juce::String (s, 2); }

    void savePng (const juce::Image& image, const juce::String& name)
    {
        auto folder = referenceimage::outputFolder().getChildFile ("gallery");
        folder.createDirectory();
        ASSERT_TRUE (referenceimage::writePng (image, folder.getChildFile (name + ".png"))) << name;
    }

    struct CornerRadiusScope
    {
        CornerRadiusScope() : saved (gHouseCornerPx) {}
        ~CornerRadiusScope() { gHouseCornerPx = saved; }
        float saved;
    };

    void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float s)
    {
        g.setColour (kCapGrey);
        g.setFont (uiFont (9.0f * s));
        g.drawText (text, area, juce::Justification::centredTop, true);
    }

    // Draws a button's own paint with chosen hover and press flags.
    template <typename ButtonType>
    void paintButtonState (juce::Graphics& g, ButtonType& button, juce::Rectangle<int> at, bool over, bool down)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (at.getPosition());
        button.setSize (at.getWidth(), at.getHeight());
        button.paintButton (g, over, down);
    }

    void paintTextButtonState (juce::Graphics& g, juce::TextButton& button, juce::Rectangle<int> at, bool over, bool down)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (at.getPosition());
        button.setBounds (at.withZeroOrigin());
        auto& lf = button.getLookAndFeel();
        lf.drawButtonBackground (g, button, button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                                                     : juce::TextButton::buttonColourId),
                                 over, down);
        lf.drawButtonText (g, button, over, down);
    }
}

TEST (Gallery, EditorControlsClosedAndOpen)
{
    CornerRadiusScope radius;
    for (float s : kScales)
        for (bool open : { false, true })
        {
            gallery::EditorMock editor;
            editor.setSize (gallery::rnd (960 * s), gallery::rnd (540 * s));
            editor.setAdvancedOpen (open);
            const auto image = uitest::snapshot (editor);
            savePng (image, "editor-" + juce::String (open ? "advanced-open-" : "advanced-closed-") + scaleTag (s));
        }
}

TEST (Gallery, ControlStates)
{
    CornerRadiusScope radius;
    for (float s : kScales)
    {
        const int cellW = gallery::rnd (200 * s), cellH = gallery::rnd (120 * s);
        juce::Image sheet (juce::Image::ARGB, cellW * 7, cellH * 5, true);
        juce::Graphics g (sheet);
        gallery::paintGraphStandIn (g, sheet.getBounds(), s);

        // Row 1: big knobs (from the mock editor so they carry its settings), with the
        // pointer on one ring in a real window, and one knob with its value being typed.
        {
            gallery::EditorMock editor;
            editor.setSize (gallery::rnd (960 * s), gallery::rnd (540 * s));
            editor.setAdvancedOpen (true);
            uitest::TestWindow window (editor, { 0, 0, editor.getWidth(), editor.getHeight() });
            auto& knob = editor.attackKnob;
            window.move (knob, { (float) knob.getWidth() * 0.5f, (float) knob.ringBounds.getY() + 2.0f });
            const auto hovered = uitest::snapshot (editor);

            window.click (editor.releaseKnob, uitest::valueLabelOf (editor.releaseKnob)->getBounds().getCentre().toFloat());
            const auto typing = uitest::snapshot (editor);

            const auto box = editor.knobPanel.getBounds().getUnion (editor.advancedPanel.getBounds());
            g.drawImageAt (hovered.getClippedImage (box), 0, 0);
            g.drawImageAt (typing.getClippedImage (editor.knobPanel.getBounds()), box.getWidth() + gallery::rnd (20 * s), 0);
            caption (g, "THRESHOLD idle, ATTACK ring hovered (lit);  right: RELEASE value being typed",
                     { 0, box.getHeight() - gallery::rnd (14 * s), sheet.getWidth(), gallery::rnd (14 * s) }, s);
            window.park();
        }

        // Row 2: knob positions and a knob too small for a ring.
        {
            KnobTextLookAndFeel lookAndFeel;
            int x = 0;
            const int y = cellH * 2;
            for (double value : { -60.0, -30.0, 0.0 })
            {
                GlowKnobSlider knob;
                uitest::setUpBigKnob (knob, lookAndFeel);
                knob.getProperties().set ("stripFontPx", (double) ((float) (gallery::rnd (30 * s) - 4) * 0.4f));
                knob.setValue (value, juce::dontSendNotification);
                knob.setSize (gallery::rnd (119 * s), gallery::rnd (67 * s));
                juce::Graphics::ScopedSaveState saved (g);
                g.setOrigin (x + (cellW - knob.getWidth()) / 2, y);
                knob.paintEntireComponent (g, false);
                knob.setLookAndFeel (nullptr);
                x += cellW;
            }
            caption (g, "knob at minimum, middle, maximum", { 0, y + gallery::rnd (80 * s), cellW * 3, 20 }, s);
        }

        // Row 2 right: value cells enabled, disabled, bipolar off-centre, hint.
        {
            ValueCellLookAndFeel lookAndFeel;
            lookAndFeel.fontPx = 10.5f * s;
            lookAndFeel.captionFraction = 0.45f;
            const std::tuple<const char*, double, bool, bool, const char*> cells[] = {
                { "OUTPUT", 6.0, true, true, "" },
                { "OUTPUT", 0.0, true, true, "" },
                { "DEPTH", 50.0, false, false, "" },
                { "MID/SIDE", 25.0, true, false, "unlink stereo to isolate" },
            };
            int y = cellH * 2;
            for (const auto& [name, value, enabled, bipolar, hint] : cells)
            {
                LinkCellSlider cell;
                uitest::setUpValueCell (cell, lookAndFeel, name);
                if (! bipolar)
                {
                    cell.setRange (0.0, 100.0, 1.0);
                    cell.setNumDecimalPlacesToDisplay (0);
                    cell.setTextValueSuffix (" %");
                }
                cell.setValue (value, juce::dontSendNotification);
                cell.setEnabled (enabled);
                cell.getProperties().set ("bipolarKnob", bipolar);
                cell.hint = hint;
                cell.setSize (gallery::rnd (180 * s), gallery::rnd (22 * s));
                juce::Graphics::ScopedSaveState saved (g);
                g.setOrigin (cellW * 3 + gallery::rnd (10 * s), y);
                drawHouseChrome (g, cell.getLocalBounds().expanded (4), 6.0f * s);
                cell.paintEntireComponent (g, false);
                cell.setLookAndFeel (nullptr);
                y += gallery::rnd (28 * s);
            }
            caption (g, "cells: +6 dB bipolar, 0 dB bipolar (no arc), disabled (38 %), hint",
                     { cellW * 3, y, cellW * 2, 20 }, s);
        }

        // Row 3: icon buttons: normal, hovered, pressed, disabled / toggled.
        {
            const int side = gallery::rnd (18 * s);
            const int y = cellH * 3 + gallery::rnd (10 * s);
            int x = gallery::rnd (10 * s);
            const auto next = [&] { const juce::Rectangle<int> r (x, y, side, side); x += side + gallery::rnd (8 * s); return r; };

            HistoryButton undo ("undo", false), redo ("redo", true);
            undo.panelScale = redo.panelScale = s;
            for (auto* b : { &undo, &redo })
            {
                paintButtonState (g, *b, next(), false, false);
                paintButtonState (g, *b, next(), true, false);
                paintButtonState (g, *b, next(), true, true);
                b->setEnabled (false);
                paintButtonState (g, *b, next(), true, false);
                x += side;
            }

            CurveToggleButton curve ("curveToggle");
            curve.panelScale = s;
            for (bool on : { false, true })
            {
                curve.setToggleState (on, juce::dontSendNotification);
                paintButtonState (g, curve, next(), false, false);
                paintButtonState (g, curve, next(), true, false);
            }
            x += side;

            for (bool horizontal : { false, true })
                for (bool active : { false, true })
                {
                    PanelToggleButton toggle ("panelToggle");
                    toggle.panelScale = s;
                    toggle.horizontal = horizontal;
                    toggle.active = active;
                    paintButtonState (g, toggle, next().withSizeKeepingCentre (gallery::rnd (16 * s), gallery::rnd (16 * s)),
                                      active, false);
                }

            StripButtonLookAndFeel strip;
            strip.scale = s;
            juce::TextButton help ("?");
            help.setLookAndFeel (&strip);
            help.setColour (juce::TextButton::textColourOnId, kMint);
            paintTextButtonState (g, help, next(), false, false);
            help.setToggleState (true, juce::dontSendNotification);
            paintTextButtonState (g, help, next(), true, false);
            help.setLookAndFeel (nullptr);

            caption (g, "undo, redo: normal / hover / pressed / disabled;  curves off, on;  chevrons;  \"?\" off, on",
                     { 0, y + side + 4, sheet.getWidth(), 20 }, s);
        }

        // Row 4: strip buttons and the caption button.
        {
            StripButtonLookAndFeel strip;
            strip.scale = s;
            CaptionButtonLookAndFeel captionLaf;
            const int y = cellH * 4 + gallery::rnd (10 * s);
            const int w = gallery::rnd (150 * s), h = gallery::rnd (26 * s);
            int x = gallery::rnd (10 * s);
            const std::tuple<const char*, juce::Colour, bool, bool> buttons[] = {
                { "AUTO GAIN", kAmber, true, false }, { "DELTA", kBlue, false, false },
                { "DELTA", kBlue, true, true }, { "EXTERNAL", kMint, true, false },
            };
            for (const auto& [text, colour, on, over] : buttons)
            {
                juce::TextButton button (text);
                button.setLookAndFeel (&strip);
                button.setColour (juce::TextButton::textColourOnId, colour);
                button.setToggleState (on, juce::dontSendNotification);
                paintTextButtonState (g, button, { x, y, w, h }, over, false);
                button.setLookAndFeel (nullptr);
                x += w + gallery::rnd (6 * s);
            }
            for (const auto& [name, over] : { std::pair<const char*, bool> ("", false), std::pair<const char*, bool> ("DETECT", true) })
            {
                RightClickButton button (name);
                button.setButtonText ("PEAK");
                button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
                button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
                button.setLookAndFeel (&captionLaf);
                paintTextButtonState (g, button, { x, y, w, h }, over, false);
                button.setLookAndFeel (nullptr);
                x += w + gallery::rnd (6 * s);
            }
            caption (g, "strip: AUTO GAIN on, DELTA off, DELTA on hovered, EXTERNAL on;  caption button plain, named + hovered",
                     { 0, y + h + 4, sheet.getWidth(), 20 }, s);
        }

        savePng (sheet, "control-states-" + scaleTag (s));
    }
}

namespace
{
    // Paints a real house menu (section header, ticked item, disabled item,
    // separator) as the window system composites it over what lies behind:
    // the plug-in window on the left, a light foreign window on the right.
    juce::Image menuPicture (float s, bool hangingOut)
    {
        gHouseCornerPx = 13.0f * s;
        MenuLookAndFeel lookAndFeel;

        juce::Component plugin, target;
        const int pluginW = gallery::rnd ((hangingOut ? 110.0f : 480.0f) * s);
        const int pluginH = gallery::rnd (300 * s);
        target.setBounds (gallery::rnd (10 * s), gallery::rnd (10 * s), gallery::rnd (150 * s), gallery::rnd (18 * s));
        plugin.addAndMakeVisible (target);
        uitest::TestWindow window (plugin, { 40, 40, pluginW, pluginH });

        juce::PopupMenu menu;
        menu.setLookAndFeel (&lookAndFeel);
        menu.addItem (1, "Save", false);
        menu.addItem (2, "Save As...");
        menu.addItem (3, "Delete", false);
        menu.addSeparator();
        menu.addItem (4, "Copy A -> B");
        menu.addItem (6, "Reset to Default");
        menu.addSeparator();
        menu.addSectionHeader ("Presets");
        menu.addItem (1000, "Bright Vocal", true, true);
        menu.addItem (1001, "Mix Bus Gentle");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target));

        auto* menuWindow = menuwindows::waitForMenuWindow();

        const int canvasW = gallery::rnd (520 * s), canvasH = pluginH + gallery::rnd (20 * s);
        juce::Image canvas (juce::Image::ARGB, canvasW, canvasH, true);
        juce::Graphics g (canvas);
        g.fillAll (juce::Colour (0xffd6d9dd)); // a foreign window behind
        gallery::paintGraphStandIn (g, { 0, 0, pluginW, pluginH }, s);

        if (menuWindow != nullptr)
        {
            // Paint the menu as a compositing window system would: no opaque backing.
            menuWindow->setOpaque (false);
            const auto shot = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 1.0f);
            g.drawImageAt (shot, menuWindow->getScreenX() - 40, menuWindow->getScreenY() - 40);
        }
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pumpMessages (60);
        return canvas;
    }

    juce::Image tooltipPicture (float s)
    {
        SystemTooltipLookAndFeel lookAndFeel;
        const juce::String tip = "Stereo Link - how much the two channels share one detection. 100% makes one decision "
                                 "for both (stable image); lower values let each side act on its own.";
        const int w = gallery::rnd (600 * s), h = gallery::rnd (200 * s);
        juce::Image canvas (juce::Image::ARGB, w, h, true);
        juce::Graphics g (canvas);
        gallery::paintGraphStandIn (g, canvas.getBounds(), s);

        // One tip near the top-left and one flipped near the bottom-right corner.
        for (auto pointer : { juce::Point<int> (20, 20), juce::Point<int> (w - 10, h - 10) })
        {
            const auto bounds = lookAndFeel.getTooltipBounds (tip, pointer, canvas.getBounds());
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.setOrigin (bounds.getPosition());
                g.reduceClipRegion (bounds.withZeroOrigin()); // what the tip's own window would clip to
                lookAndFeel.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
            }
            g.setColour (kAmber);
            g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (pointer.toFloat()));
        }
        return canvas;
    }

    juce::Image namePanelCardPicture (float s)
    {
        const int W = gallery::rnd (960 * s), H = gallery::rnd (300 * s);
        juce::Image canvas (juce::Image::ARGB, W, H, true);
        juce::Graphics g (canvas);
        gallery::paintGraphStandIn (g, canvas.getBounds(), s);
        g.fillAll (kNameVeil);
        const int cw = W < 500 ? W - 80 : 420;
        drawHouseChrome (g, juce::Rectangle<int> ((W - cw) / 2, (H - 166) / 2, cw, 166), 13.0f * juce::jmax (s, 0.5f));
        return canvas;
    }
}

TEST (Gallery, MenusTooltipsAndCards)
{
    CornerRadiusScope radius;
    for (float s : kScales)
    {
        savePng (menuPicture (s, false), "menu-inside-" + scaleTag (s));
        savePng (menuPicture (s, true), "menu-hanging-out-" + scaleTag (s));
        savePng (tooltipPicture (s), "tooltips-" + scaleTag (s));
        savePng (namePanelCardPicture (s), "card-" + scaleTag (s));

        BrandTab tab;
        tab.setSize (gallery::rnd (220 * s * 2.0f), gallery::rnd (33 * s * 2.0f));
        juce::Image canvas (juce::Image::ARGB, tab.getWidth() + 40, tab.getHeight() + 20, true);
        {
            juce::Graphics g (canvas);
            g.fillAll (kFadeBlack);
            g.setOrigin ({ 20, 0 });
            tab.paintEntireComponent (g, false);
        }
        savePng (canvas, "brand-tab-x2-" + scaleTag (s));
    }
}
