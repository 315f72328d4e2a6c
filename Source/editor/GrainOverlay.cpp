/*
 * Lays a repeating tile over an RGB image by working on its bytes. The constructor splits the tile
 * into two arrays laid out like packed image pixels, and applyTo walks the area row by row,
 * handing blendRun stretches that end at the tile's right edge. The position in the tile comes
 * from image coordinates, not from the area's corner, so areas blended separately join without a
 * seam.
 */
#include "GrainOverlay.h"

#include <algorithm>

namespace
{
    constexpr int kBytesPerPixel = 3;

    // One run of bytes; plain arrays that do not overlap, which the compiler
    // turns into vector code. byte x (256 - alpha) is taken as byte x 256 -
    // byte x alpha, which fits 16 bits.
    void blendRun (juce::uint8* __restrict dest, const juce::uint8* __restrict add,
                   const juce::uint8* __restrict alpha, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto byte = static_cast<juce::uint16> (dest[i]);
            // With byte 200 and alpha 64: 51200 - 12800 = 38400, shifted down to 150. Alpha 0
            // gives the byte back unchanged.
            const auto scaled = static_cast<juce::uint16> (static_cast<juce::uint16> ((byte << 8) - byte * alpha[i]) >> 8);
            const auto value = static_cast<juce::uint16> (add[i] + scaled);
            // The sum can reach 510, which would wrap in a byte, so it is held at 255.
            dest[i] = static_cast<juce::uint8> (value > 255 ? 255 : value);
        }
    }
} // namespace

GrainOverlay::GrainOverlay (const juce::Image& tile)
    : tileWidth (tile.getWidth()), tileHeight (tile.getHeight())
{
    const auto bytesPerRow = static_cast<size_t> (tileWidth) * kBytesPerPixel;
    add.resize (bytesPerRow * static_cast<size_t> (tileHeight));
    alpha.resize (add.size());

    const juce::Image argb = tile.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < tileHeight; ++y)
        for (int x = 0; x < tileWidth; ++x)
        {
            // The bitmap holds premultiplied pixels, exactly what the renderer blends.
            const auto& p = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const auto at = static_cast<size_t> (y) * bytesPerRow + static_cast<size_t> (x) * kBytesPerPixel;
            add[at + juce::PixelRGB::indexR] = p.getRed();
            add[at + juce::PixelRGB::indexG] = p.getGreen();
            add[at + juce::PixelRGB::indexB] = p.getBlue();
            // Alpha is repeated for each colour byte so that blendRun can step through all three
            // arrays with one index.
            for (size_t c = 0; c < kBytesPerPixel; ++c)
                alpha[at + c] = p.getAlpha();
        }
}

void GrainOverlay::applyTo (juce::Image& image, juce::Rectangle<int> area) const
{
    // Clipping keeps x and y from going negative, which the remainders below rely on; the isEmpty
    // test keeps them from dividing by zero.
    area = area.getIntersection (image.getBounds());
    if (isEmpty() || area.isEmpty() || image.getFormat() != juce::Image::RGB)
        return;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // An RGB image may be stored with wider pixels, which the packed arrays would not line up
    // with; it is left untouched.
    if (pixels.pixelStride != kBytesPerPixel)
        return;

    const auto bytesPerTileRow = static_cast<size_t> (tileWidth) * kBytesPerPixel;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto tileRow = static_cast<size_t> (y % tileHeight) * bytesPerTileRow;
        juce::uint8* row = pixels.getLinePointer (y);
        for (int x = area.getX(); x < area.getRight();)
        {
            // One run up to the tile's right edge.
            const int tileX = x % tileWidth;
            // With a tile 64 wide and an area from x = 50 to 150, the runs are 14, 64 and 22
            // pixels.
            const int run = std::min (tileWidth - tileX, area.getRight() - x);
            const auto tileOffset = tileRow + static_cast<size_t> (tileX) * kBytesPerPixel;
            blendRun (row + static_cast<size_t> (x) * kBytesPerPixel, add.data() + tileOffset, alpha.data() + tileOffset,
                      run * kBytesPerPixel);
            x += run;
        }
    }
}
