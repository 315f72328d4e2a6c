#include "EditorTestSupport.h"
#include "support/ReferenceImage.h"

using namespace editortest;

// Whole-editor pictures compared with their reference images.
namespace
{
    juce::Image snapshot (juce::Component& editor)
    {
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    // Share of pixels that differ between two images of one size.
    double differingShare (const juce::Image& a, const juce::Image& b)
    {
        int differing = 0;
        for (int y = 0; y < a.getHeight(); y += 2)
            for (int x = 0; x < a.getWidth(); x += 2)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++differing;
        return differing / (double) ((a.getWidth() / 2) * (a.getHeight() / 2));
    }
}

// Pictures with a live spectrum: pink-ish noise with a resonance runs through
// the processor and the graph ticks as it does on screen.
class EditorScreenshot : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        processor->setPlayConfigDetails (2, 2, 48000.0, kBlock);
        processor->prepareToPlay (48000.0, kBlock);
        setPlainValue (*processor, "threshold", -30.0f);
        playAndTick (40);
    }

    void TearDown() override
    {
        processor->releaseResources();
        EditorFixture::TearDown();
    }

    void playAndTick (int ticks)
    {
        playToneInNoise (*processor, access->display(), ticks, kBlock, 2500.0f, phase, random);
    }

    // The graph draws its live curves between the last two ticks by the time
    // since the last one; a tick long ago shows the last values exactly.
    juce::Image picture()
    {
        access->display().lastTickMs = 1.0;
        return snapshot (*editor);
    }

    static constexpr int kBlock = 512;
    juce::Random random { 5 };
    float phase = 0.0f;
};

TEST_F (EditorScreenshot, DefaultSizeWithAdvancedClosedAndOpen)
{
    const auto closed = picture();
    EXPECT_EQ (closed.getWidth(), 1440);
    referenceimage::expectMatches (closed, "editor-1440x810-advanced-closed");

    editortest::click (access->advancedToggle());
    access->settleReveal();
    const auto open = picture();
    referenceimage::expectMatches (open, "editor-1440x810-advanced-open");

    // The Advanced panel region changes; the top bar does not.
    const auto panelArea = access->advancedPanel().getBounds();
    EXPECT_GT (differingShare (closed.getClippedImage (panelArea), open.getClippedImage (panelArea)), 0.05);
    const auto barArea = access->presetButton().getBounds();
    EXPECT_EQ (differingShare (closed.getClippedImage (barArea), open.getClippedImage (barArea)), 0.0);
}

TEST_F (EditorScreenshot, MinimumSize)
{
    editor->setSize (720, 405);
    referenceimage::expectMatches (picture(), "editor-720x405");
}

TEST_F (EditorScreenshot, NamePanelOpen)
{
    access->editor.handlePresetMenuResult (2, {});
    ASSERT_NE (access->namePanel(), nullptr);
    access->namePanel()->nameEditor.setText ("My Preset", false);
    referenceimage::expectMatches (picture(), "editor-name-panel");
}

// The grain is the 128-pixel tile repeated from the editor's origin, also when
// only part of the window is repainted.
TEST_F (EditorScreenshot, GrainIsTheTileRepeatedFromTheOrigin)
{
    editor->setSize (720, 405);
    const juce::Rectangle<int> clips[] = { { 0, 0, 720, 405 }, { 101, 57, 300, 211 } };
    for (const auto& clip : clips)
    {
        SCOPED_TRACE (clip.toString());
        juce::Image ours (juce::Image::ARGB, 720, 405, true);
        {
            juce::Graphics g (ours);
            g.fillAll (kPanel);
            g.reduceClipRegion (clip);
            editor->paintOverChildren (g);
        }

        const auto& tile = access->grainTile();
        ASSERT_EQ (tile.getWidth(), 128);
        juce::Image reference (juce::Image::ARGB, 720, 405, true);
        {
            juce::Graphics g (reference);
            g.fillAll (kPanel);
            g.reduceClipRegion (clip);
            g.setTiledImageFill (tile, 0, 0, 1.0f);
            g.fillRect (0, 0, 720, 405);
        }

        int differing = 0, grainy = 0;
        for (int y = 0; y < 405; ++y)
            for (int x = 0; x < 720; ++x)
            {
                differing += ours.getPixelAt (x, y) != reference.getPixelAt (x, y) ? 1 : 0;
                grainy += ours.getPixelAt (x, y) != kPanel ? 1 : 0;
            }
        EXPECT_EQ (differing, 0);
        EXPECT_GT (grainy, clip.getWidth() * clip.getHeight() / 4); // the noise is really there
    }
}
