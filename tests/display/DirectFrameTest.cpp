// Writing straight into a frame must give the very pixels the renderer gives:
// fills of a vertical gradient by rectangle and by path, blended over a noisy
// background in RGB and ARGB frames, and opaque copies.

#include "ImageCompare.h"

#include "display/DirectFrame.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr int kWidth = 300, kHeight = 200;

    // The seed is fixed, so two calls with the same format return identical pixels. The tests rely
    // on this: the directly written image and the rendered one start from the same background, and
    // a differing pixel can only come from the drawing. Alpha is forced to 1 so that the
    // background is opaque in ARGB too.
    juce::Image noisyBackground (juce::Image::PixelFormat format)
    {
        juce::Image image (format, kWidth, kHeight, true, juce::SoftwareImageType());
        juce::Random random (7);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint32> (random.nextInt())).withAlpha (1.0f));
        return image;
    }

    juce::ColourGradient gradient()
    {
        // Runs straight down from y = 17.3 to y = 183.6, so rows above and below take the end
        // colours. The alpha falls from 0xf0 to 0x08, which makes each fill a true blend with the
        // background.
        juce::ColourGradient g (juce::Colour (0xf0102030), 0.0f, 17.3f, juce::Colour (0x08e0c0a0), 0.0f, 183.6f, false);
        g.addColour (0.4, juce::Colour (0x8059b0f0));
        return g;
    }

    // One colour per row of the frame, as the layers keep them.
    juce::Image rowColours()
    {
        // The renderer itself paints this strip, one pixel wide and as tall as the frame, so row y
        // holds the colour its gradient has at y. Direct fills that use the strip can therefore be
        // compared exactly with gradient fills.
        juce::Image rows (juce::Image::ARGB, 1, kHeight, true, juce::SoftwareImageType());
        juce::Graphics g (rows);
        g.setGradientFill (gradient());
        g.fillRect (0, 0, 1, kHeight);
        return rows;
    }

    juce::Path wave()
    {
        // The upper edge swings between y = 15 and y = 105 and the lower edge at 170.5 cuts a
        // pixel row in half, so the fill has both fully and partly covered pixels.
        juce::Path p;
        p.startNewSubPath (0.0f, 90.0f);
        for (int x = 0; x <= kWidth; x += 7)
            p.lineTo (static_cast<float> (x), 60.0f + 45.0f * std::sin (x * 0.05f));
        p.lineTo (static_cast<float> (kWidth), 170.5f);
        p.lineTo (0.0f, 170.5f);
        p.closeSubPath();
        return p;
    }

    class DirectFrameTest : public ::testing::TestWithParam<juce::Image::PixelFormat>
    {
    protected:
        juce::Component owner;
        // Covers x from 11 to 270 and y from 5 to 187, so it cuts into the shapes drawn below
        // instead of merely surrounding them.
        const juce::Rectangle<int> clip { 11, 5, 260, 183 };
    };

    TEST_P (DirectFrameTest, GradientFillsMatchTheRenderer)
    {
        const auto colours = rowColours();
        // The left edge at 3.5 lies outside the clip, while the right edge at 253.5 and both
        // horizontal edges fall inside it at fractions of a pixel.
        const juce::Rectangle<float> rect { 3.5f, 20.25f, 250.0f, 101.6f };

        auto direct = noisyBackground (GetParam());
        {
            juce::Graphics g (direct);
            g.reduceClipRegion (clip);
            const DirectFrame::Scope scope (direct, owner, g);
            const auto frame = DirectFrame::find (owner, g);
            ASSERT_TRUE (frame.has_value());
            frame->fillRect (g, rect, { colours, 0 });
            // The path overlaps the rectangle, so the order of the two fills matters and the
            // rendered image has to repeat it.
            frame->fillPath (g, wave(), { colours, 0 });
        }

        auto rendered = noisyBackground (GetParam());
        {
            juce::Graphics g (rendered);
            g.reduceClipRegion (clip);
            g.setGradientFill (gradient());
            g.fillRect (rect);
            g.fillPath (wave());
        }

        const auto difference = imagecompare::compare (direct, rendered);
        EXPECT_EQ (difference.pixels, 0) << imagecompare::describe (difference);
    }

    TEST_P (DirectFrameTest, APathFillCopiedFromAFilledBaseMatchesTheRenderer)
    {
        // Fully covered pixels come from the base with the fill over it everywhere,
        // the edges are blended; a painted area narrower than the clip is respected.
        const auto colours = rowColours();
        // Starts from the same noise as the target and has the fill blended over all of it. A
        // fully covered pixel copied from here must equal one blended in place.
        auto filledBase = noisyBackground (GetParam());
        DirectFrame::fillImage (filledBase, filledBase.getBounds(), { colours, 0 });
        const juce::RectangleList<int> painted (juce::Rectangle<int> (0, 0, 140, kHeight));

        auto direct = noisyBackground (GetParam());
        {
            juce::Graphics g (direct);
            g.reduceClipRegion (clip);
            const DirectFrame::Scope scope (direct, owner, g, &painted);
            const auto frame = DirectFrame::find (owner, g);
            ASSERT_TRUE (frame.has_value());
            frame->fillPath (g, wave(), { colours, 0 }, &filledBase);
        }

        auto rendered = noisyBackground (GetParam());
        {
            juce::Graphics g (rendered);
            // The painted area ends at x = 140 and the clip starts at x = 11, so the reference is
            // limited to their overlap, 129 pixels wide. A direct fill that ignored the painted
            // area would differ to the right of it.
            g.reduceClipRegion (clip.getIntersection (painted.getBounds()));
            g.setGradientFill (gradient());
            g.fillPath (wave());
        }

        const auto difference = imagecompare::compare (direct, rendered);
        EXPECT_EQ (difference.pixels, 0) << imagecompare::describe (difference);
    }

    TEST_P (DirectFrameTest, AnOpaqueCopyStaysInsideTheClip)
    {
        // At 120 by 90 pixels and placed at (200, 150), the copy would reach x = 320 and y = 240,
        // past the 300 by 200 frame. The clip ends at 271 and 188, which leaves only 71 by 38
        // pixels to write.
        const auto source = noisyBackground (GetParam()).rescaled (120, 90);
        auto direct = noisyBackground (GetParam());
        {
            juce::Graphics g (direct);
            g.reduceClipRegion (clip);
            const DirectFrame::Scope scope (direct, owner, g);
            DirectFrame::find (owner, g)->copyOpaque (g, source, { 200, 150 });
        }
        auto rendered = noisyBackground (GetParam());
        {
            juce::Graphics g (rendered);
            g.reduceClipRegion (clip);
            g.drawImageAt (source, 200, 150);
        }
        const auto difference = imagecompare::compare (direct, rendered);
        EXPECT_EQ (difference.pixels, 0) << imagecompare::describe (difference);
    }

    TEST_P (DirectFrameTest, OnlyPaintsThroughTheFramesOwnContextFindIt)
    {
        auto image = noisyBackground (GetParam());
        juce::Component stranger, child;
        owner.addChildComponent (child);
        juce::Graphics g (image);
        {
            const DirectFrame::Scope scope (image, owner, g);
            EXPECT_TRUE (DirectFrame::find (child, g).has_value());
            EXPECT_FALSE (DirectFrame::find (stranger, g).has_value());

            // Draws into the same image but is a context of its own, so sharing the pixels is not
            // enough to be given the frame.
            juce::Graphics elsewhere (image);
            EXPECT_FALSE (DirectFrame::find (owner, elsewhere).has_value());

            g.addTransform (juce::AffineTransform::scale (2.0f));
            EXPECT_FALSE (DirectFrame::find (owner, g).has_value()) << "scaled paints go through the renderer";
        }
        EXPECT_FALSE (DirectFrame::find (owner, g).has_value());
        owner.removeChildComponent (&child);
    }

    INSTANTIATE_TEST_SUITE_P (Formats, DirectFrameTest, ::testing::Values (juce::Image::RGB, juce::Image::ARGB));
} // namespace
