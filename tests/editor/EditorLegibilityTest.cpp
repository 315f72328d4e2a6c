// Text meant to be read: no glyph under the smallest text size in the smallest
// window, contrast of at least 4.5:1 against what it sits on, a knob value that
// stays inside its ring, and switches whose "on" is the lit one.
#include "EditorTestSupport.h"

#include "ui/HouseStyle.h"
#include "ui/KnobTextLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    // A software renderer that notes the height of every glyph it draws.
    class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        // Sees each glyph drawn through this renderer, then passes it on so that the image is
        // still painted. The height is that of the font currently set in the graphics state.
        void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
        {
            smallest = std::min (smallest, getFont().getHeight());
            ++glyphs;
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
        }

        // Starts far above real font heights so that the first glyph replaces it. With no glyphs
        // drawn it would satisfy a minimum-size check, which is why the count is kept as well.
        float smallest = 1.0e9f;
        int glyphs = 0;
    };

    // Relative luminance as WCAG defines it, from 0 for black to 1 for white; alpha is ignored.
    // Channels are made linear first: 10 / 255 = 0.0392 still takes the straight segment, 11 / 255
    // = 0.0431 the power curve.
    double luminance (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    // WCAG contrast ratio, from 1 for equal colours to 21 for white on black: 1.05 / 0.05. The
    // text is blended over the background first, so translucent text counts as the colour it
    // appears in. The background itself must be opaque, so a translucent one is blended by the
    // caller.
    double contrast (juce::Colour text, juce::Colour background)
    {
        const double a = luminance (background.overlaidWith (text)), b = luminance (background);
        return (std::max (a, b) + 0.05) / (std::min (a, b) + 0.05);
    }

    // One text colour on the surface it is drawn on; the description is printed when the check
    // fails.
    struct ContrastCase
    {
        const char* what;
        juce::Colour text, background;
    };

    class TextContrast : public ::testing::TestWithParam<ContrastCase>
    {
    };

    TEST_P (TextContrast, IsAtLeastFourAndAHalfToOne)
    {
        const auto& c = GetParam();
        EXPECT_GE (contrast (c.text, c.background), 4.5) << c.what;
    }

    // The cases are named by index because GoogleTest accepts no spaces or punctuation in
    // parameter names, which the descriptions contain.
    INSTANTIATE_TEST_SUITE_P (Palette, TextContrast, ::testing::Values (
        ContrastCase { "hints (unlink stereo to isolate) on a box", kCapGrey, kBoxFill },
        ContrastCase { "hints on the translucent box over the graph", kCapGrey, kPanel.overlaidWith (kBoxFillTranslucent) },
        ContrastCase { "panel titles (SAVE PRESET AS) on the name panel", kCapGrey, kBoxFill },
        ContrastCase { "menu section headers", kCapGrey, kBoxFill },
        ContrastCase { "dB labels on the graph", kAxisText, kPanel },
        ContrastCase { "frequency labels on the bottom fade", kAxisText, kFadeBlack },
        ContrastCase { "captions", kStripCap, kBoxFill },
        ContrastCase { "a switch that is off", kStripCap, kBoxFill },
        ContrastCase { "amber on a switch that is on", kAmber, kSwitchOnFill },
        ContrastCase { "blue on a switch that is on", kBlue, kSwitchOnFill },
        ContrastCase { "mint on a switch that is on", kMint, kSwitchOnFill },
        ContrastCase { "the no-side-chain notice", kMint.withAlpha ((juce::uint8) 0xb3), kPanel }),
        [] (const auto& testCase) { return "case" + std::to_string (testCase.index); });

    class EditorLegibility : public EditorFixture
    {
    };

    TEST_F (EditorLegibility, NoTextUnderTheSmallestSizeInTheSmallestWindow)
    {
        editor->setSize (720, 405);
        // Curves and fading readouts are forced fully visible so that their text is part of the
        // single paint below, whatever the fades would show at this moment.
        access->display().showCurves = true;
        access->display().bellCellAlpha[0] = access->display().bellCellAlpha[1] = access->display().bellCellAlpha[2] = 1.0f;
        access->display().hpfReadoutAlpha = access->display().lpfReadoutAlpha = 1.0f;
        juce::Image image (juce::Image::RGB, 720, 405, true);
        // The graphics context is built on the recorder instead of directly on the image, which
        // routes the editor's text through drawGlyph.
        GlyphRecorder recorder (image);
        juce::Graphics g (recorder);
        editor->paintEntireComponent (g, true);

        // Guards the next check, which would pass on an empty picture.
        ASSERT_GT (recorder.glyphs, 100);
        EXPECT_GE (recorder.smallest, kSmallestTextPx);
    }

    TEST_F (EditorLegibility, KnobValuesStayInsideTheirRingsInTheSmallestWindow)
    {
        editor->setSize (720, 405);
        editortest::setPlainValue (*processor, "release", 100.0f);
        for (auto* knob : { &access->thresholdKnob(), &access->attackKnob(), &access->releaseKnob() })
        {
            // Relies on the value label being the knob's first child; the assertion stops the test
            // if that changes.
            auto* label = dynamic_cast<juce::Label*> (knob->getChildComponent (0));
            ASSERT_NE (label, nullptr);
            auto& lookAndFeel = dynamic_cast<KnobTextLookAndFeel&> (knob->getLookAndFeel());
            const auto font = lookAndFeel.getLabelFont (*label);
            const auto text = label->getText();
            // Repeats the ring's geometry, so it has to change along with the knob's drawing. For
            // a knob of 88 x 50 the radius is 25 - 4 = 21, and the inside edge of the stroke lies
            // at 0.92 x 21 - 0.5 x 2 = 18.32. The stroke grows beyond 2 pixels once the radius
            // passes about 33.
            const float radius = (float) std::min (knob->getWidth(), knob->getHeight()) * 0.5f - 4.0f;
            const float inner = 0.92f * radius - 0.5f * std::max (2.0f, 0.06f * radius);
            const auto centre = knob->getLocalBounds().toFloat().getCentre();

            // One line when it fits the label, else the number over the unit where the box has room for two.
            juce::StringArray lines;
            if (glyphWidth (font, text) > (float) label->getWidth() - 2.0f && (float) label->getHeight() >= 2.0f * font.getHeight())
                lines.addTokens (text, " ", {});
            else
                lines.add (text);
            // Centres the block of lines in the label's height: two lines of 12 in a label 30 high
            // start 3 below its top.
            const float blockTop = (float) label->getY() + 0.5f * ((float) label->getHeight() - (float) lines.size() * font.getHeight());
            for (int i = 0; i < lines.size(); ++i)
            {
                const float width = glyphWidth (font, lines[i]);
                const juce::Rectangle<float> box (centre.x - 0.5f * width, blockTop + (float) i * font.getHeight(), width, font.getHeight());
                // The corners are the points of the box farthest from the centre, so when all four
                // lie within the circle the whole line does.
                for (auto corner : { box.getTopLeft(), box.getTopRight(), box.getBottomLeft(), box.getBottomRight() })
                    EXPECT_LT (corner.getDistanceFrom (centre), inner) << text << " line " << i;
            }
        }
    }

    TEST_F (EditorLegibility, ASwitchThatIsOnIsTheLitOne)
    {
        for (auto* button : { &access->deltaButton(), &access->sourceButton(), &access->slotAButton() })
        {
            // Paints the button in the given state and samples its fill. No notification is sent,
            // so the switch changes its look without running its listeners.
            const auto fill = [button] (bool on) {
                button->setToggleState (on, juce::dontSendNotification);
                const auto image = button->createComponentSnapshot (button->getLocalBounds());
                // Just inside the left end, away from the text.
                return image.getPixelAt (4, image.getHeight() / 2);
            };
            const auto off = fill (false), on = fill (true);
            // The factor asks for a clear difference in brightness, not merely a different colour.
            EXPECT_GT (luminance (on), luminance (off) * 1.3) << button->getButtonText();
            const auto offText = button->findColour (juce::TextButton::textColourOffId);
            // White has luminance 1, so the label of a switch that is off must stay below 0.5 and
            // not look lit itself.
            EXPECT_LT (luminance (offText), luminance (juce::Colours::white) * 0.5) << button->getButtonText();
        }
    }
} // namespace
