/*
 * Draws a hanging tab with a peaked curve, a line crossing it and a wordmark, all as stroked paths
 * in design coordinates. paint renders them through paintContent into an image and reuses it until
 * the size changes. The helpers only build paths or set a clip. Where the line crosses the curve,
 * a gap is left by clipping around the line before the curve is drawn, so the order within
 * paintContent matters.
 */
#include "BrandTab.h"

#include "HouseStyle.h"

namespace
{
    // All coordinates are in the 220 x 33 design space.
    constexpr float kLetterStroke = 2.1f;
    constexpr float kMarkStroke = 2.3f;
    constexpr float kThresholdStroke = 1.8f;
    constexpr float kKnockOutGap = 1.3f; // clear space left around an upper shape

    constexpr float kCapTop = 9.0f;
    constexpr float kBaseline = 24.0f;
    // Halfway between kCapTop and kBaseline; move it along with them to keep the letters' middle
    // strokes centred.
    constexpr float kCapMid = 16.5f;

    // The tab's hanging outline.
    juce::Path tabOutline()
    {
        // Left open at the top: both ends lie on y 0, so no line is drawn along the edge the tab
        // hangs from.
        juce::Path tab;
        tab.startNewSubPath (1.0f, 0.0f);
        tab.cubicTo (9.0f, 0.0f, 8.0f, 31.5f, 20.0f, 31.5f);
        tab.lineTo (200.0f, 31.5f);
        tab.cubicTo (212.0f, 31.5f, 211.0f, 0.0f, 219.0f, 0.0f);
        return tab;
    }

    // A spectrum line with one sharp resonance, the thing the product tames.
    juce::Path resonanceMark()
    {
        juce::Path mark;
        mark.startNewSubPath (16.0f, 25.0f);
        mark.cubicTo (24.0f, 25.0f, 28.0f, 24.0f, 30.5f, 15.0f);
        // The control points at y 8 pull the curve up without being reached: its top is at y 9.75,
        // x 33.
        mark.cubicTo (32.0f, 8.0f, 34.0f, 8.0f, 35.5f, 15.0f);
        mark.cubicTo (38.0f, 24.0f, 42.0f, 25.0f, 50.0f, 25.0f);
        return mark;
    }

    // The threshold that cuts across the resonance.
    juce::Path thresholdMark()
    {
        juce::Path line;
        line.startNewSubPath (17.0f, 14.5f);
        line.lineTo (49.0f, 14.5f);
        return line;
    }

    // Monoline capitals, each starting at x0.
    void addB (juce::Path& p, float x0)
    {
        p.startNewSubPath (x0, kBaseline);
        p.lineTo (x0, kCapTop);
        p.lineTo (x0 + 5.5f, kCapTop);
        p.cubicTo (x0 + 9.6f, kCapTop, x0 + 9.6f, kCapMid, x0 + 5.5f, kCapMid);
        p.lineTo (x0, kCapMid);
        // The upper bowl ended at the stem, so the lower one starts as a new sub-path instead of
        // retracing the middle bar.
        p.startNewSubPath (x0 + 5.5f, kCapMid);
        p.lineTo (x0 + 6.2f, kCapMid);
        p.cubicTo (x0 + 10.8f, kCapMid, x0 + 10.8f, kBaseline, x0 + 6.2f, kBaseline);
        p.lineTo (x0, kBaseline);
    }

    void addR (juce::Path& p, float x0)
    {
        p.startNewSubPath (x0, kBaseline);
        p.lineTo (x0, kCapTop);
        p.lineTo (x0 + 5.5f, kCapTop);
        p.cubicTo (x0 + 9.8f, kCapTop, x0 + 9.8f, kCapMid, x0 + 5.5f, kCapMid);
        p.lineTo (x0, kCapMid);
        p.startNewSubPath (x0 + 4.8f, kCapMid);
        p.lineTo (x0 + 9.8f, kBaseline);
    }

    void addI (juce::Path& p, float x0)
    {
        p.startNewSubPath (x0, kCapTop);
        p.lineTo (x0, kBaseline);
    }

    void addM (juce::Path& p, float x0)
    {
        p.startNewSubPath (x0, kBaseline);
        p.lineTo (x0, kCapTop);
        // The middle of the M stops at y 19, 5 units above the baseline.
        p.lineTo (x0 + 6.5f, kCapMid + 2.5f);
        p.lineTo (x0 + 13.0f, kCapTop);
        p.lineTo (x0 + 13.0f, kBaseline);
    }

    void addE (juce::Path& p, float x0)
    {
        p.startNewSubPath (x0 + 9.0f, kCapTop);
        p.lineTo (x0, kCapTop);
        p.lineTo (x0, kBaseline);
        p.lineTo (x0 + 9.0f, kBaseline);
        p.startNewSubPath (x0, kCapMid);
        p.lineTo (x0 + 7.0f, kCapMid);
    }

