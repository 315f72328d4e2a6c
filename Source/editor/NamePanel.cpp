/*
 * Shows a card that asks for a name and saves a preset under it. The geometry comes from
 * namepanellayout::compute alone, which paint uses for the card and resized for the controls, so
 * the two agree at every size. Return and SAVE both go through commit, while Escape and CANCEL
 * dismiss the panel without saving.
 */
#include "NamePanel.h"


namespace
{
    constexpr float kFontPx = 17.0f;
    const juce::Colour kFocusedOutline { 0x99e6bb4eu };
}

namespace namepanellayout
{
    Layout compute (int width, int height)
    {
        Layout layout;
        // The two cases meet at 500, where width - 80 is also 420, so the card does not jump while
        // resizing.
        const int cardWidth = width < 500 ? width - 80 : 420;
        layout.card = { (width - cardWidth) / 2, (height - kCardHeight) / 2, cardWidth, kCardHeight };
        // The radius follows the window's width, 13 at 960, but stops shrinking at 6.5 from 480
        // down.
        layout.cornerRadius = 13.0f * juce::jmax ((float) width / 960.0f, 0.5f);

        // This reaches the card's left edge by another route: at width 960, cx is (960 - 500 + 80)
        // / 2 = 270, the same as (960 - 420) / 2. The content is inset 28 on both sides, hence 136
        // = 80 + 56, giving 364 here.
        const int limited = juce::jmin (width, 500);
        const int cx = (width - limited + 80) / 2;
        const int cy = (height - kCardHeight) / 2;
        const int contentX = cx + 28;
        const int contentWidth = juce::jmax (0, limited - 136);

        layout.title = { contentX, cy + 22, contentWidth, 24 };

        const int fieldWidth = juce::jmin (contentWidth, 300);
        layout.nameField = { contentX + (contentWidth - fieldWidth) / 2, cy + 56, fieldWidth, 34 };

        const int rowY = cy + 104;
        // For a content width of 364, both buttons are 176 wide with a gap of 12. Cancel takes
        // what remains, so an odd width gives it the extra pixel and the row still ends at the
        // content's right edge.
        const int saveWidth = juce::jmin (contentWidth, contentWidth / 2 - 6);
        const int gap = juce::jmin (contentWidth - saveWidth, 12);
        layout.saveButton = { contentX, rowY, saveWidth, 34 };
        layout.cancelButton = { contentX + saveWidth + gap, rowY, contentWidth - saveWidth - gap, 34 };
        return layout;
    }
}

DUVodADAudioProcessorEditor::NamePanel::NamePanel (DUVodADAudioProcessorEditor& owner, const juce::String& initialName)
    : editor (owner)
{
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, kCapGrey);

    nameEditor.setMultiLine (false, true);
    nameEditor.setJustification (juce::Justification::centred);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, kNameField);
    nameEditor.setColour (juce::TextEditor::textColourId, kValGrey);
    nameEditor.setColour (juce::TextEditor::outlineColourId, kBoxLine);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, kFocusedOutline);
    nameEditor.setColour (juce::CaretComponent::caretColourId, kBlue);
    // Set before the text, since a TextEditor's font applies only to text inserted afterwards.
    nameEditor.setFont (uiFont (kFontPx, false));
    nameEditor.setText (initialName, false);
    nameEditor.onReturnKey = [this] { commit(); };
    nameEditor.onEscapeKey = [this] { editor.dismissNamePanel(); };

    styleButton (saveButton, kAmber);
    saveButton.onClick = [this] { commit(); };
    styleButton (cancelButton, kStripCap);
    cancelButton.onClick = [this] { editor.dismissNamePanel(); };

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);
    setWantsKeyboardFocus (true);
}

DUVodADAudioProcessorEditor::NamePanel::~NamePanel()
{
    // The buttons only borrow the editor's look, so they let go of it before they are destroyed.
    saveButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void DUVodADAudioProcessorEditor::NamePanel::styleButton (juce::TextButton& button, juce::Colour textColour)
{
    button.setColour (juce::TextButton::buttonColourId, kBoxFill);
    button.setColour (juce::TextButton::buttonOnColourId, kBoxFill);
    button.setColour (juce::ComboBox::outlineColourId, kBoxLine);
    button.setColour (juce::TextButton::textColourOffId, textColour);
    button.setLookAndFeel (&editor.stripLaf);
}

void DUVodADAudioProcessorEditor::NamePanel::paint (juce::Graphics& g)
{
    g.fillAll (kNameVeil);
    const auto layout = namepanellayout::compute (getWidth(), getHeight());
    drawHouseChrome (g, layout.card.toFloat(), layout.cornerRadius);
}

void DUVodADAudioProcessorEditor::NamePanel::resized()
{
    const auto font = uiFont (kFontPx, false);
    // The constructor gives the label no font, so the first resized sets it; later calls skip the
    // work while the font stays the same.
    if (titleLabel.getFont() != font)
    {
        titleLabel.setFont (font);
        titleLabel.repaint();
    }
    // Unlike setFont, this also changes the text already typed.
    nameEditor.applyFontToAllText (font);

    const auto layout = namepanellayout::compute (getWidth(), getHeight());
    titleLabel.setBounds (layout.title);
    nameEditor.setBounds (layout.nameField);
    saveButton.setBounds (layout.saveButton);
    cancelButton.setBounds (layout.cancelButton);
}

void DUVodADAudioProcessorEditor::NamePanel::commit()
{
    const auto name = nameEditor.getText().trim();
    // A name that is blank after trimming saves nothing, but the panel still closes.
    if (name.isNotEmpty())
        editor.processorRef.presetManager.savePreset (name);
    editor.dismissNamePanel();
}
