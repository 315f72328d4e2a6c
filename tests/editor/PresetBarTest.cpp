/*
 * Drives the editor's preset bar without a visible window: the preset menu, the name panel for
 * Save As, the A/B slots, undo and redo, and the stepping buttons. Menus are built and read as
 * data, and a choice is made by handing an item id back to the editor. The preset manager and the
 * processor's parameters are then checked against what the bar shows. Much of the bar refreshes
 * through queued messages, so many checks come after pumping the message loop, while some
 * deliberately come before it. Two layout tests at the end need no editor at all.
 */
#include "EditorTestSupport.h"

#include "ParameterTable.h"
#include "editor/PresetMenu.h"

using namespace editortest;

namespace
{
    // One menu item copied into plain values, so that it outlives the menu it was read from.
    struct MenuRow
    {
        int id;
        juce::String text;
        bool enabled, ticked, separator, header;
    };

    // Lists the top-level items in menu order. Separators and section headers count as rows, so
    // the fixed row numbers used in the tests include them.
    std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuRow> rows;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            rows.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSeparator, item.isSectionHeader });
        }
        return rows;
    }

    // The path where the manager keeps a preset of this name; the file need not exist.
    juce::File presetFile (const juce::String& name)
    {
        return PresetManager::presetDirectory().getChildFile (name + PresetManager::fileExtension());
    }
}

// Adds the menu round trip to the editor fixture. Preset ids are positions in the name list
// captured when the menu was built, so a test that chooses a preset has to call menuRows() after
// its last save and before choose().
class PresetBar : public EditorFixture
{
protected:
    std::vector<MenuRow> menuRows()
    {
        return rowsOf (editor->createPresetMenu (menuNames));
    }

    // Pumps after the choice, so that the bar's queued refresh has run before the caller looks at
    // it.
    void choose (int menuId)
    {
        editor->handlePresetMenuResult (menuId, menuNames);
        pumpMessages();
    }

    // A parameter edit as the controls make it, closed into its own undo step.
    void edit (const char* id, float value)
    {
        setPlainValue (*processor, id, value);
        // Copying the state flushes pending parameter values into the tree the undo manager
        // watches. Without this the tick below could close the step before the edit is in it.
        processor->apvts.copyState();
        access->animationTick();
    }

    juce::String barText() { return access->presetButton().getButtonText(); }

    PresetManager& presets() { return processor->presetManager; }

    // Filled by createPresetMenu and read back by handlePresetMenuResult: id 1000 + i means the
    // name at index i.
    juce::StringArray menuNames;
};

TEST_F (PresetBar, WithNoPresetTheBarReadsDefaultAndSaveAndDeleteAreOff)
{
    EXPECT_EQ (barText(), "Default");
    EXPECT_TRUE (access->slotAButton().getToggleState());
    EXPECT_FALSE (access->slotBButton().getToggleState());

    const auto rows = menuRows();
    // A fatal check, because the loop below indexes expected[] by the row count.
    ASSERT_EQ (rows.size(), 8u);
    const MenuRow expected[] = {
        { 1, "Save", false, false, false, false },
        { 2, "Save As...", true, false, false, false },
        { 3, "Delete", false, false, false, false },
        { 0, "", true, false, true, false },
        { 4, "Copy A -> B", true, false, false, false },
        { 6, "Reset to Default", true, false, false, false },
        { 0, "", true, false, true, false },
        { 999, "(no presets saved yet)", false, false, false, false },
    };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (i);
        // For a separator only the flag matters; its id, text and enabled state are not compared.
        EXPECT_EQ (rows[i].separator, expected[i].separator);
        if (expected[i].separator)
            continue;
        EXPECT_EQ (rows[i].id, expected[i].id);
        EXPECT_EQ (rows[i].text, expected[i].text);
        EXPECT_EQ (rows[i].enabled, expected[i].enabled);
        EXPECT_FALSE (rows[i].ticked);
        EXPECT_FALSE (rows[i].header);
    }

    // With no current preset there is no name to suggest, so the field starts empty.
    choose (presetmenu::saveAs);
    ASSERT_NE (access->namePanel(), nullptr);
    EXPECT_EQ (access->namePanel()->nameEditor.getText(), "");
}

