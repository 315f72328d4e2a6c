/*
 * Checks the preset files on disk: saving, loading, listing, stepping and deleting through the
 * preset manager. Each test has its own processor and a temporary home folder, and reads or plants
 * files there directly, so what the manager reports can be compared with the disk. savePreset()
 * writes the live state and, on success, takes the name and renews the snapshot; loadPreset()
 * parses a file and applies it as one undo step; loadRelative() picks the neighbour of currentName
 * in the sorted list. A call that fails must leave existing files, the name and the parameters as
 * they were.
 */
#include "StateTestSupport.h"

#include "ParameterTable.h"

using namespace statetest;

namespace
{
    class PresetStore : public ::testing::Test
    {
    protected:
        ScopedTemporaryHome home; // before the processor: nothing may see the real folders
        std::unique_ptr<DUVodADAudioProcessor> processor = makeProcessor();
        PresetManager& presets = processor->presetManager;
        int changes = 0;

        void SetUp() override { presets.onChange = [this] { ++changes; }; }

        juce::File folder() const
        {
            // Spelled out rather than taken from PresetManager::presetDirectory(), or the folder
            // test would compare that method with itself.
            return home.folder().getChildFile (".config/Brimel Rurev Test/Presets");
        }

        // Not getChildFile: it reads a leading '~' as a home folder.
        juce::File presetFile (const juce::String& name) const
        {
            return juce::File (folder().getFullPathName() + "/" + name + ".brpreset");
        }

        // Also moves the live threshold, sets currentName and adds to changes, so tests that check
        // these reset them afterwards. A failed assertion returns from this helper only; the
        // calling test goes on.
        void writePresetFile (const juce::String& name, float threshold)
        {
            setValue (*processor, "threshold", threshold);
            ASSERT_TRUE (presets.savePreset (name));
        }

        juce::StringArray listedNames() const
        {
            juce::StringArray names;
            for (const auto& file : presets.presetFiles())
                names.add (file.getFileNameWithoutExtension());
            return names;
        }

        bool showsModifiedMark() const { return presets.currentStateTree().toXmlString() != presets.savedStateXml; }
    };

    class PresetList : public PresetStore
    {
    protected:
        void SetUp() override
        {
            PresetStore::SetUp();
            // Each preset has its own threshold, so the value tells which file was loaded. The
            // saving order differs from the sorted order beta, gamma, Rurev.
            writePresetFile ("beta", -2.0f);
            writePresetFile ("Rurev", -1.0f);
            writePresetFile ("gamma", -3.0f);
            // Saving left gamma as the current name.
            presets.currentName = {};
        }
    };
} // namespace

TEST_F (PresetStore, FolderIsInsideTheApplicationDataFolder)
{
    // Nothing in this test creates the folder; it has to exist once presetDirectory() has
    // returned.
    const auto directory = PresetManager::presetDirectory();
    EXPECT_EQ (directory, folder());
    EXPECT_TRUE (directory.isDirectory());
}

TEST_F (PresetStore, SaveTrimsTheNameAndWritesTheState)
{
    setValue (*processor, "threshold", -12.5f);
    ASSERT_TRUE (presets.savePreset ("  My Preset  "));

    const auto file = presetFile ("My Preset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (presets.currentName, "My Preset");
    EXPECT_FALSE (showsModifiedMark());
    EXPECT_EQ (changes, 1);

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<PARAMETERS resVer=\"6\" presetName=\"My Preset\">"));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), (int) parametertable::rows().size());
    int index = 0;
    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getStringAttribute ("id"), parametertable::rows()[(size_t) index++].id);
    }
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "threshold")->getDoubleAttribute ("value"), -12.5);
}

TEST_F (PresetStore, SavingUnderAnExistingNameReplacesTheFile)
{
    writePresetFile ("Bass", -10.0f);
    writePresetFile ("Bass", -20.0f);

    const auto xml = juce::parseXML (presetFile ("Bass"));
    ASSERT_NE (xml, nullptr);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "threshold")->getDoubleAttribute ("value"), -20.0);
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no temporary file left
}

TEST_F (PresetStore, NamesThatNameNoFileInTheFolderSaveNothing)
{
    presets.currentName = "Before";
    // The blank name is empty once trimmed. A slash would lead into another folder: ../escape
    // would end up one level above Presets, where the last check looks for it. A backslash is
    // refused as well, though Linux allows it in file names.
    for (const auto* name : { "", "   ", "a/b", "../escape", "/absolute", "back\\slash" })
    {
        EXPECT_FALSE (presets.savePreset (name)) << name;
        EXPECT_EQ (presets.currentName, "Before");
    }
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (home.folder().getChildFile (".config/Brimel Rurev Test/escape.brpreset").exists());
}

