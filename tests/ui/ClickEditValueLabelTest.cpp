/*
 * Drives the value text of a knob with simulated mouse input and checks that one label serves as
 * drag area, click target and text editor. The fixture prepares the knob, shows it in a test
 * window and then looks up the label, which the tests borrow. They count on a start value of -24.0
 * dB.
 */
#include "KnobTestRig.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct ClickEditValueLabelTest : ::testing::Test
    {
        ClickEditValueLabelTest()
        {
            uitest::setUpBigKnob (knob, lookAndFeel);
            knob.setBounds (40, 40, 178, 101);
            background.addAndMakeVisible (knob);
            window = std::make_unique<uitest::TestWindow> (background);
            label = uitest::valueLabelOf (knob);
        }

        ~ClickEditValueLabelTest() override
        {
            // The window shows the background and the knob, so it goes before either of them; the
            // knob then lets go of the look-and-feel.
            window.reset();
            knob.setLookAndFeel (nullptr);
        }

        // Label bounds are relative to the label's parent, so this point suits the window calls
        // only while the label sits directly in the knob.
        juce::Point<float> textCentre() const { return label->getBounds().getCentre().toFloat(); }

        KnobTextLookAndFeel lookAndFeel;
        juce::Component background;
        GlowKnobSlider knob;
        std::unique_ptr<uitest::TestWindow> window;
        ClickEditValueLabel* label = nullptr;
    };
}

TEST_F (ClickEditValueLabelTest, ValueTextSitsInsideTheRing)
{
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "-24.0 dB");
    // R = 46.5: width rnd (1.7 R) = 79; font 0.33 R = 15.3, height rnd (1.5 x 15.3) = 23.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (89 - 39, 50 - 11, 79, 23));
}

TEST_F (ClickEditValueLabelTest, DraggingUpOnTheTextTurnsTheKnob)
{
    ASSERT_NE (label, nullptr);
    const auto start = textCentre();
    window->move (knob, start);
    window->press (knob, start);
    // Screen y grows downwards, so the eight steps of -5 px move the pointer up by 40 px in total.
    for (int step = 1; step <= 8; ++step)
        window->drag (knob, start.translated (0.0f, -5.0f * (float) step));
    window->release (knob, start.translated (0.0f, -40.0f));

    // Asks for a rise of more than 5 dB rather than an exact value, which leaves room to tune the
    // drag sensitivity.
    EXPECT_GT (knob.getValue(), -24.0 + 5.0);
    EXPECT_FALSE (label->isBeingEdited());
}

TEST_F (ClickEditValueLabelTest, ClickWithoutMovingOpensTheEditorWithTheValueSelected)
{
    ASSERT_NE (label, nullptr);
    window->click (knob, textCentre());

    ASSERT_TRUE (label->isBeingEdited());
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Selecting the whole text lets the first typed character replace the old value.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, label->getText().length()));
    EXPECT_DOUBLE_EQ (knob.getValue(), -24.0);
}

TEST_F (ClickEditValueLabelTest, TypedValueIsApplied)
{
    ASSERT_NE (label, nullptr);
    window->click (knob, textCentre());
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Without a notification the text just sits in the editor; hideEditor (false) then closes it
    // and keeps the contents, which is the step that sets the knob.
    editor->setText ("-12.5", juce::dontSendNotification);
    label->hideEditor (false);
    EXPECT_DOUBLE_EQ (knob.getValue(), -12.5);
}

TEST_F (ClickEditValueLabelTest, DoubleClickOpensTheEditor)
{
    ASSERT_NE (label, nullptr);
    const auto centre = textCentre();
    window->doubleClick (knob, centre);
    EXPECT_TRUE (label->isBeingEdited());
}

TEST_F (ClickEditValueLabelTest, TextBrightensWhileTheKnobRingIsHovered)
{
    ASSERT_NE (label, nullptr);
    // Starts near the knob's corner, off the ring, to record the idle colour. The later point (89,
    // 9) is at the middle of the top edge, on the ring and well away from the text.
    window->move (knob, { 4.0f, 8.0f });
    auto idle = uitest::snapshot (*label);
    EXPECT_GT (uitest::countColour (idle, kValGrey, 4), 0);

    window->move (knob, { 89.0f, 9.0f });
    auto lit = uitest::snapshot (*label);
    EXPECT_GT (uitest::countColour (lit, kValGrey.brighter (0.18f), 4), 0);
    EXPECT_EQ (uitest::countColour (lit, kValGrey, 2), 0);
}
