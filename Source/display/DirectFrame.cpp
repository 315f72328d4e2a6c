/*
 * Lets a painting component write fills, image copies and plane blends straight into the rows of
 * the image behind its graphics context. A Scope announces that image through the static pointer
 * current; find checks a component and context against it and returns a DirectFrame holding the
 * component's offset. The drawing methods shift their coordinates by that offset, let writable cut
 * the area down, and then work on raw rows. Rectangle and path fills build an edge table per part,
 * which fill sends through RowFiller. The pointer is a plain static, so scopes and lookups belong
 * on one thread.
 */
#include "DirectFrame.h"

#include <cstring>
#include <optional>

const DirectFrame::Scope* DirectFrame::current = nullptr;

namespace
{
    // The renderer's blend of a premultiplied colour into one byte of a pixel:
    // colour component + (byte x (256 - colour alpha)) >> 8, clamped.
    inline juce::uint8 blendByte (juce::uint8 byte, juce::uint16 add, juce::uint16 keep) noexcept
    {
        // keep runs from 1 to 256, so byte x keep is at most 255 x 256 = 65280 and fits 16 bits.
        // Byte 200 under component 64 with alpha 128 gives 64 + (200 x 128 >> 8) = 164.
        const auto value = static_cast<juce::uint16> (add + static_cast<juce::uint16> (static_cast<juce::uint16> (byte * keep) >> 8));
        return static_cast<juce::uint8> (value > 255 ? 255 : value);
    }

    static_assert (sizeof (juce::PixelRGB) == 3 && sizeof (juce::PixelARGB) == 4, "pixels are packed");

    // Blends colour over a run of pixels, byte by byte, in blocks of 16 pixels
    // that the compiler turns into vector code; the same arithmetic as
    // juce::PixelARGB::blend and juce::PixelRGB::blend.
    template <typename Pixel>
    void blendRun (juce::uint8* __restrict dest, juce::PixelARGB colour, int count) noexcept
    {
        constexpr int bytesPerPixel = static_cast<int> (sizeof (Pixel));
        constexpr int period = 16 * bytesPerPixel;
        juce::uint16 perChannel[4] {};
        if constexpr (bytesPerPixel == 4)
            perChannel[juce::PixelARGB::indexA] = colour.getAlpha();
        perChannel[Pixel::indexR] = colour.getRed();
        perChannel[Pixel::indexG] = colour.getGreen();
        perChannel[Pixel::indexB] = colour.getBlue();

        juce::uint16 pattern[static_cast<size_t> (period)];
        for (int i = 0; i < period; ++i)
            pattern[i] = perChannel[static_cast<size_t> (i % bytesPerPixel)];
        const auto keep = static_cast<juce::uint16> (256 - colour.getAlpha());

        const int bytes = count * bytesPerPixel;
        int i = 0;
        for (; i + period <= bytes; i += period)
            for (int j = 0; j < period; ++j)
                dest[i + j] = blendByte (dest[i + j], pattern[j], keep);
        // i is a multiple of period here, so the tail starts at a pixel's first byte. 20 RGB
        // pixels are 60 bytes: one block of 48, then 12 bytes here.
        for (; i < bytes; ++i)
            dest[i] = blendByte (dest[i], pattern[i % period], keep);
    }

    // Receives the coverage of an edge table row by row, as the renderer's
    // gradient filler does, with one colour per row.
    template <typename Pixel>
    struct RowFiller
    {
        juce::Image::BitmapData& pixels;
        const juce::Image::BitmapData& colours;
        int coloursTop;
        // What fully covered pixels are copied from, if anything, and where its top-left pixel sits.
        const juce::Image::BitmapData* filled = nullptr;
        juce::Point<int> filledOrigin;
        juce::uint8* line = nullptr;
        const juce::uint8* filledLine = nullptr;
        juce::PixelARGB colour {};

        void setEdgeTableYPos (int y) noexcept
        {
            line = pixels.getLinePointer (y);
            // Rows outside the colour image take its nearest end: with coloursTop 10 and height
            // 50, y 5 reads row 0 and y 70 reads row 49. fill rules out a height of 0, which would
            // make the upper limit negative.
            const int row = juce::jlimit (0, colours.height - 1, y - coloursTop);
            colour = *reinterpret_cast<const juce::PixelARGB*> (colours.getPixelPointer (0, row));
            if (filled != nullptr)
                filledLine = filled->getLinePointer (y - filledOrigin.y);
        }