TEST_F (PresetStore, LeadingTildeIsAnOrdinaryCharacter)
{
    ASSERT_TRUE (presets.savePreset ("~draft"));
    EXPECT_TRUE (presetFile ("~draft").existsAsFile());
    EXPECT_EQ (PresetManager::presetFile ("~draft"), presetFile ("~draft"));
    EXPECT_EQ (PresetManager::presetFile ("Bass"), presetFile ("Bass"));
}

TEST_F (PresetStore, SavedPresetLoadsBackAsOneUndoStep)
{
    setValue (*processor, "threshold", -18.0f);
    setValue (*processor, "bandsPerOct", 6.5f);
    setValue (*processor, "scLpfSlope", 1.0f);
    ASSERT_TRUE (presets.savePreset ("Round Trip"));

    // The reset puts the parameters and the name back, so the values checked after the load must
    // have come from the file.
    presets.resetToDefault();
    processor->undoManager.clearUndoHistory();
    ASSERT_FLOAT_EQ (valueOf (*processor, "threshold"), 0.0f);

    ASSERT_TRUE (presets.loadPreset (presetFile ("Round Trip")));
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), -18.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "bandsPerOct"), 6.5f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "scLpfSlope"), 1.0f);
    EXPECT_EQ (presets.currentName, "Round Trip");
    EXPECT_FALSE (showsModifiedMark());
    EXPECT_EQ (undoDescriptions (processor->undoManager), juce::StringArray { "Load preset" });
}

TEST_F (PresetStore, FileWithoutPresetNameTakesItsFileName)
{
    folder().createDirectory();
    // There is no presetName here, so loadPreset() supplies the file name without its extension;
    // passed straight to applyState(), such a tree would keep the current name.
    presetFile ("Untitled Mix").replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS><PARAM id=\"threshold\" value=\"-9\"/></PARAMETERS>");

    ASSERT_TRUE (presets.loadPreset (presetFile ("Untitled Mix")));
    EXPECT_EQ (presets.currentName, "Untitled Mix");
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), -9.0f);
}

TEST_F (PresetStore, FileWithAnotherRootStillLoadsItsMatchingParameters)
{
    folder().createDirectory();
    // A preset file is not refused for its root name. Its elements are matched by id, and one with
    // an unknown id is passed over.
    presetFile ("Foreign").replaceWithText (
        "<Settings presetName=\"Foreign\"><PARAM id=\"threshold\" value=\"-7\"/><PARAM id=\"unknown\" value=\"3\"/></Settings>");

    ASSERT_TRUE (presets.loadPreset (presetFile ("Foreign")));
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), -7.0f);
}

TEST_F (PresetStore, FilesThatAreNoStateChangeNothing)
{
    folder().createDirectory();
    presetFile ("empty").create();
    presetFile ("garbage").replaceWithText ("this is not xml at all");
    // The threshold element is complete, but the root is never closed, so the whole file is
    // refused and -30 is not applied.
    presetFile ("truncated").replaceWithText ("<PARAMETERS><PARAM id=\"threshold\" value=\"-30\"/>");
    presetFile ("binary").replaceWithData ("\xff\xfe\x00<\x01\x02", 6);
    presetFile ("folder").createDirectory();

    presets.currentName = "Kept";
    const auto before = presets.currentStateTree().toXmlString();
    for (const auto* name : { "empty", "garbage", "truncated", "binary", "folder", "missing" })
        EXPECT_FALSE (presets.loadPreset (presetFile (name))) << name;

    EXPECT_EQ (presets.currentStateTree().toXmlString(), before);
    EXPECT_EQ (presets.currentName, "Kept");
    EXPECT_EQ (changes, 0);
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (PresetStore, FailedSaveIntoReadOnlyFolderKeepsTheOldFile)
{
    writePresetFile ("Keep", -10.0f);
    const auto oldContent = presetFile ("Keep").loadFileAsString();
    const auto snapshot = presets.savedStateXml;
    setValue (*processor, "threshold", -30.0f);
    changes = 0;

    ASSERT_TRUE (folder().setReadOnly (true));
    // Starts as true so that the check below can pass only if savePreset() itself returned false.
    bool saved = true;
    {
        ScopedFilePermissionsEnforced enforced;
        saved = presets.savePreset ("Keep");
        EXPECT_FALSE (presets.savePreset ("New"));
    }
    // Write access comes back before the checks, because entries in the folder cannot be deleted
    // without it when the temporary home is cleaned up.
    folder().setReadOnly (false);

    EXPECT_FALSE (saved);
    EXPECT_EQ (presetFile ("Keep").loadFileAsString(), oldContent);
    EXPECT_FALSE (presetFile ("New").exists());
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (presets.savedStateXml, snapshot);
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetStore, FailedSaveWhenTheFolderPathIsAFile)
{
    const auto blocker = folder();
    // Only the parent is created: the path of the preset folder itself must stay free for the
    // plain file that takes its place.
    blocker.getParentDirectory().createDirectory();
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    presets.currentName = "Before";

    EXPECT_FALSE (presets.savePreset ("Anything"));
    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    EXPECT_EQ (presets.currentName, "Before");
    EXPECT_TRUE (presets.presetFiles().isEmpty());
    EXPECT_FALSE (presets.loadRelative (1));
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetStore, FailedSaveOverAFolderOfThatName)
{
    presetFile ("Taken").createDirectory();
    EXPECT_FALSE (presets.savePreset ("Taken"));
    EXPECT_TRUE (presetFile ("Taken").isDirectory());
}

TEST_F (PresetStore, DeleteRemovesTheCurrentPresetAndItsName)
{
    writePresetFile ("Gone", -4.0f);
    const auto threshold = valueOf (*processor, "threshold");
    changes = 0;

    EXPECT_TRUE (presets.deleteCurrentPreset());
    EXPECT_FALSE (presetFile ("Gone").exists());
    EXPECT_TRUE (presets.currentName.isEmpty());
    EXPECT_EQ (changes, 1);
    // Deleting concerns the file and the name; the settings in use stay as they are. With the name
    // now empty, the second delete has no preset to act on.
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), threshold);

    EXPECT_FALSE (presets.deleteCurrentPreset());
}

