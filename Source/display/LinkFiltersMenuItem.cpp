#include "LinkFiltersMenuItem.h"

#include "ui/HouseStyle.h"

#include <cmath>

namespace
{
    constexpr int kIdealWidth = 165, kIdealHeight = 22; // pixels

    // Where the standard item drawing puts its text: a margin of up to
    // kMaxTextMargin pixels (a twentieth of the row), then a tick column as wide
    // as the largest font, which is the row's height over kRowToFont.
    constexpr int kMaxTextMargin = 5, kMarginFraction = 20;
    constexpr float kRowToFont = 1.3f;

    // The padlock: its size against the font's, its gap after the text, and its
    // open shackle, swung to the right.
    constexpr float kGlyphOfFont = 0.84f;
    constexpr float kGapAfterText = 8.0f; // pixels
    constexpr float kOpenShackleEndDegrees = 13.5f, kClosedShackleEndDegrees = 90.0f;
    constexpr float kOpenShackleShift = 0.55f; // of the shackle's radius
}

LinkFiltersMenuItem::LinkFiltersMenuItem (bool linkedNow)
    : juce::PopupMenu::CustomComponent (true), linked (linkedNow)
{
}

void LinkFiltersMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = kIdealWidth;
    idealHeight = kIdealHeight;
}

void LinkFiltersMenuItem::resized()
{
    // The menu insets custom items by its border; standard items fill the row.
    if (auto* row = getParentComponent(); row != nullptr && getBounds() != row->getLocalBounds())
        setBounds (row->getLocalBounds());
}

void LinkFiltersMenuItem::paint (juce::Graphics& g)
{
    auto& laf = getLookAndFeel();
    juce::PopupMenu::Item asStandardItem ("Link Filters");
    laf.drawPopupMenuItemWithOptions (g, getLocalBounds(), isItemHighlighted(), asStandardItem, juce::PopupMenu::Options());

    // The standard drawing starts one pixel in.
    const auto row = getLocalBounds().reduced (1);
    const float maxFontHeight = (float) row.getHeight() / kRowToFont;
    auto font = laf.getPopupMenuFont();
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    const float textLeft = (float) (row.getX() + std::min (kMaxTextMargin, getWidth() / kMarginFraction) + juce::roundToInt (maxFontHeight));

    paintPadlock (g, textLeft + glyphWidth (font, asStandardItem.text), font.getHeight());
}

void LinkFiltersMenuItem::paintPadlock (juce::Graphics& g, float textEnd, float fontSize) const
{
    const float a = kGlyphOfFont * fontSize;
    const float b = 0.8f * a;
    const float bodyWidth = 0.76f * b;
    const float bodyHeight = 0.5f * b;
    const float bodyX = textEnd + kGapAfterText + 0.1f * a + 0.12f * b;
    const float bodyY = std::floor (static_cast<float> (getHeight()) / 2.0f) + 1.0f - 0.4f * a + 0.5f * b;
    const float stroke = std::max (0.14f * bodyWidth, 1.0f);
    const float radius = bodyWidth * 0.34f;

    const auto colour = linked ? kAmberSoft : kStripCap;
    g.setColour (colour);

    juce::Path shackle;
    const float centreX = bodyX + bodyWidth / 2.0f + (linked ? 0.0f : kOpenShackleShift * radius);
    const float endAngle = juce::degreesToRadians (linked ? kClosedShackleEndDegrees : kOpenShackleEndDegrees);
    shackle.addCentredArc (centreX, bodyY, radius, radius, 0.0f, -juce::MathConstants<float>::halfPi, endAngle, true);
    g.strokePath (shackle, juce::PathStrokeType (stroke));

    g.fillRoundedRectangle (bodyX, bodyY, bodyWidth, bodyHeight, 0.16f * bodyWidth);

    const float dot = 1.1f * stroke;
    g.setColour (kPanel);
    g.fillEllipse (bodyX + bodyWidth / 2.0f - dot / 2.0f, bodyY + bodyHeight / 4.0f - dot / 2.0f, dot, dot);
}
