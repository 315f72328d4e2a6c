/*
 * Measures, places and paints tooltips. getTooltipBounds and drawTooltip both go through
 * layoutTip, so the text wraps the same way when it is measured and when it is drawn; a change to
 * font, spacing or width belongs there.
 */
#include "SystemTooltipLookAndFeel.h"

#include "HouseStyle.h"

namespace
{
    constexpr float kTipMaxWidthPx = 430.0f;
    constexpr int kTipPadX = 11; // text inset from the left and right edges
    constexpr int kTipPadY = 8;  // text inset from the top and bottom edges
}

SystemTooltipLookAndFeel::SystemTooltipLookAndFeel()
{
    setColour (juce::TooltipWindow::backgroundColourId, kTipBackground);
    setColour (juce::TooltipWindow::textColourId, kTipText);
    setColour (juce::TooltipWindow::outlineColourId, kTipOutline);
}

juce::TextLayout SystemTooltipLookAndFeel::layoutTip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString tip;
    tip.setText (text);
    tip.setFont (uiFont (14.5f));
    tip.setColour (colour);
    tip.setLineSpacing (2.5f);
    tip.setWordWrap (juce::AttributedString::byWord);
    tip.setJustification (juce::Justification::topLeft);

    juce::TextLayout layout;
    layout.createLayout (tip, kTipMaxWidthPx);
    return layout;
}

juce::Rectangle<int> SystemTooltipLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                                 juce::Rectangle<int> parentArea)
{
    // The colour has no effect on the size, so any would do here.
    const auto layout = layoutTip (tipText, juce::Colours::black);
    // Rounded up so that a fraction of a pixel is not cut off: a text 200.3 px wide gives 201 + 22
    // = 223.
    const int w = (int) std::ceil (layout.getWidth()) + 2 * kTipPadX;
    const int h = (int) std::ceil (layout.getHeight()) + 2 * kTipPadY;

    // Keep the tip on the side of the pointer that faces the middle of the window.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;
    // With a 223 px tip in a parent from 0 to 1000, a pointer at 900 puts the left edge at 665 and
    // one at 100 puts it at 124. This last step pushes back a tip that would still cross an edge.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void SystemTooltipLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    layoutTip (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<int> (kTipPadX, kTipPadY, width - 2 * kTipPadX, height - 2 * kTipPadY).toFloat());
}
