#include "EditorTestSupport.h"

// JUCE's LV2 build step creates the editor on a machine with no screen at all,
// to describe its window: construction must need no window, screen or mouse,
// and must leave the user's folders alone.
TEST (EditorHeadless, BuildsPaintsAndClosesWithoutTouchingTheUsersFolders)
{
    editortest::ScopedHome home;
    const auto homeFolder = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    {
        auto processor = std::make_unique<DUVodADAudioProcessor>();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        ASSERT_NE (dynamic_cast<DUVodADAudioProcessorEditor*> (editor.get()), nullptr);
        EXPECT_EQ (editor->getWidth(), 1440);
        EXPECT_TRUE (editor->isResizable());

        juce::Image image (juce::Image::ARGB, 1440, 810, true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        editor->setSize (720, 405);
        editor.reset();
    }
    EXPECT_EQ (homeFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0);
    EXPECT_FALSE (homeFolder.getChildFile (".config").exists());
}

TEST (EditorHeadless, TheSameRunsInAProcessWithNoDisplayConnection)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "/usr/bin/env", "-u", "DISPLAY", self,
                                                  "--gtest_filter=EditorHeadless.BuildsPaintsAndClosesWithoutTouchingTheUsersFolders" }));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}