TEST_F (PresetBar, MenuListsPresetsInOrderWithTheCurrentOneTicked)
{
    // Saved out of order on purpose: "gamma" is saved last and so becomes current, yet it must be
    // listed second.
    for (auto* name : { "beta", "Rurev", "gamma" })
        ASSERT_TRUE (presets().savePreset (name));
    pumpMessages();
    EXPECT_EQ (barText(), "gamma");

    const auto rows = menuRows();
    // Seven fixed rows up to the second separator, one header and three presets make 11.
    ASSERT_EQ (rows.size(), 11u);
    EXPECT_TRUE (rows[0].enabled);     // Save
    EXPECT_TRUE (rows[2].enabled);     // Delete
    EXPECT_TRUE (rows[7].header);
    EXPECT_EQ (rows[7].text, "Presets");
    // Sorted ignoring case.
    const juce::String order[] = { "beta", "gamma", "Rurev" };
    // Rows 8 to 10 carry ids 1000 to 1002. A case-sensitive sort would put "Rurev" first, and the
    // tick belongs to index 1, "gamma".
    for (int i = 0; i < 3; ++i)
    {
        const auto& row = rows[(size_t) (8 + i)];
        EXPECT_EQ (row.id, 1000 + i);
        EXPECT_EQ (row.text, order[i]);
        EXPECT_TRUE (row.enabled);
        EXPECT_EQ (row.ticked, i == 1) << order[i];
    }
    for (const auto& row : rows)
        EXPECT_NE (row.id, 999);
}

TEST_F (PresetBar, ChoosingAPresetLoadsItAndIdsBeyondTheListAreIgnored)
{
    edit (paramids::threshold, -20.0f);
    ASSERT_TRUE (presets().savePreset ("low"));
    edit (paramids::threshold, -5.0f);
    ASSERT_TRUE (presets().savePreset ("high"));
    pumpMessages();

    menuRows(); // captures "high", "low"
    // Index 1 of the captured list is "low". Since "high" is current at this point, a load that
    // did nothing would leave the threshold at -5 dB and fail below.
    choose (1001);
    EXPECT_EQ (presets().currentName, juce::String ("low"));
    EXPECT_NEAR (plainValue (*processor, paramids::threshold), -20.0f, 1e-4);
    EXPECT_EQ (barText(), "low");

    // With two names captured the last valid id is 1001, so 1002 tests the first one past the end
    // and 1500 one far beyond it.
    choose (1002);
    choose (1500);
    EXPECT_EQ (presets().currentName, juce::String ("low"));
}

TEST_F (PresetBar, ModifiedMarkAppearsAtTheNextAnnouncement)
{
    ASSERT_TRUE (presets().savePreset ("mine"));
    pumpMessages();
    EXPECT_EQ (barText(), "mine");

    edit (paramids::attack, 3.0f);
    EXPECT_EQ (barText(), "mine"); // plain parameter moves do not refresh the bar

    // The slot switch is used only for the announcement it brings. The first press of B copies A,
    // so the edited attack is still in force and still differs from the saved preset.
    click (access->slotBButton());
    pumpMessages();
    EXPECT_EQ (barText(), "mine  *");
    EXPECT_TRUE (access->slotBButton().getToggleState());
    EXPECT_FALSE (access->slotAButton().getToggleState());

    // "Save" overwrites the preset of the current name and clears the mark.
    menuRows();
    choose (presetmenu::save);
    EXPECT_EQ (barText(), "mine");
}

TEST_F (PresetBar, SaveAsWithPaddedNameSavesItTrimmed)
{
    choose (presetmenu::saveAs);
    auto* panel = access->namePanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), editor->getLocalBounds());

    panel->nameEditor.setText ("  My Preset  ", false);
    // The key goes straight to the text field, so the test needs neither a window nor keyboard
    // focus.
    panel->nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The panel is deleted by a queued call, not inside its own key handler, so it is gone only
    // after pumping.
    pumpMessages();

    EXPECT_EQ (access->namePanel(), nullptr);
    EXPECT_TRUE (presetFile ("My Preset").existsAsFile());
    EXPECT_EQ (presets().currentName, juce::String ("My Preset"));
    EXPECT_EQ (barText(), "My Preset");
}

