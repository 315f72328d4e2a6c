/*
 * Gives pop-up menus the house colours, font, border and background. setHouseMenuColours stands
 * apart from the class so that other look-and-feels can apply the same colours to themselves.
 */
#include "MenuLookAndFeel.h"

#include "HouseStyle.h"

void setHouseMenuColours (juce::LookAndFeel& lookAndFeel)
{
    // A translucent background also makes the menu window non-opaque.
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, kBoxFillTranslucent);
    lookAndFeel.setColour (juce::PopupMenu::textColourId, kValGrey);
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, kHighlight);
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, kHighlightText);
    // Section headers stay legible (above 4.5:1) on the menu card.
    lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, kStripCap);
}

MenuLookAndFeel::MenuLookAndFeel()
{
    // These become the defaults that findColour falls back on, including the header colour read
    // below.
    setHouseMenuColours (*this);
}

void MenuLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                          const juce::PopupMenu::Options& options)
{
    houseMenuBackground (g, width, height, options);
}

void MenuLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  const juce::String& sectionName)
{
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.setFont (uiFont (17.0f));
    // Text starts 12 px in and stops 4 px short of the right edge; with an area 30 px high it sits
    // on the bottom of the upper 24 px, leaving a gap above the first item.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font MenuLookAndFeel::getPopupMenuFont()
{
    return uiFont (17.0f);
}

int MenuLookAndFeel::getMenuWindowFlags()
{
    // No flags means no native shadow, which the base class would request.
    return 0;
}

int MenuLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return houseMenuBorderPx();
}