        juce::uint8* at (int x) const noexcept { return line + static_cast<int> (sizeof (Pixel)) * x; }
        Pixel* pixel (int x) const noexcept { return reinterpret_cast<Pixel*> (at (x)); }

        void handleEdgeTablePixel (int x, int level) const noexcept { pixel (x)->blend (colour, static_cast<juce::uint32> (level)); }
        void handleEdgeTablePixelFull (int x) const noexcept
        {
            if (filled != nullptr)
                handleEdgeTableLineFull (x, 1);
            else
                pixel (x)->blend (colour);
        }

        void handleEdgeTableLine (int x, int width, int level) const noexcept
        {
            // Full coverage must skip the scaling below, which would still take a little off: 255
            // x 255 >> 8 = 254.
            if (level >= 0xff)
                return handleEdgeTableLineFull (x, width);

            // Blending with a level scales each component first: (level x c) >> 8.
            const auto scale = [level] (juce::uint8 c) { return static_cast<juce::uint8> ((level * c) >> 8); };
            const juce::PixelARGB scaled (scale (colour.getAlpha()), scale (colour.getRed()),
                                          scale (colour.getGreen()), scale (colour.getBlue()));
            blendRun<Pixel> (at (x), scaled, width);
        }

        void handleEdgeTableLineFull (int x, int width) const noexcept
        {
            // x is a frame column: with filledOrigin.x at 20, column 25 is column 5 of the filled
            // image.
            if (filled != nullptr)
                std::memcpy (at (x), filledLine + static_cast<int> (sizeof (Pixel)) * (x - filledOrigin.x),
                             sizeof (Pixel) * static_cast<size_t> (width));
            else
                blendRun<Pixel> (at (x), colour, width);
        }
    };
} // namespace

// Keeps the scope that was current, so scopes can nest. The image, the owner and the painted list
// are held by reference or pointer and must outlive the scope.
DirectFrame::Scope::Scope (juce::Image& frameImage, const juce::Component& frameOwner, juce::Graphics& frameContext,
                           const juce::RectangleList<int>* paintedArea) noexcept
    : previous (current), frame (frameImage), owner (frameOwner), context (&frameContext.getInternalContext()), painted (paintedArea)
{
    current = this;
}

DirectFrame::Scope::~Scope()
{
    // Correct as long as scopes end in the reverse order of their making, as locals do.
    current = previous;
}

