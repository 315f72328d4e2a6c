#pragma once

#include "PluginEditor.h"

// Where the name panel's parts sit; fixed pixel sizes, centred in the window.
namespace namepanellayout
{
    constexpr int kCardHeight = 166;

    struct Layout
    {
        juce::Rectangle<int> card, title, nameField, saveButton, cancelButton;
        float cornerRadius = 0.0f;
    };

    Layout compute (int width, int height);
}

// "Save As...": a veil over the whole editor with a card asking for a name.
class DUVodADAudioProcessorEditor::NamePanel : public juce::Component
{
public:
    NamePanel (DUVodADAudioProcessorEditor& owner, const juce::String& initialName);
    ~NamePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Saves under the typed name (without surrounding white space) and closes.
    void commit();

    DUVodADAudioProcessorEditor& editor;
    juce::TextEditor nameEditor;
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton cancelButton { "CANCEL" };
    juce::Label titleLabel { {}, "SAVE PRESET AS" };

private:
    void styleButton (juce::TextButton& button, juce::Colour textColour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NamePanel)
};
