#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pop-up menus in the house card: translucent background, house font and border,
// no native drop shadow.
class MenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MenuLookAndFeel();

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    int getMenuWindowFlags() override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;
};

// The menu colours shared by every look-and-feel that opens house menus.
void setHouseMenuColours (juce::LookAndFeel& lookAndFeel);