TEST_F (PresetBar, SaveAsOpensOnlyOnePanelAndStartsWithTheCurrentName)
{
    ASSERT_TRUE (presets().savePreset ("first"));
    choose (presetmenu::saveAs);
    auto* panel = access->namePanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->nameEditor.getText(), "first");
    choose (presetmenu::saveAs);
    // The same pointer means that the second request left the open panel in place instead of
    // replacing it.
    EXPECT_EQ (access->namePanel(), panel);
}

TEST_F (PresetBar, EscapeCancelAndBlankNamesLeaveEverythingAsItWas)
{
    // Opens a panel, types a name that must not be saved, closes the panel by the given action and
    // checks that it went away. A failed ASSERT inside leaves only this lambda, so the remaining
    // ways of closing are still tried.
    auto closeWith = [this] (const std::function<void (DUVodADAudioProcessorEditor::NamePanel&)>& action) {
        choose (presetmenu::saveAs);
        auto* panel = access->namePanel();
        ASSERT_NE (panel, nullptr);
        panel->nameEditor.setText ("Kept Out", false);
        action (*panel);
        pumpMessages();
        EXPECT_EQ (access->namePanel(), nullptr);
    };

    closeWith ([] (auto& panel) { panel.nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    closeWith ([] (auto& panel) { click (panel.cancelButton); pumpMessages(); });
    // Here the typed name is replaced by blanks before Save is clicked, so the button must close
    // the panel without writing a preset.
    closeWith ([] (auto& panel) { panel.nameEditor.setText ("   ", false); click (panel.saveButton); pumpMessages(); });

    EXPECT_TRUE (presets().presetFiles().isEmpty());
    EXPECT_EQ (presets().currentName, juce::String (""));
    EXPECT_EQ (barText(), "Default");
}

TEST_F (PresetBar, DeleteForgetsTheNameAndKeepsTheSettings)
{
    edit (paramids::release, 250.0f);
    ASSERT_TRUE (presets().savePreset ("doomed"));
    pumpMessages();

    menuRows();
    choose (presetmenu::deletePreset);
    EXPECT_FALSE (presetFile ("doomed").exists());
    EXPECT_EQ (presets().currentName, juce::String (""));
    EXPECT_EQ (barText(), "Default");
    // The release time was edited before saving, so 250 ms here shows that deleting the file did
    // not reset the parameters.
    EXPECT_NEAR (plainValue (*processor, paramids::release), 250.0f, 1e-3);
}

TEST_F (PresetBar, ResetToDefaultIsOneUndoStep)
{
    ASSERT_TRUE (presets().savePreset ("named"));
    // Four separate undo steps. If the reset were recorded as several steps, the single undo
    // further down would not bring the four values back together.
    edit (paramids::threshold, -30.0f);
    edit (paramids::output, 6.0f);
    edit (paramids::depthAmt, 40.0f);
    edit (paramids::detMode, 1.0f);

    choose (presetmenu::resetToDefault);
    EXPECT_EQ (barText(), "Default");
    for (const auto& row : parametertable::rows())
    {
        auto* parameter = processor->apvts.getParameter (row.id);
        // Both values are in the normalised 0 to 1 range, so one comparison fits every parameter
        // in the table.
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << row.id;
    }
    EXPECT_EQ (access->detectorModeButton().getButtonText(), "RMS");

    // The tick brings the undo button up to date with the reset; the click below relies on it
    // being enabled.
    access->animationTick();
    EXPECT_TRUE (access->undoButton().isEnabled());
    click (access->undoButton());
    EXPECT_NEAR (plainValue (*processor, paramids::threshold), -30.0f, 1e-3);
    EXPECT_NEAR (plainValue (*processor, paramids::output), 6.0f, 1e-3);
    EXPECT_NEAR (plainValue (*processor, paramids::depthAmt), 40.0f, 1e-3);
    EXPECT_EQ (plainValue (*processor, paramids::detMode), 1.0f);
    EXPECT_TRUE (access->redoButton().isEnabled());
}

TEST_F (PresetBar, ABSequence)
{
    edit (paramids::threshold, -12.0f);
    // Counted after edit() has closed its step, so a step added by the slot press would show up as
    // a larger number.
    const auto undoStepsBefore = processor->undoManager.getUndoDescriptions().size();

    // First press of B: nothing changes, B holds a copy of A, no undo step.
    click (access->slotBButton());
    pumpMessages();
    EXPECT_TRUE (access->slotBButton().getToggleState());
    EXPECT_NEAR (plainValue (*processor, paramids::threshold), -12.0f, 1e-4);
    access->animationTick();
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), undoStepsBefore);

    // Change B, go back to A, then to B again.
    edit (paramids::threshold, -36.0f);
    // Slot A still holds -12 dB, because the -36 dB edit was made while B was active. Unlike the
    // first press of B, this switch changes values and is recorded as an undo step.
    click (access->slotAButton());
    pumpMessages();
    EXPECT_TRUE (access->slotAButton().getToggleState());
    EXPECT_FALSE (access->slotBButton().getToggleState());
    EXPECT_NEAR (plainValue (*processor, paramids::threshold), -12.0f, 1e-4);
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "A/B switch");

    click (access->slotBButton());
    pumpMessages();
    EXPECT_NEAR (plainValue (*processor, paramids::threshold), -36.0f, 1e-4);

    // Undo restores the settings of the slot that was left, and lights it again.
    click (access->undoButton());
    // The parameter is back as soon as the click returns, while the slot buttons are checked only
    // after the queued refresh.
    EXPECT_NEAR (plainValue (*processor, paramids::threshold), -12.0f, 1e-4);
    pumpMessages();
    EXPECT_TRUE (access->slotAButton().getToggleState());
    EXPECT_FALSE (access->slotBButton().getToggleState());
}

