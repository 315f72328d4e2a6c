#pragma once

#include "BlendPlane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The pixels a component is being painted into when its editor paints through
// an opaque image of its own (GrainCompositor), at one pixel per unit.
// The graph then writes its largest layers straight into them, with loops
// that blend exactly as the software renderer's fills do (premultiplied
// colour + component x (256 - alpha) >> 8, clamped) but a row at a time,
// instead of through the renderer's pixel-by-pixel ones.
//
// Writes stay inside the bounds of the context's clip and the area the frame's
// paint shows. Parts of those that the clip leaves out belong to opaque
// siblings painted afterwards, which cover whatever is written there.
class DirectFrame
{
public:
    // Made by the compositor around the paint of owner into frame through
    // frameContext: only paints through that very context find the frame.
    class Scope
    {
    public:
        // paintedArea (frame pixels, null for all of them): where frameContext's
        // clip lets this paint show; nothing is written outside it.
        Scope (juce::Image& frame, const juce::Component& owner, juce::Graphics& frameContext,
               const juce::RectangleList<int>* paintedArea = nullptr) noexcept;
        ~Scope();

    private:
        const Scope* previous;
        juce::Image& frame;
        const juce::Component& owner;
        const juce::LowLevelGraphicsContext* context;
        const juce::RectangleList<int>* painted;
        friend class DirectFrame;
        JUCE_DECLARE_NON_COPYABLE (Scope)
    };

    // The frame that component is being painted into through g, if any.
    static std::optional<DirectFrame> find (const juce::Component& component, juce::Graphics& g);

    juce::Image::PixelFormat pixelFormat() const noexcept { return frame.getFormat(); }

    // Each operation writes inside the bounds of g's clip as it stands.

    // Copies an opaque image of the frame's pixel format whose top-left pixel sits at topLeft.
    void copyOpaque (juce::Graphics& g, const juce::Image& source, juce::Point<int> topLeft) const;

    // Colours that depend only on the row, as a vertical gradient has them:
    // the first column of an ARGB image whose first row is row top.
    struct RowColours
    {
        const juce::Image& image;
        int top = 0;
    };

    // Fills a rectangle or a path (component coordinates), as the renderer's
    // fillRect and fillPath do with a vertical gradient.
    void fillRect (juce::Graphics& g, juce::Rectangle<float> area, const RowColours& colours) const;
    // With filledBase (component pixels: what the frame holds under the path
    // with the fill blended over it everywhere), the pixels the path covers
    // fully are copied from it instead of being blended again.
    void fillPath (juce::Graphics& g, const juce::Path& path, const RowColours& colours,
                   const juce::Image* filledBase = nullptr) const;

    // The same fill over the whole of area of an image of one's own (RGB or ARGB).
    static void fillImage (juce::Image& image, juce::Rectangle<int> area, const RowColours& colours);

    // Blends a prepared translucent image whose top-left pixel sits at topLeft,
    // as drawing its image at its opacity does (RGB frames only; false otherwise).
    bool blendPlane (juce::Graphics& g, const BlendPlane& plane, juce::Point<int> topLeft) const;

private:
    DirectFrame (juce::Image& frameImage, juce::Point<int> componentOrigin, const juce::RectangleList<int>* paintedArea) noexcept
        : frame (frameImage), origin (componentOrigin), painted (paintedArea) {}

    juce::Rectangle<int> clipInFrame (juce::Graphics& g) const;
    // The parts of area (frame pixels) that g's clip bounds and the painted area hold.
    juce::RectangleList<int> writable (juce::Graphics& g, juce::Rectangle<int> area) const;
    void fill (const juce::EdgeTable& coverage, const RowColours& colours, const juce::Image* filledBase = nullptr) const;

    juce::Image& frame;
    juce::Point<int> origin; // the component's top-left pixel in the frame
    const juce::RectangleList<int>* painted = nullptr;

    static const Scope* current;
};
