/*
 * Checks which points of the two floating panels take a click and which fall through to the
 * component behind, then how their backdrop looks and when it is redrawn. The typed tests run once
 * for each panel type. The background counts its presses, so a count above zero means that the
 * panel let a click pass.
 */
#include "ui/AdvancedPanel.h"
#include "ui/FloatingKnobPanel.h"
#include "ui/HouseStyle.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Both backdrops at their size in the default 1440-pixel window, over a
    // component standing in for the graph, with one graph handle under the card.
    template <typename Panel>
    struct FloatingPanelTest : ::testing::Test
    {
        FloatingPanelTest()
        {
            background.setSize (800, 400);
            background.addAndMakeVisible (panel);
            panel.setBounds (50, 60, 672, 213);
            // Leaves a card from 36 to 636 across and from 36 to 177 down within the 672 by 213
            // panel.
            panel.inset = 36.0f; // 24 units at scale 1.5
            panel.passThrough = [this] (juce::Point<int> p) { return handle.contains (p); };
            window = std::make_unique<uitest::TestWindow> (background, juce::Rectangle<int> (40, 40, 800, 400));
        }

        ~FloatingPanelTest() override { window.reset(); }

        const juce::Rectangle<int> handle { 300, 100, 16, 16 }; // in panel coordinates
        uitest::ClickCounter background;
        Panel panel;
        std::unique_ptr<uitest::TestWindow> window;
    };

    using PanelTypes = ::testing::Types<AdvancedPanel, FloatingKnobPanel>;
    TYPED_TEST_SUITE (FloatingPanelTest, PanelTypes);
}

TYPED_TEST (FloatingPanelTest, ShadowMarginPassesClicksToTheGraph)
{
    // One point in the corner, then one each to the left, below and to the right of the card. (35,
    // 100) and (300, 178) lie right at its edges.
    for (auto p : { juce::Point<float> (10.0f, 10.0f), juce::Point<float> (35.0f, 100.0f),
                    juce::Point<float> (300.0f, 178.0f), juce::Point<float> (640.0f, 100.0f) })
        this->window->click (this->panel, p);
    EXPECT_EQ (this->background.presses, 4);
}

TYPED_TEST (FloatingPanelTest, CardKeepsClicksAwayFromTheGraph)
{
    // The first point is the card's top left pixel and the last its bottom right one, so the hit
    // area has to be the full rectangle, corners included.
    for (auto p : { juce::Point<float> (36.0f, 36.0f), juce::Point<float> (200.0f, 100.0f),
                    juce::Point<float> (635.0f, 176.0f) })
    {
        this->window->click (this->panel, p);
        // A count of zero could also come from a click that hit nothing, so this confirms that the
        // panel is what lies at the point.
        EXPECT_EQ (this->background.getComponentAt (this->background.getLocalPoint (&this->panel, p.roundToInt())),
                   &this->panel);
    }
    EXPECT_EQ (this->background.presses, 0);
}

TYPED_TEST (FloatingPanelTest, GraphHandleUnderTheCardStaysReachable)
{
    // (308, 108) is well inside the card, so only the predicate can let this click through.
    this->window->click (this->panel, this->handle.getCentre().toFloat());
    EXPECT_EQ (this->background.presses, 1);
}

TYPED_TEST (FloatingPanelTest, WithoutPredicateTheWholeCardIsHit)
{
    // An empty predicate has to mean that there are no holes, not a failed call.
    this->panel.passThrough = nullptr;
    this->window->click (this->panel, this->handle.getCentre().toFloat());
    EXPECT_EQ (this->background.presses, 0);
}

TYPED_TEST (FloatingPanelTest, BackdropIsATranslucentCardWithAShadowBelow)
{
    const auto image = uitest::snapshot (this->panel);
    // Centre of the card: the translucent fill over the shadow, still see-through.
    const auto centre = image.getPixelAt (336, 106);
    // The same as at least 0xbf, or 191 of 255.
    EXPECT_GT (centre.getAlpha(), 0xbf - 1);
    EXPECT_LT (centre.getAlpha(), 0xff);
    // Outside the shadow's reach the image is empty; below the card the shadow shows.
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    // Compares 4 px below the card (y = 181) with 4 px above it (y = 32); a shadow shifted
    // downwards is denser below.
    EXPECT_GT (image.getPixelAt (336, 213 - 36 + 4).getAlpha(), image.getPixelAt (336, 36 - 4).getAlpha());
}

TEST (PanelBackdrop, ReRendersOnlyWhenTheSizeChanges)
{
    PanelBackdrop backdrop;
    auto* first = backdrop.imageFor (448, 142, 1.0f).getPixelData();
    // An equal pixel pointer shows that the stored image was handed back.
    EXPECT_EQ (backdrop.imageFor (448, 142, 1.0f).getPixelData(), first);
    EXPECT_NE (backdrop.imageFor (449, 142, 1.0f).getPixelData(), first);
    // A panel that has no size yet must still get a usable image.
    EXPECT_EQ (backdrop.imageFor (0, 0, 1.0f).getWidth(), 1);
}