TEST_F (PresetBar, CopyToTheOtherSlotKeepsTheActiveSlot)
{
    // Visiting B once fills it, so the later press of B is no longer a first press that would copy
    // A by itself.
    click (access->slotBButton());
    click (access->slotAButton());
    pumpMessages();
    edit (paramids::attack, 7.0f);

    menuRows();
    EXPECT_EQ (rowsOf (editor->createPresetMenu (menuNames))[4].text, "Copy A -> B");
    choose (presetmenu::copySlot);
    EXPECT_TRUE (access->slotAButton().getToggleState());
    EXPECT_EQ (rowsOf (editor->createPresetMenu (menuNames))[4].text, "Copy A -> B");

    // A moves on to 1 ms after the copy. Finding 7 ms in B therefore proves that the value came
    // from the menu's copy and not from A's present settings.
    edit (paramids::attack, 1.0f);
    click (access->slotBButton());
    pumpMessages();
    EXPECT_NEAR (plainValue (*processor, paramids::attack), 7.0f, 1e-3);
    EXPECT_EQ (rowsOf (editor->createPresetMenu (menuNames))[4].text, "Copy B -> A");
}

TEST_F (PresetBar, PreviousAndNextStepThroughThePresets)
{
    for (auto* name : { "beta", "Rurev", "gamma" })
        ASSERT_TRUE (presets().savePreset (name));
    // Sets only the name, without loading the preset. Stepping starts from this name in the sorted
    // order beta, gamma, Rurev.
    presets().currentName = "beta";

    click (access->nextPresetButton());
    EXPECT_EQ (presets().currentName, juce::String ("gamma"));
    click (access->nextPresetButton());
    EXPECT_EQ (presets().currentName, juce::String ("Rurev"));
    click (access->prevPresetButton());
    EXPECT_EQ (presets().currentName, juce::String ("gamma"));
    pumpMessages();
    EXPECT_EQ (barText(), "gamma");
}

TEST_F (PresetBar, UndoIsOffAtStartAndOnAfterTheFirstCompletedEdit)
{
    EXPECT_FALSE (access->undoButton().isEnabled());
    EXPECT_FALSE (access->redoButton().isEnabled());
    // edit() ends with an animation tick, and that is when the undo button is updated.
    edit (paramids::tilt, 1.5f);
    EXPECT_TRUE (access->undoButton().isEnabled());
    EXPECT_FALSE (access->redoButton().isEnabled());
}

