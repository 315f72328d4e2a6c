#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

// Shared helpers for the state tests: a private HOME per test, a processor on
// the heap, and small builders for state trees and blobs.
namespace statetest
{
    // Points HOME and XDG_CONFIG_HOME at a fresh folder for the lifetime of the
    // object, so preset files never touch the real user's folders and parallel
    // tests never see each other's files.
    class ScopedTemporaryHome
    {
    public:
        ScopedTemporaryHome();
        ~ScopedTemporaryHome();

        const juce::File& folder() const { return home; }

    private:
        juce::File home;
        juce::String previousHome, previousConfigHome;
        bool hadHome = false, hadConfigHome = false;
    };

    // Makes the file permission bits count for this thread even when the tests
    // run as root (as CI does): root's capability to override them is dropped
    // from the thread's effective set and restored afterwards.
    class ScopedFilePermissionsEnforced
    {
    public:
        ScopedFilePermissionsEnforced();
        ~ScopedFilePermissionsEnforced();

    private:
        struct Saved;
        std::unique_ptr<Saved> saved;
    };

    std::unique_ptr<DUVodADAudioProcessor> makeProcessor();

    float valueOf (DUVodADAudioProcessor& processor, const char* parameterId);
    void setValue (DUVodADAudioProcessor& processor, const char* parameterId, float value);

    using IdValue = std::pair<const char*, juce::var>;

    // A "PARAMETERS" tree with one "PARAM" child per entry; rootProperties go
    // on the root (for example resVer or presetName).
    juce::ValueTree stateTree (std::initializer_list<IdValue> params,
                               std::initializer_list<std::pair<const char*, juce::var>> rootProperties = {},
                               const char* rootType = "PARAMETERS");

    // A blob in JUCE's binary XML layout holding the given text.
    juce::MemoryBlock blobWithText (const juce::String& xmlText);

    juce::StringArray undoDescriptions (juce::UndoManager& undoManager);

    // A processor with its preset manager and undo history; counts the
    // manager's change notifications.
    class PresetManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { presets.onChange = [this] { ++changes; }; }

        std::unique_ptr<DUVodADAudioProcessor> processor = makeProcessor();
        PresetManager& presets = processor->presetManager;
        juce::UndoManager& undo = processor->undoManager;
        int changes = 0;
    };
} // namespace statetest
