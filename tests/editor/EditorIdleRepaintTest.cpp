// An open editor with nothing to show anew paints nothing: the real editor in a
// real window, its graph animating, with the screen's paints counted over
// several animation ticks.
#include "EditorTestSupport.h"

#include "ParameterTable.h"
#include "support/TestScreen.h"

#include <gtest/gtest.h>

namespace
{
    // Counts every paint of the component it is attached to.
    class PaintCounter : public juce::CachedComponentImage
    {
    public:
        PaintCounter (juce::Component& c, int& counter) : owner (c), paints (counter) {}
        void paint (juce::Graphics& g) override
        {
            ++paints;
            owner.paintEntireComponent (g, false);
        }
        bool invalidateAll() override { return true; }
        bool invalidate (const juce::Rectangle<int>&) override { return true; }
        void releaseResources() override {}

    private:
        juce::Component& owner;
        int& paints;
    };

    // The host's window holds the editor inside a component of its own, as hosts do.
    class CountingHost : public juce::Component
    {
    public:
        explicit CountingHost (juce::Component& editor)
        {
            setOpaque (true);
            setSize (editor.getWidth(), editor.getHeight());
            holder.setSize (getWidth(), getHeight());
            holder.addAndMakeVisible (editor);
            holder.setCachedComponentImage (new PaintCounter (holder, paints));
            addAndMakeVisible (holder);
            addToDesktop (0);
            setVisible (true);
        }
        ~CountingHost() override
        {
            holder.removeAllChildren();
            removeFromDesktop();
        }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

        int paints = 0;

    private:
        testscreen::Turn screenTurn; // held before the window appears
        juce::Component holder;
    };

    struct IdleCase
    {
        const char* name;
        bool changeThreshold; // a change the graph must show
    };

    class EditorIdleRepaint : public EditorFixture, public ::testing::WithParamInterface<IdleCase>
    {
    };

    TEST_P (EditorIdleRepaint, PaintsOnlyWhenSomethingShownChanges)
    {
        const auto& c = GetParam();
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        CountingHost host (*editor);
        // The first ticks settle the readouts and curves; the control box fades to its idle level.
        editortest::pumpMessages (400);
        for (int wait = 0; wait < 50 && access->panelFader().isTimerRunning(); ++wait)
            editortest::pumpMessages (100);
        ASSERT_FALSE (access->panelFader().isTimerRunning());
        ASSERT_TRUE (access->display().isTimerRunning());
        // The window system's own first paints arrive late on a busy machine.
        for (int wait = 0; wait < 20; ++wait)
        {
            host.paints = 0;
            editortest::pumpMessages (150);
            if (host.paints == 0)
                break;
        }

        host.paints = 0;
        if (c.changeThreshold)
            editortest::setPlainValue (*processor, paramids::threshold, -12.0f);
        editortest::pumpMessages (400); // about twelve ticks

        if (c.changeThreshold)
            EXPECT_GE (host.paints, 1) << c.name;
        else
            EXPECT_EQ (host.paints, 0) << c.name;
    }

    INSTANTIATE_TEST_SUITE_P (Table, EditorIdleRepaint, ::testing::Values (
        IdleCase { "silent and still", false },
        IdleCase { "threshold moved by the host", true }),
        [] (const auto& testCase) { return juce::String (testCase.param.name).removeCharacters (" ").toStdString(); });
} // namespace