TEST_F (PresetBar, AnnouncementFromAnotherThreadRefreshesOnTheMessageThread)
{
    presets().currentName = "elsewhere";
    std::thread announcer ([this] { presets().onChange(); });
    // Once joined, the callback has returned, but this thread has not yet run its message loop.
    // The bar must therefore still show the old text, since the refresh is only queued.
    announcer.join();
    EXPECT_EQ (barText(), "Default");
    pumpMessages();
    EXPECT_EQ (barText(), "elsewhere");
}

TEST_F (PresetBar, ClosingWhileAnAnnouncementIsPendingIsSafe)
{
    // Leaves a refresh in the queue; nothing is pumped between the Cancel click and the editor's
    // destruction, so the panel's deletion can still be waiting too.
    presets().onChange();
    choose (presetmenu::saveAs);
    click (access->namePanel()->cancelButton);
    // The accessor holds a reference to the editor, so it goes first. The processor stays alive,
    // which keeps presets() usable below.
    access.reset();
    editor.reset();
    // The manager outlives the editor, so the editor must take its callback out when it is
    // destroyed.
    EXPECT_FALSE ((bool) presets().onChange);
    pumpMessages(); // the pending refresh and panel deletion find no editor
}

TEST (NamePanelLayout, DefaultSizeCard)
{
    // The card is centred: (1440 - 420) / 2 = 510 and (810 - 166) / 2 = 322. Title and buttons sit
    // 28 pixels in from its sides, and two buttons of 176 with a gap of 12 fill the 364 between
    // them.
    const auto layout = namepanellayout::compute (1440, 810);
    EXPECT_EQ (layout.card, juce::Rectangle<int> (510, 322, 420, 166));
    EXPECT_EQ (layout.title, juce::Rectangle<int> (538, 344, 364, 24));
    EXPECT_EQ (layout.nameField, juce::Rectangle<int> (570, 378, 300, 34));
    EXPECT_EQ (layout.saveButton, juce::Rectangle<int> (538, 426, 176, 34));
    EXPECT_EQ (layout.cancelButton, juce::Rectangle<int> (726, 426, 176, 34));
    EXPECT_FLOAT_EQ (layout.cornerRadius, 19.5f);
}

TEST (NamePanelLayout, NarrowWindowShrinksTheCard)
{
    // The 420 card does not fit a window 400 wide. It shrinks to 320, which leaves 320 - 2 * 28 =
    // 264 inside, so the name field must give up its usual 300 as well.
    const auto layout = namepanellayout::compute (400, 300);
    EXPECT_EQ (layout.card.getWidth(), 320);
    EXPECT_EQ (layout.title.getWidth(), 264);
    EXPECT_EQ (layout.nameField.getWidth(), 264);
    EXPECT_EQ (layout.saveButton.getWidth() + layout.cancelButton.getWidth() + 12, 264);
    EXPECT_FLOAT_EQ (layout.cornerRadius, 6.5f);
}

TEST_F (PresetBar, LoadingAPresetUpdatesTheStripButtons)
{
    edit (paramids::extSc, 1.0f);
    edit (paramids::detMode, 1.0f);
    edit (paramids::autoGain, 1.0f);
    ASSERT_TRUE (presets().savePreset ("sidechained"));
    // The clicks move the three settings away from the saved ones, so the load has something to
    // change back on the buttons.
    click (access->sourceButton());
    click (access->detectorModeButton());
    click (access->autoGainButton());
    EXPECT_EQ (access->sourceButton().getButtonText(), "INTERNAL");
    EXPECT_EQ (access->detectorModeButton().getButtonText(), "RMS");
    EXPECT_FALSE (access->autoGainButton().getToggleState());

    // No messages are pumped after the load, so the buttons must have followed the parameters by
    // the time the call returns.
    ASSERT_TRUE (presets().loadPreset (presetFile ("sidechained")));
    EXPECT_EQ (access->sourceButton().getButtonText(), "EXTERNAL");
    EXPECT_EQ (access->detectorModeButton().getButtonText(), "PEAK");
    EXPECT_TRUE (access->autoGainButton().getToggleState());
}
