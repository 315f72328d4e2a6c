// The editor's preset bar, A/B buttons, history buttons and the naming panel.

#include "PluginEditor.h"

#include "editor/NamePanel.h"
#include "editor/PresetMenu.h"
#include "ui/DeferredFocus.h"

namespace
{
    const char* const kModifiedMark = "  *";
}

void DUVodADAudioProcessorEditor::refreshPresetBar()
{
    auto& presets = processorRef.presetManager;
    auto name = presets.currentName.isEmpty() ? juce::String ("Default") : presets.currentName;
    if (presets.currentStateTree().toXmlString() != presets.savedStateXml)
        name << kModifiedMark;

    if (presetButton.getButtonText() != name)
        presetButton.setButtonText (name);

    slotAButton.setToggleState (presets.activeSlot == 0, juce::dontSendNotification);
    slotBButton.setToggleState (presets.activeSlot == 1, juce::dontSendNotification);
}

void DUVodADAudioProcessorEditor::refreshHistoryButtons()
{
    auto update = [] (juce::Button& button, bool wanted) {
        if (button.isEnabled() != wanted)
        {
            button.setEnabled (wanted);
            button.repaint();
        }
    };
    update (undoButton, processorRef.undoManager.canUndo());
    update (redoButton, processorRef.undoManager.canRedo());
}

juce::PopupMenu DUVodADAudioProcessorEditor::createPresetMenu (juce::StringArray& presetNames)
{
    auto& presets = processorRef.presetManager;
    presetNames = presetmenu::namesOf (presets.presetFiles());
    auto menu = presetmenu::toPopupMenu (presetmenu::build (presets.currentName, presets.activeSlot, presetNames));
    menu.setLookAndFeel (&menuLaf);
    return menu;
}

void DUVodADAudioProcessorEditor::showPresetMenu()
{
    // The menu keeps its own copy of the names it listed.
    juce::StringArray names;
    auto menu = createPresetMenu (names);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetButton),
                        [safeThis = juce::Component::SafePointer<DUVodADAudioProcessorEditor> (this), names] (int result) {
                            if (safeThis == nullptr)
                                return;
                            safeThis->handlePresetMenuResult (result, names);
                            safeThis->returnKeyboardAfterPresetMenu();
                        });
}

void DUVodADAudioProcessorEditor::returnKeyboardAfterPresetMenu()
{
    // Picking an item can leave the window without a focused component, and on
    // X11 the window hands the focus back to an earlier holder once the menu
    // window has gone: either way the arrow keys would miss the graph. The
    // naming panel takes the keyboard itself; a click that closed the menu on
    // another control leaves the keyboard with that control.
    if (namePanel != nullptr)
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || focused == &presetButton)
        grabKeyboardFocusWhenWindowActive (display);
}

void DUVodADAudioProcessorEditor::handlePresetMenuResult (int result, const juce::StringArray& presetNames)
{
    auto& presets = processorRef.presetManager;
    switch (result)
    {
        case 0:
            return;
        case presetmenu::save:
            if (presets.currentName.isNotEmpty())
                presets.savePreset (presets.currentName);
            return;
        case presetmenu::saveAs:
            if (namePanel == nullptr)
                openNamePanel();
            return;
        case presetmenu::deletePreset:
            presets.deleteCurrentPreset();
            return;
        case presetmenu::copySlot:
            presets.copyToOtherSlot();
            return;
        case presetmenu::resetToDefault:
            presets.resetToDefault();
            return;
        default:
            break;
    }

    const int index = presetmenu::presetIndexFor (result, presetNames.size());
    if (index >= 0)
        presets.loadPreset (PresetManager::presetFile (presetNames[index]));
}

void DUVodADAudioProcessorEditor::openNamePanel()
{
    namePanel = std::make_unique<NamePanel> (*this, processorRef.presetManager.currentName);
    addAndMakeVisible (*namePanel);
    namePanel->setBounds (getLocalBounds());
    namePanel->toFront (false);
    grabKeyboardFocusWhenWindowActive (namePanel->nameEditor);
    namePanel->nameEditor.selectAll();
}

bool DUVodADAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // While the naming panel is open its name field owns the keyboard. A key that
    // reached another control (the window handed the focus back to it after the
    // menu closed) and was not used there goes to the field.
    if (namePanel == nullptr || ! namePanel->isVisible() || namePanel->nameEditor.hasKeyboardFocus (false))
        return false;
    grabKeyboardFocusKeepingSelection (namePanel->nameEditor);
    return namePanel->nameEditor.keyPressed (key);
}

void DUVodADAudioProcessorEditor::dismissNamePanel()
{
    if (namePanel == nullptr)
        return;

    // This runs from the panel's own callbacks, so it is deleted later.
    namePanel->setVisible (false);
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<DUVodADAudioProcessorEditor> (this)] {
        if (safeThis != nullptr)
            safeThis->namePanel.reset();
    });
}
