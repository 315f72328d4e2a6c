/*
 * Measures the text font so that path icons can line up with a "?" drawn as text.
 */
#include "HouseIcons.h"

#include "HouseStyle.h"

IconMetrics iconMetrics (float panelScale, int buttonHeight)
{
    const auto font = uiFont (panelScale * 10.5f);
    // Centres ascent plus descent: ascent 12 and descent 4 in a 30-pixel button give 4 + 15 = 19.
    const float baseline = (font.getAscent() - font.getDescent()) * 0.5f + (float) buttonHeight * 0.5f;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "?", 0.0f, 0.0f); // baseline at y = 0
    juce::Path outline;
    glyphs.createPath (outline);
    // Y grows downwards, so the glyph's top is negative here.
    const float questionHeight = juce::jmax (4.0f, -outline.getBounds().getY());

    return { baseline, questionHeight };
}

void drawIconButtonWash (juce::Graphics& g, juce::Rectangle<float> bounds, bool down)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (down ? 0x33 : 0x0d)));
    g.fillRoundedRectangle (bounds, 6.0f);
}
