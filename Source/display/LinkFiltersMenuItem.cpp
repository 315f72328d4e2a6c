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

void LinkFiltersMenuItem::paint (juce::Graphics& g)
{
    const bool highlighted = isItemHighlighted();
    if (highlighted)
        g.fillAll (kHighlight);

    const float h = static_cast<float> (std::max (getHeight() - 2, 0));
    const auto font = uiFont (h / 1.3f, false);
    const juce::String label ("Link Filters");

    // The text column of a standard menu item.
    const float left = std::min (static_cast<float> (getWidth()) / 20.0f, 5.0f) + font.getHeight() + 1.0f;
    g.setFont (font);
    g.setColour (highlighted ? kHighlightText : kValGrey);
    g.drawText (label, juce::Rectangle<float> (left, 0.0f, std::max (0.0f, static_cast<float> (getWidth()) - left), static_cast<float> (getHeight())),
                juce::Justification::centredLeft, false);

    paintPadlock (g, left + glyphWidth (font, label), font.getHeight());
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