    void addL (juce::Path& p, float x0)
    {
        p.startNewSubPath (x0, kCapTop);
        p.lineTo (x0, kBaseline);
        p.lineTo (x0 + 9.0f, kBaseline);
    }

    juce::Path wordmark()
    {
        juce::Path word;
        float x = 64.0f;
        constexpr float gap = 12.0f;
        addB (word, x);  x += 9.6f + gap;
        addR (word, x);  x += 9.8f + gap;
        addI (word, x);  x += gap;
        addM (word, x);  x += 13.0f + gap;
        addE (word, x);  x += 9.0f + gap;
        addL (word, x);
        return word;
    }

    // Everything drawn after this leaves a gap of kKnockOutGap around the stroke
    // of the upper path: the clip is a huge rectangle with the stroke's outline
    // cut out of it under the even-odd rule.
    void clipAroundStroke (juce::Graphics& g, const juce::Path& upper, float upperStroke)
    {
        juce::Path outline;
        // The gap is added on both sides: a stroke of 1.8 is widened to 4.4, which leaves 1.3
        // clear above and below it.
        juce::PathStrokeType (upperStroke + 2.0f * kKnockOutGap, juce::PathStrokeType::curved,
                              juce::PathStrokeType::rounded)
            .createStrokedPath (outline, upper);

        juce::Path clip;
        clip.addRectangle (-1.0e5f, -1.0e5f, 2.0e5f, 2.0e5f);
        clip.addPath (outline);
        // Points inside the outline are covered twice, by rectangle and outline, and so drop out;
        // points elsewhere are covered once and stay. The clip lasts until the graphics state is
        // restored, so callers must save the state first.
        clip.setUsingNonZeroWinding (false);
        g.reduceClipRegion (clip);
    }

    juce::PathStrokeType roundStroke (float thickness)
    {
        return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }
}

BrandTab::BrandTab()
{
    // Neither the tab nor its children take clicks; they go to whatever lies below.
    setInterceptsMouseClicks (false, false);
}

void BrandTab::paint (juce::Graphics& g)
{
    // An image needs at least one pixel each way, so an empty component still gets a 1 x 1 image.
    const int w = juce::jmax (1, getWidth());
    const int h = juce::jmax (1, getHeight());
    // Size is the only thing that renews the image. Anything else that should alter the drawing
    // would have to clear artwork first.
    if (artwork.isNull() || artwork.getWidth() != w || artwork.getHeight() != h)
    {
        artwork = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics imageGraphics (artwork);
        paintContent (imageGraphics);
    }
    g.drawImageAt (artwork, 0, 0);
}

void BrandTab::paintContent (juce::Graphics& g) const
{
    // One factor from the width serves both axes, so shapes and stroke widths keep their
    // proportions. The height has no influence and must be set to match.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / kDesignWidth));

    g.setColour (kGrey.withAlpha (0.55f));
    g.strokePath (tabOutline(), roundStroke (1.0f));

    const auto threshold = thresholdMark();
    {
        // Confines the gap to the curve; the threshold and the wordmark are drawn after the clip
        // is restored.
        juce::Graphics::ScopedSaveState saved (g);
        clipAroundStroke (g, threshold, kThresholdStroke);

        // The part of the resonance above the threshold is what gets cut: drawn faded.
        const auto mark = resonanceMark();
        // Set before the inner state is saved, so the gradient remains in force for both halves of
        // the curve.
        g.setGradientFill (juce::ColourGradient (kBlueDeep, 16.0f, 25.0f, kBlueHi, 33.0f, 8.0f, false));
        {
            // The lower half needs its own saved state: clips only ever shrink, and the upper
            // rectangle intersected with this one would leave nothing to draw.
            juce::Graphics::ScopedSaveState below (g);
            g.reduceClipRegion (juce::Rectangle<int> (0, 15, 220, 33));
            g.strokePath (mark, roundStroke (kMarkStroke));
        }
        // The two rectangles meet at y 15 without overlapping, so no part of the curve is painted
        // twice. The seam lies within the gap around the threshold, which clears y 12.3 to 16.7.
        g.reduceClipRegion (juce::Rectangle<int> (0, 0, 220, 15));
        g.setOpacity (0.4f);
        g.strokePath (mark, roundStroke (kMarkStroke));
    }

    g.setColour (kAmberSoft);
    g.strokePath (threshold, roundStroke (kThresholdStroke));

    g.setColour (kGrey);
    g.strokePath (wordmark(), roundStroke (kLetterStroke));
}