std::optional<DirectFrame> DirectFrame::find (const juce::Component& component, juce::Graphics& g)
{
    // A component painting into an image of its own uses another context and gets no frame. Other
    // scales are turned down because the offsets below count one unit as one pixel.
    if (current == nullptr || &g.getInternalContext() != current->context
        || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return std::nullopt;
    // Also ensures that the parent walk below meets the owner before it runs out of parents.
    if (&component != &current->owner && ! current->owner.isParentOf (&component))
        return std::nullopt;

    // Whole pixels only: no transformed component on the way to the frame's owner.
    for (auto* c = &component; c != &current->owner; c = c->getParentComponent())
        if (c->isTransformed())
            return std::nullopt;

    // The owner's (0, 0) is the frame's first pixel, so a component at (10, 20) inside a child at
    // (5, 5) gets the origin (15, 25). The result refers to the scope's image and list and must
    // not outlive them.
    return DirectFrame (current->frame, current->owner.getLocalPoint (&component, juce::Point<int>()), current->painted);
}

juce::Rectangle<int> DirectFrame::clipInFrame (juce::Graphics& g) const
{
    // The clip is in component coordinates as long as g still has the component's origin.
    // Intersecting with the frame's bounds keeps the raw row pointers inside the image.
    return (g.getClipBounds() + origin).getIntersection (frame.getBounds());
}

juce::RectangleList<int> DirectFrame::writable (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // An empty intersection gives an empty list, so the callers' loops do nothing.
    juce::RectangleList<int> parts (area.getIntersection (clipInFrame (g)));
    if (painted != nullptr)
        parts.clipTo (*painted);
    return parts;
}

void DirectFrame::copyOpaque (juce::Graphics& g, const juce::Image& source, juce::Point<int> topLeft) const
{
    // Where the whole image would land before clipping; subtracting its corner turns a frame pixel
    // into a source pixel. With area's x at 14 and a target starting at 20, copying begins at
    // source column 6.
    const auto area = juce::Rectangle<int> (source.getWidth(), source.getHeight()) + topLeft + origin;
    if (source.getFormat() != frame.getFormat())
        return;

    juce::Image::BitmapData to (frame, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    for (const auto& target : writable (g, area))
        for (int y = target.getY(); y < target.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (target.getX(), y),
                         from.getPixelPointer (target.getX() - area.getX(), y - area.getY()),
                         static_cast<size_t> (target.getWidth() * to.pixelStride));
}

void DirectFrame::fillRect (juce::Graphics& g, juce::Rectangle<float> area, const RowColours& colours) const
{
    const auto inFrame = area + origin.toFloat();
    for (const auto& part : writable (g, inFrame.getSmallestIntegerContainer()))
    {
        // The integer container serves to find the parts; cutting back to the exact rectangle
        // keeps the soft edges. A left edge at 2.25 covers column 2 by three quarters.
        const auto clipped = part.toFloat().getIntersection (inFrame);
        if (! clipped.isEmpty())
            fill (juce::EdgeTable (clipped), colours);
    }
}

void DirectFrame::fillPath (juce::Graphics& g, const juce::Path& path, const RowColours& colours, const juce::Image* filledBase) const
{
    const auto transform = juce::AffineTransform::translation (static_cast<float> (origin.x), static_cast<float> (origin.y));
    const auto pathArea = path.getBoundsTransformed (transform).getSmallestIntegerContainer();
    // RowFiller copies without a bounds check, so the base must hold the path's whole area within
    // the frame. Otherwise fill gets null and blends the full pixels too.
    const bool baseCovers = filledBase != nullptr && filledBase->getFormat() == frame.getFormat()
                            && (filledBase->getBounds() + origin).contains (pathArea.getIntersection (frame.getBounds()));
    for (const auto& part : writable (g, pathArea))
        fill (juce::EdgeTable (part, path, transform), colours, baseCovers ? filledBase : nullptr);
}

void DirectFrame::fillImage (juce::Image& image, juce::Rectangle<int> area, const RowColours& colours)
{
    // This fill does not pass through writable, so the area is cut to the image here. The origin
    // is zero, so area and colours.top both count in image pixels.
    const auto target = area.getIntersection (image.getBounds());
    if (! target.isEmpty())
        DirectFrame (image, {}, nullptr).fill (juce::EdgeTable (target), colours);
}

void DirectFrame::fill (const juce::EdgeTable& coverage, const RowColours& colours, const juce::Image* filledBase) const
{
    if (colours.image.getFormat() != juce::Image::ARGB || colours.image.getHeight() <= 0)
        return;
    juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData colourData (colours.image, juce::Image::BitmapData::readOnly);
    std::optional<juce::Image::BitmapData> filledData;
    if (filledBase != nullptr)
        filledData.emplace (*filledBase, juce::Image::BitmapData::readOnly);
    const int top = colours.top + origin.y;
    const auto* filled = filledData ? &*filledData : nullptr;
    // The stride is tested along with the format because RowFiller steps by sizeof (Pixel). A
    // frame with another layout is left unchanged.
    if (frame.getFormat() == juce::Image::RGB && pixels.pixelStride == 3)
    {
        RowFiller<juce::PixelRGB> filler { pixels, colourData, top, filled, origin };
        coverage.iterate (filler);
    }
    else if (frame.getFormat() == juce::Image::ARGB && pixels.pixelStride == 4)
    {
        RowFiller<juce::PixelARGB> filler { pixels, colourData, top, filled, origin };
        coverage.iterate (filler);
    }
}

bool DirectFrame::blendPlane (juce::Graphics& g, const BlendPlane& plane, juce::Point<int> topLeft) const
{
    if (frame.getFormat() != juce::Image::RGB)
        return false;
    const auto area = plane.bounds() + topLeft + origin;
    juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
    // Both refusals come before the first write, so the caller can still draw the plane another
    // way. True can also mean that the clip left nothing to blend.
    if (pixels.pixelStride != 3)
        return false;
    for (const auto& target : writable (g, area))
        for (int y = target.getY(); y < target.getBottom(); ++y)
            plane.blendRow (pixels.getPixelPointer (target.getX(), y), target.getX() - area.getX(), y - area.getY(), target.getWidth());
    return true;
}
