/*
 * Fades a premultiplied image by a fixed scale and stores the result as an image and as byte
 * planes, so rows can be blended onto RGB memory without the renderer. scaleFor turns an opacity
 * into the scale, prepare sizes both stores and fills them through update, and blendRow reads the
 * planes. matches compares only size and scale, so after the source's pixels change the caller has
 * to run update on that area.
 */
#include "BlendPlane.h"

#include <algorithm>

namespace
{
    constexpr int kBytesPerPixel = 3;

    // byte x (256 - alpha) is taken as byte x 256 - byte x alpha, which fits 16 bits.
    void blendBytes (juce::uint8* __restrict dest, const juce::uint8* __restrict add,
                     const juce::uint8* __restrict alpha, int count) noexcept
    {
        // With dest 200, add 50 and alpha 128: 51200 - 25600 = 25600, shifted to 100, plus 50
        // gives 150. The sum can reach 510, hence the 16-bit value and the clamp.
        for (int i = 0; i < count; ++i)
        {
            const auto byte = static_cast<juce::uint16> (dest[i]);
            const auto kept = static_cast<juce::uint16> (static_cast<juce::uint16> ((byte << 8) - byte * alpha[i]) >> 8);
            const auto value = static_cast<juce::uint16> (add[i] + kept);
            dest[i] = static_cast<juce::uint8> (value > 255 ? 255 : value);
        }
    }
} // namespace

int BlendPlane::scaleFor (float opacity) noexcept
{
    // The colour's 8-bit alpha, as set from a float; the renderer scales a run
    // by ((level + 1) x 255) >> 8 = level, and from 254 on blends unscaled.
    const int level = opacity <= 0.0f ? 0 : (opacity >= 1.0f ? 255 : juce::roundToInt (opacity * 255.0f));
    // Opacity 0.4 gives 102, which takes a component of 255 to 101. 256 rather than 255 stands for
    // full opacity because (256 x c) >> 8 is exactly c.
    return level >= 0xfe ? 256 : level;
}

bool BlendPlane::matches (const juce::Image& source, int scale) const noexcept
{
    return source.getWidth() == width && source.getHeight() == height && scale == planeScale && faded.isValid();
}

void BlendPlane::prepare (const juce::Image& source, int scale)
{
    width = source.getWidth();
    height = source.getHeight();
    planeScale = scale;
    const auto bytes = static_cast<size_t> (width) * static_cast<size_t> (height) * kBytesPerPixel;
    // Zeroed planes blend as nothing: if update returns early, blendRow leaves the destination as
    // it was.
    add.assign (bytes, 0);
    alpha.assign (bytes, 0);
    // An image needs at least one pixel each way, even for an empty source; the planes are then
    // empty.
    faded = juce::Image (juce::Image::ARGB, std::max (width, 1), std::max (height, 1), true, juce::SoftwareImageType());
    update (source, bounds());
}

void BlendPlane::update (const juce::Image& source, juce::Rectangle<int> area)
{
    // The intersection keeps both the pixel access and the plane offsets in range, provided source
    // still has the size given to prepare.
    area = area.getIntersection (bounds());
    if (area.isEmpty() || source.getFormat() != juce::Image::ARGB)
        return;

    const auto scale = static_cast<juce::uint32> (planeScale);
    const auto scaled = [scale] (juce::uint8 component) { return static_cast<juce::uint8> ((scale * component) >> 8); };

    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (faded, juce::Image::BitmapData::writeOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // The bitmaps hold premultiplied pixels, exactly what the renderer blends.
            const auto& p = *reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (x, y));
            const juce::PixelARGB q (scaled (p.getAlpha()), scaled (p.getRed()), scaled (p.getGreen()), scaled (p.getBlue()));
            *reinterpret_cast<juce::PixelARGB*> (to.getPixelPointer (x, y)) = q;

            // Rows are packed without padding, in PixelRGB's byte order, and alpha is stored once
            // per colour byte so that blendBytes needs no notion of pixels.
            const auto at = (static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x)) * kBytesPerPixel;
            add[at + juce::PixelRGB::indexR] = q.getRed();
            add[at + juce::PixelRGB::indexG] = q.getGreen();
            add[at + juce::PixelRGB::indexB] = q.getBlue();
            for (size_t c = 0; c < kBytesPerPixel; ++c)
                alpha[at + c] = q.getAlpha();
        }
}

void BlendPlane::blendRow (juce::uint8* destination, int x, int y, int count) const noexcept
{
    // The offset is used unchecked, so the caller keeps the run within one row of bounds().
    const auto at = (static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x)) * kBytesPerPixel;
    blendBytes (destination, add.data() + at, alpha.data() + at, count * kBytesPerPixel);
}
