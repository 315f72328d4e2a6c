#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "Link Filters" entry of the filter-edge menu: the label followed by a
// small padlock, closed and amber while the filters are linked, open and grey
// while they are not. Clicking it triggers the menu item. It covers its whole
// row and is drawn by the menu's look-and-feel like every other item, so its
// text, font and highlight line up with the rest.
class LinkFiltersMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit LinkFiltersMenuItem (bool linkedNow);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isLinked() const noexcept { return linked; }

private:
    void paintPadlock (juce::Graphics&, float textEnd, float fontSize) const;

    bool linked = false;
};
