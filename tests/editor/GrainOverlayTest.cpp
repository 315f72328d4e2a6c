// The grain laid on the bytes of an RGB image must give what blending the
// tile through the renderer gives, for every byte value and tile alpha.

#include "display/ImageCompare.h"
#include "editor/GrainOverlay.h"

#include <gtest/gtest.h>

namespace
{
    TEST (GrainOverlay, MatchesTheRenderersTiledBlendForEveryByteAndAlpha)
    {
        // A tile of every alpha with colours up to it (premultiplied), over an
        // image holding every byte value, the tile repeated from the origin.
        juce::Image tile (juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
        {
            juce::Image::BitmapData pixels (tile, juce::Image::BitmapData::writeOnly);
            for (int i = 0; i < 256; ++i)
            {
                const auto a = static_cast<juce::uint8> (i);
                *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (i % 16, i / 16))
                    = juce::PixelARGB (a, static_cast<juce::uint8> (a / 2), a, static_cast<juce::uint8> (a / 3));
            }
        }

        const auto background = []
        {
            juce::Image image (juce::Image::RGB, 256 + 37, 256, true, juce::SoftwareImageType());
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> (x), static_cast<juce::uint8> (y),
                                                          static_cast<juce::uint8> (x ^ y)));
            return image;
        };

        const juce::Rectangle<int> area { 5, 3, 270, 240 };
        auto overlaid = background();
        GrainOverlay (tile).applyTo (overlaid, area);

        auto rendered = background();
        {
            juce::Graphics g (rendered);
            g.reduceClipRegion (area);
            for (int y = 0; y < rendered.getHeight(); y += 16)
                for (int x = 0; x < rendered.getWidth(); x += 16)
                    g.drawImageAt (tile, x, y);
        }

        const auto difference = imagecompare::compare (overlaid, rendered);
        EXPECT_EQ (difference.pixels, 0) << imagecompare::describe (difference);
    }
} // namespace
