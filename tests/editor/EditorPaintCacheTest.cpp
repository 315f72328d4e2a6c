// The editor paints through an image of its own with the grain laid on its
// bytes, and the graph writes its cached layers straight into that image.
// These tests paint the editor the way a host shows it and compare every pixel
// with the plain path: the editor painted on its own, the grain drawn as
// tiles, and the graph drawing every layer anew.

#include "EditorTestSupport.h"

#include "ParameterTable.h"
#include "display/ImageCompare.h"

using namespace editortest;

namespace
{
    class EditorPaintCache : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            processor->setPlayConfigDetails (2, 2, 48000.0, kBlock);
            processor->prepareToPlay (48000.0, kBlock);
            host.setSize (editor->getWidth(), editor->getHeight());
            host.addAndMakeVisible (*editor);
            playAndTick (25);
        }

        void TearDown() override
        {
            host.removeChildComponent (editor.get());
            processor->releaseResources();
            EditorFixture::TearDown();
        }

        // Noise with a resonance, so the graph has a spectrum and reductions.
        void playAndTick (int ticks)
        {
            playToneInNoise (*processor, access->display(), ticks, kBlock, 1800.0f, phase, random);
            access->display().lastTickMs = 1.0; // long ago: paint shows the last tick's values
        }

        void resize (int width, int height)
        {
            editor->setSize (width, height);
            host.setSize (width, height);
        }

        // As a host shows it: the editor inside a parent, with every cache.
        juce::Image paintHosted (juce::Image::PixelFormat format, juce::Rectangle<int> clip)
        {
            juce::Image image (format, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.reduceClipRegion (clip);
            host.paintEntireComponent (g, true);
            return image;
        }

        // The plain path: the editor on its own, grain tiles, no graph caches.
        juce::Image paintPlain (juce::Image::PixelFormat format, juce::Rectangle<int> clip)
        {
            access->display().setLayerCachingEnabled (false);
            juce::Image image (format, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                g.reduceClipRegion (clip);
                editor->paintEntireComponent (g, true);
            }
            access->display().setLayerCachingEnabled (true);
            return image;
        }

        void expectSamePixels (const std::string& state, juce::Image::PixelFormat format = juce::Image::RGB,
                               std::optional<juce::Rectangle<int>> clip = {})
        {
            const auto area = clip.value_or (editor->getLocalBounds());
            paintHosted (format, area); // the dB labels follow the reduction of the paint before
            const auto hosted = paintHosted (format, area);
            const auto plain = paintPlain (format, area);
            const auto difference = imagecompare::compare (hosted, plain);
            EXPECT_EQ (difference.pixels, 0) << state << ": " << imagecompare::describe (difference);
        }

        static constexpr int kBlock = 512;
        juce::Component host; // stands in for the plug-in wrapper's component
        juce::Random random { 3 };
        float phase = 0.0f;
    };

    TEST_F (EditorPaintCache, TheDefaultEditorIsPaintedAsOnThePlainPath)
    {
        expectSamePixels ("default, RGB");
        expectSamePixels ("default, ARGB", juce::Image::ARGB);
    }

    TEST_F (EditorPaintCache, FramesAfterTheFirstOnlyCopyTheGraphsLayers)
    {
        auto& display = access->display();
        paintHosted (juce::Image::RGB, editor->getLocalBounds());
        const int backdrops = display.backdropLayer.renderCount();
        const int fades = display.topFadeLayer.renderCount();
        const int gradients = display.outputGradientLayer.renderCount();
        for (int frame = 0; frame < 3; ++frame)
        {
            playAndTick (1);
            paintHosted (juce::Image::RGB, editor->getLocalBounds());
        }
        EXPECT_EQ (display.backdropLayer.renderCount(), backdrops);
        EXPECT_EQ (display.topFadeLayer.renderCount(), fades);
        EXPECT_EQ (display.outputGradientLayer.renderCount(), gradients);
    }

    TEST_F (EditorPaintCache, APartialRepaintIsPaintedAsOnThePlainPath)
    {
        expectSamePixels ("a part across the graph and the control box", juce::Image::RGB, juce::Rectangle<int> (301, 117, 777, 555));
        expectSamePixels ("a strip at the bottom", juce::Image::ARGB, juce::Rectangle<int> (0, 700, 1440, 110));
    }

    TEST_F (EditorPaintCache, AFadedControlBoxIsPaintedAsOnThePlainPath)
    {
        // The faded box and knobs are blended straight into the editor's frame;
        // the plain path blends their images through the renderer.
        for (float level : { 0.55f, 0.3f, 0.995f })
        {
            access->panelFader().onAlpha (level);
            expectSamePixels ("box faded to " + std::to_string (level));
            expectSamePixels ("box faded to " + std::to_string (level) + ", across the box", juce::Image::RGB,
                              juce::Rectangle<int> (301, 517, 577, 155));
            playAndTick (1);
            expectSamePixels ("box faded to " + std::to_string (level) + ", the graph moved behind it");
        }
    }

    TEST_F (EditorPaintCache, AParameterChangeShowsAtOnce)
    {
        expectSamePixels ("before the change");
        struct Change
        {
            const char* id;
            float value;
        };
        const Change changes[] = {
            { paramids::scHpfFreq, 90.0f },
            { paramids::scLpfFreq, 8000.0f },
            { paramids::threshold, -36.0f },
            { paramids::tilt, -2.0f },
            { paramids::stereoLink, 40.0f },
        };
        for (const auto& change : changes)
        {
            setPlainValue (*processor, change.id, change.value);
            playAndTick (2);
            expectSamePixels (change.id);
        }
    }

    TEST_F (EditorPaintCache, AResizeShowsAtOnce)
    {
        expectSamePixels ("before the resize");
        for (auto [w, h] : { std::pair<int, int> { 1024, 576 }, { 720, 405 }, { 2560, 1440 } })
        {
            resize (w, h);
            playAndTick (2);
            expectSamePixels ("resized to " + std::to_string (w));
        }
    }

    TEST_F (EditorPaintCache, AScaledEditorIsPaintedAsOnThePlainPath)
    {
        // A host that scales the editor: the compositor steps aside, the graph
        // keeps its caches at the physical pixel scale.
        editor->setTransform (juce::AffineTransform::scale (1.5f));
        host.setSize (2160, 1215);
        const auto paintHost = [this]
        {
            juce::Image image (juce::Image::RGB, 2160, 1215, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            host.paintEntireComponent (g, true);
            return image;
        };

        paintHost();
        const auto hosted = paintHost();
        auto* compositor = dynamic_cast<GrainCompositor*> (editor->getCachedComponentImage());
        ASSERT_NE (compositor, nullptr);
        compositor->setEnabled (false);
        access->display().setLayerCachingEnabled (false);
        const auto plain = paintHost();
        access->display().setLayerCachingEnabled (true);
        compositor->setEnabled (true);
        editor->setTransform ({});

        const auto difference = imagecompare::compare (hosted, plain);
        EXPECT_EQ (difference.pixels, 0) << imagecompare::describe (difference);
    }
} // namespace
