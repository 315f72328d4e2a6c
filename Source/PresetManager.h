#pragma once

#include "state/StateNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// User presets, the A/B slots and the one entry point that applies a state
// from outside the live parameter tree (preset file, host project, A/B slot).
// Message thread only.
class PresetManager : private juce::ValueTree::Listener
{
public:
    // Arranges the live tree's children in the processor's parameter order
    // (the order written to the host state and preset files) and takes the
    // saved-state snapshot, so a new instance shows no modified mark.
    explicit PresetManager (juce::AudioProcessorValueTreeState& state);
    ~PresetManager() override;

    // A copy of the live parameter tree tagged with the current state version.
    juce::ValueTree currentStateTree() const;

    // Preset store ---------------------------------------------------------
    static juce::String fileExtension() { return ".brpreset"; }

    // "Brimel Rurev Test/Presets" in the user's application-data folder,
    // created with the factory presets in it when it does not exist yet.
    static juce::File presetDirectory();

    // The file a preset of this name is stored in. Use this rather than
    // getChildFile, which reads a name starting with '~' as a home folder.
    static juce::File presetFile (const juce::String& name);

    // The preset files in presetDirectory(), sorted by path ignoring case.
    juce::Array<juce::File> presetFiles() const;

    // Saves the current state under the trimmed name, replacing a preset of
    // that name. Returns false, and changes nothing, for an empty name, a name
    // with a path separator or a file that cannot be written.
    bool savePreset (const juce::String& name);

    // Applies a preset file; false (and nothing changes) when it is missing,
    // unreadable or not XML.
    bool loadPreset (const juce::File& file);

    // Steps delta files through presetFiles() with wrap-around and loads that file.
    bool loadRelative (int delta);

    // Deletes the file of the current preset and forgets its name.
    bool deleteCurrentPreset();

    // Every parameter back to its default, as one undo step named "Reset".
    void resetToDefault();

    // State application ------------------------------------------------------
    // Migrates a copy of tree and writes its values into the live tree as one
    // undoable transaction ("Load preset" when fromPreset, "A/B switch"
    // otherwise). A preset or host state also sets the current name and the
    // saved-state snapshot.
    void applyState (const juce::ValueTree& tree, bool fromPreset);

    // Host state -------------------------------------------------------------
    // The state blob: JUCE's binary XML with "resVer" and "presetName".
    void writeHostState (juce::MemoryBlock& destination) const;

    // Applies a blob written by writeHostState (or an older version). Whatever
    // the blob holds, the undo history is empty afterwards.
    void restoreHostState (const void* data, int sizeInBytes);

    // A/B slots --------------------------------------------------------------
    // Switches to slot 0 (A) or 1 (B); a slot never visited starts as a copy
    // of the current settings. The switch is one undo step: undoing it lights
    // the slot whose settings come back.
    void setSlot (int slot);

    // Stores the current settings in the slot that is not active.
    void copyToOtherSlot();

    // Called after a preset, A/B or reset action, and when an undo or redo
    // changes the lit slot.
    std::function<void()> onChange;
    // Called whenever a setting changes outside those actions (an edit, an undo
    // step, automation), from the thread that made it: the modified mark follows.
    std::function<void()> onSettingsEdited;
    juce::AudioProcessorValueTreeState& apvts;
    juce::String currentName;
    juce::String savedStateXml;
    int activeSlot = 0;
    juce::ValueTree slots[2];

private:
    void arrangeInParameterOrder();
    // Writes the values as one undo transaction; an action passed along is
    // performed first, inside the same transaction.
    void writeValues (const juce::ValueTree& state, const juce::String& transactionName,
                      std::unique_ptr<juce::UndoableAction> alongside = nullptr);
    void changeActiveSlot (const juce::ValueTree& target, int slot);
    void flushPendingParameterChanges();
    void announceChange();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    bool applyingState = false; // this manager is writing the tree: one announcement at the end

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