TEST_F (PresetStore, DeleteTouchesNothingOutsideTheFolder)
{
    const auto outside = home.folder().getChildFile (".config/Brimel Rurev Test/outside.brpreset");
    outside.getParentDirectory().createDirectory();
    outside.replaceWithText ("keep me");

    // Joined to the preset folder, this name would reach outside.brpreset one level up. That file
    // exists, so the delete has to fail because of the name and not for want of a file.
    presets.currentName = "../outside";
    EXPECT_FALSE (presets.deleteCurrentPreset());
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_EQ (presets.currentName, "../outside");
}

TEST_F (PresetStore, DeleteRefusesAFolder)
{
    presetFile ("Folder").createDirectory();
    // The name now points at a directory that carries the preset extension; it must survive, and
    // the name is kept because nothing was deleted.
    presets.currentName = "Folder";
    EXPECT_FALSE (presets.deleteCurrentPreset());
    EXPECT_TRUE (presetFile ("Folder").isDirectory());
    EXPECT_EQ (presets.currentName, "Folder");
}

TEST_F (PresetList, ListIsSortedIgnoringCase)
{
    // Neither entry may be listed: one lacks the preset extension, the other has it but is a
    // folder. By character code Rurev would come first; ignoring case puts it last.
    folder().getChildFile ("notes.txt").replaceWithText ("x");
    folder().getChildFile ("sub.brpreset").createDirectory();
    EXPECT_EQ (listedNames(), (juce::StringArray { "beta", "gamma", "Rurev" }));
}

TEST_F (PresetList, StepsForwardAndBackWithWrapAround)
{
    struct Step { const char* from; int delta; const char* loaded; float threshold; };
    // The list is beta, gamma, Rurev at positions 0 to 2, and stepping wraps: from beta, -1 leads
    // to Rurev. A name not in the list enters at the first preset for +1 and at the last for -1.
    // So BETA, which matches nothing, gives beta; a match ignoring case would have given gamma.
    const Step steps[] {
        { "beta", +1, "gamma", -3.0f },
        { "beta", -1, "Rurev", -1.0f },
        { "gamma", +1, "Rurev", -1.0f },
        { "Rurev", -1, "gamma", -3.0f },
        { "Rurev", +1, "beta", -2.0f },
        { "", +1, "beta", -2.0f },
        { "", -1, "Rurev", -1.0f },
        { "no such preset", +1, "beta", -2.0f },
        { "no such preset", -1, "Rurev", -1.0f },
        { "BETA", +1, "beta", -2.0f }, // names match case-sensitively
    };

    for (const auto& step : steps)
    {
        // Stepping starts from currentName, so assigning it is enough and the preset need not be
        // loaded first.
        presets.currentName = step.from;
        ASSERT_TRUE (presets.loadRelative (step.delta)) << step.from;
        EXPECT_EQ (presets.currentName, step.loaded) << step.from << " " << step.delta;
        EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), step.threshold) << step.from << " " << step.delta;
    }
}
