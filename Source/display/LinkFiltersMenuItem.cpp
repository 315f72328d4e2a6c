#include "LinkFiltersMenuItem.h"

#include "ui/HouseStyle.h"

#include <cmath>

LinkFiltersMenuItem::LinkFiltersMenuItem (bool linkedNow)
    : juce::PopupMenu::CustomComponent (true), linked (linkedNow)
{
}

void LinkFiltersMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 165;
    idealHeight = 22;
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

    // Where the standard item drawing puts the text: one pixel in, a margin of
    // up to 5 pixels, then a square tick column as wide as the largest font.
    const auto row = getLocalBounds().reduced (1);
    const float maxFontHeight = (float) row.getHeight() / 1.3f;
    auto font = laf.getPopupMenuFont();
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    const float textLeft = (float) (row.getX() + std::min (5, getWidth() / 20) + juce::roundToInt (maxFontHeight));

    paintPadlock (g, textLeft + glyphWidth (font, asStandardItem.text), font.getHeight());
}

void LinkFiltersMenuItem::paintPadlock (juce::Graphics& g, float textEnd, float fontSize) const
{
    const float a = 0.84f * fontSize;
    const float b = 0.8f * a;
    const float bodyWidth = 0.76f * b;
    const float bodyHeight = 0.5f * b;
    const float bodyX = textEnd + 8.0f + 0.1f * a + 0.12f * b;
    const float bodyY = std::floor (static_cast<float> (getHeight()) / 2.0f) + 1.0f - 0.4f * a + 0.5f * b;
    const float stroke = std::max (0.14f * bodyWidth, 1.0f);
    const float radius = bodyWidth * 0.34f;

    const auto colour = linked ? kAmberSoft : kStripCap;
    g.setColour (colour);

    juce::Path shackle;
    const float centreX = bodyX + bodyWidth / 2.0f + (linked ? 0.0f : 0.55f * radius);
    const float endAngle = juce::degreesToRadians (linked ? 90.0f : 13.5f);
    shackle.addCentredArc (centreX, bodyY, radius, radius, 0.0f, -juce::MathConstants<float>::halfPi, endAngle, true);
    g.strokePath (shackle, juce::PathStrokeType (stroke));

    g.fillRoundedRectangle (bodyX, bodyY, bodyWidth, bodyHeight, 0.16f * bodyWidth);

    const float dot = 1.1f * stroke;
    g.setColour (kPanel);
    g.fillEllipse (bodyX + bodyWidth / 2.0f - dot / 2.0f, bodyY + bodyHeight / 4.0f - dot / 2.0f, dot, dot);
}
