/*
 * Styles text buttons, with the font size taken from the layout's scale rather than the button's
 * height: a scale of 1.5 gives 15.75 px.
 */
#include "StripButtonLookAndFeel.h"

#include "HouseStyle.h"

StripButtonLookAndFeel::StripButtonLookAndFeel()
{
    setColour (juce::TextButton::buttonColourId, kBoxFill);
    setColour (juce::TextButton::buttonOnColourId, kSwitchOnFill);
    setColour (juce::TextButton::textColourOffId, kStripCap);
    setColour (juce::TextButton::textColourOnId, kValGrey);
}

juce::Font StripButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return uiFont (fontPx());
}

void StripButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Looked up through the button, so a colour set on one button wins over the defaults from the
    // constructor.
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    drawStripCell (g, button.getLocalBounds(), button.getButtonText(), {}, colour, colour, fontPx(), -1.0f);
}
