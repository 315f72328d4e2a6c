/*
 * Supplies the fonts, card outlines, menu backgrounds and caption-and-value cells used by the
 * interface. Menu corners and menu borders both derive from gHouseCornerPx, so they follow its
 * current value. houseMenuBackground chooses between an opaque square card and a translucent
 * rounded one, then paints over the part of the rounded card that lies outside the plug-in window.
 * The integer overloads convert to float and forward.
 */
#include "HouseStyle.h"

#include <algorithm>
#include <cmath>

float gHouseCornerPx = 13.0f * 1.5f; // the default 1440-pixel window until the first layout

juce::Font uiFont (float requestedPx, bool bold)
{
    // Small requests are raised to the minimum: 0.4 x 20 = 8 becomes 9. Measure with the returned
    // font, not the requested size.
    const float heightPx = std::max (requestedPx, kSmallestTextPx);
    const int style = bold ? juce::Font::bold : juce::Font::plain;
   #if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (heightPx, style));
   #else
    return juce::Font (heightPx, style);
   #endif
}

float glyphWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // -1 takes in all glyphs, and true includes white space, so the trailing space of a caption's
    // ": " counts towards its width.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

static juce::Path houseCardPath (juce::Rectangle<float> area, float cornerRadius)
{
    juce::Path card;
    // The half-pixel inset keeps the 1-pixel outline inside the area and on whole pixels: a
    // 100-pixel width runs from 0.5 to 99.5, and its stroke covers 0 to 100. The jmax calls stop
    // areas under one pixel from giving a negative size.
    card.addRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f,
                              juce::jmax (0.0f, area.getWidth() - 1.0f),
                              juce::jmax (0.0f, area.getHeight() - 1.0f),
                              cornerRadius);
    return card;
}

void drawHouseChrome (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    const auto card = houseCardPath (area, cornerRadius);
    g.setColour (kBoxFillTranslucent);
    g.fillPath (card);
    g.setColour (kBoxLine);
    g.strokePath (card, juce::PathStrokeType (1.0f));
}

void drawHouseChrome (juce::Graphics& g, juce::Rectangle<int> area, float cornerRadius)
{
    drawHouseChrome (g, area.toFloat(), cornerRadius);
}

// The screen bounds of the menu's own window: the first desktop window called
// "menu" with the menu's size.
static juce::Rectangle<int> menuWindowScreenBounds (int width, int height)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            if (window->getName() == "menu" && window->getWidth() == width && window->getHeight() == height)
                return window->getScreenBounds();
    // An empty result makes houseMenuBackground stop at the translucent card.
    return {};
}

juce::Colour houseMenuOpaqueFill()
{
    return kFadeBlack.overlaidWith (kBoxFillTranslucent);
}

void houseMenuBackground (juce::Graphics& g, int width, int height, const juce::PopupMenu::Options& options)
{
    houseMenuBackground (g, width, height, options, juce::Desktop::canUseSemiTransparentWindows());
}

void houseMenuBackground (juce::Graphics& g, int width, int height, const juce::PopupMenu::Options& options,
                          bool windowsCanBeTranslucent)
{
    const juce::Rectangle<float> whole (0.0f, 0.0f, (float) width, (float) height);

    // Without a window system that composes translucent windows the menu window
    // is backed by white: a translucent card would show it through its colour and
    // round corners. The card is then opaque and square, in the colour it has
    // over the graph.
    if (! windowsCanBeTranslucent)
    {
        g.fillAll (houseMenuOpaqueFill());
        g.setColour (kBoxLine);
        g.drawRect (whole, 1.0f);
        return;
    }

    drawHouseChrome (g, whole, gHouseCornerPx);

    // The target component leads to the plug-in window; without it there is nothing to compare the
    // menu with, and the card stays translucent.
    auto* target = options.getTargetComponent();
    if (target == nullptr)
        return;
    auto* topLevel = target->getTopLevelComponent();
    if (topLevel == nullptr)
        return;

    const auto pluginWindow = topLevel->getScreenBounds();
    const auto menuWindow = menuWindowScreenBounds (width, height);
    if (menuWindow.isEmpty())
        return;

    // Both rectangles are in screen coordinates. Equality means the menu lies wholly over the
    // plug-in, so no opaque part is needed.
    const auto overPlugin = menuWindow.getIntersection (pluginWindow);
    if (overPlugin == menuWindow)
        return;

    // Over foreign windows a translucent menu would be unreadable: make that part opaque.
    juce::Graphics::ScopedSaveState saved (g);
    // Subtracting the menu's position turns the overlap into local coordinates. A 200-pixel-wide
    // menu at x = 900 over a window ending at 1000 excludes local 0 to 100, leaving 100 to 200 to
    // be painted opaque. With no overlap the whole card becomes opaque.
    g.excludeClipRegion (overPlugin - menuWindow.getPosition());
    const auto card = houseCardPath (whole, gHouseCornerPx);
    g.setColour (kBoxFill);
    g.fillPath (card);
    g.setColour (kBoxLine);
    g.strokePath (card, juce::PathStrokeType (1.0f));
}

int houseMenuBorderPx()
{
    // A radius of 19.5 gives 8.775, rounded up to 9; the floor of 6 takes over for small radii.
    return juce::jmax (6, (int) std::ceil (0.45f * gHouseCornerPx));
}

void drawStripCell (juce::Graphics& g, juce::Rectangle<float> area,
                    const juce::String& caption, const juce::String& value,
                    juce::Colour captionColour, juce::Colour valueColour,
                    float fontPx, float splitX)
{
    const auto font = uiFont (fontPx > 0.0f ? fontPx : 0.4f * area.getHeight());
    g.setFont (font);

    // A lone text ignores the split. If both are empty, the caption branch runs with an empty
    // string.
    if (value.isEmpty() || caption.isEmpty())
    {
        const bool captionOnly = value.isEmpty();
        g.setColour (captionOnly ? captionColour : valueColour);
        g.drawText (captionOnly ? caption : value, area.toNearestInt(), juce::Justification::centred, true);
        return;
    }

    // splitX is an x position in the coordinates of g, not an offset from the area's left edge.
    const float split = splitX >= 0.0f ? splitX : area.getX() + area.getWidth() * 0.5f;
    const auto captionText = caption + ": ";
    const float captionWidth = glyphWidth (font, captionText);

    g.setColour (captionColour);
    // Starting one caption width left of the split makes the text end there. The extra pixel
    // leaves room for rounding, which could otherwise shorten the caption with an ellipsis.
    g.drawText (captionText,
                juce::roundToInt (split - captionWidth), juce::roundToInt (area.getY()),
                juce::roundToInt (captionWidth + 1.0f), juce::roundToInt (area.getHeight()),
                juce::Justification::centredLeft, true);

    g.setColour (valueColour);
    g.drawText (value,
                juce::roundToInt (split), juce::roundToInt (area.getY()),
                juce::roundToInt (area.getRight() - split), juce::roundToInt (area.getHeight()),
                juce::Justification::centredLeft, true);
}

void drawStripCell (juce::Graphics& g, juce::Rectangle<int> area,
                    const juce::String& caption, const juce::String& value,
                    juce::Colour captionColour, juce::Colour valueColour,
                    float fontPx, float splitX)
{
    drawStripCell (g, area.toFloat(), caption, value, captionColour, valueColour, fontPx, splitX);
}
