#pragma once

#include "display/BlendPlane.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a translucent component (a faded control box and its knobs) from an
// image of its own, painted again only where the component repainted, instead
// of painting it into a fresh transparency layer on every paint of whatever
// moves behind it. The image is kept faded to the component's alpha
// (BlendPlane), so every paint only blends it in; painted into the editor's
// own frame, it is blended straight into the frame's bytes. Opaque (alpha 1)
// and scaled paints take the component's own drawing.
class FadedComponentImage : public juce::CachedComponentImage
{
public:
    explicit FadedComponentImage (juce::Component& component) : owner (component) {}

    // Gives each component an image of its own.
    static void attachTo (std::initializer_list<juce::Component*> components);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    bool drawsFromImage (juce::Graphics&) const;
    void bringUpToDate();
    void bringPlaneUpToDate();

    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
    BlendPlane plane;
    juce::RectangleList<int> planeStale; // painted again in the image since the plane was prepared
};
