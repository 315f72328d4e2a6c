#include "StripButtonLookAndFeel.h"

#include "HouseStyle.h"

juce::Font StripButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return uiFont (fontPx());
}

void StripButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    drawStripCell (g, button.getLocalBounds(), button.getButtonText(), {}, colour, colour, fontPx(), -1.0f);
}
