/*
 * Computes the editor's pixel rectangles from its current width, with no state kept between calls.
 * Positions are written in design units, multiplied by the scale from uiScale and mostly rounded
 * one by one, while a few small margins are fixed pixels. Leftover pixels go to one chosen piece
 * or stay empty at the right, so neighbours do not overlap. layoutKnobArea also takes the panel's
 * reveal and measured text widths, and so has to be called again when either changes.
 */
#include "EditorLayout.h"

namespace editorlayout
{
    float uiScale (int editorWidth) noexcept
    {
        return (float) editorWidth / (float) kDesignWidth;
    }

    int rnd (float x) noexcept
    {
        return juce::roundToInt (x);
    }

    namespace
    {
        // The preset bar and the square buttons left of it hang from this edge.
        int presetBarLeft (int width, float s) noexcept
        {
            // The bar is 222 units wide, which leaves 10 units free at the right edge of the
            // window.
            return width - rnd (232.0f * s);
        }
    }

    TopBar layoutTopBar (int width)
    {
        const auto s = uiScale (width);
        const int y = rnd (4.0f * s);
        const int h = rnd (18.0f * s);
        const int left = presetBarLeft (width, s);
        const int total = rnd (222.0f * s);

        // Pieces are taken from the right, each clamped to what is left.
        const int wB = juce::jmin (total, rnd (20.0f * s));
        // r1 to r4 are the widths still free after each piece. At scale 1 they run 202, 182, 174,
        // 158; the previous button then takes 16 at the far left and the name gets the remaining
        // 142, along with any rounding difference.
        const int r1 = total - wB;
        const int wA = juce::jmin (r1, rnd (20.0f * s));
        const int r2 = r1 - wA;
        const int gap = juce::jmin (r2, rnd (8.0f * s));
        const int r3 = r2 - gap;
        const int wNext = juce::jmin (r3, rnd (16.0f * s));
        const int r4 = r3 - wNext;
        const int wPrev = juce::jmin (r4, rnd (16.0f * s));
        const int wName = r4 - wPrev;

        TopBar bar;
        bar.slotB = { left + total - wB, y, wB, h };
        bar.slotA = { left + r1 - wA, y, wA, h };
        bar.nextPreset = { left + r3 - wNext, y, wNext, h };
        bar.prevPreset = { left, y, wPrev, h };
        bar.presetName = { left + wPrev, y, wName, h };

        auto square = [&] (float unitsLeftOfBar) {
            // Both sides use the bar height, so the buttons stay square. Their offsets are 22
            // units apart, leaving about 4 between them.
            return juce::Rectangle<int> (left - rnd (unitsLeftOfBar * s), y, h, h);
        };
        bar.help = square (24.0f);
        bar.curveToggle = square (46.0f);
        bar.redo = square (68.0f);
        bar.undo = square (90.0f);
        return bar;
    }

    juce::Rectangle<int> brandTabBounds (int width)
    {
        const auto s = uiScale (width);
        return { rnd (370.0f * s), 0, rnd (220.0f * s), rnd (33.0f * s) };
    }

    juce::Rectangle<int> cornerResizerBounds (int width, int height)
    {
        // The cast cuts the fraction off instead of rounding; the square still ends exactly in the
        // bottom right corner.
        const int e = (int) (26.0f * uiScale (width));
        return { width - e, height - e, e, e };
    }

    int stripButtonHeight (float scale) noexcept
    {
        // The 4 pixels are a fixed 2 above and 2 below at every scale, hence the limit at zero for
        // very small windows.
        return juce::jmax (0, rnd (30.0f * scale) - 4);
    }

    std::array<juce::Rectangle<int>, 4> layoutBottomStrip (int width)
    {
        const auto s = uiScale (width);
        const int y = rnd (510.0f * s) + 2;
        const int h = stripButtonHeight (s);
        const int quarter = width / 4;

        std::array<juce::Rectangle<int>, 4> buttons;
        int start = 0;
        for (auto& button : buttons)
        {
            // Integer division leaves up to 3 pixels unused at the right: a width of 1003 gives
            // four pieces of 250.
            const int piece = juce::jmin (width - start, quarter);
            button = { start + 2, y, juce::jmax (0, piece - 4), h };
            start += piece;
        }
        return buttons;
    }

    const juce::StringArray& cellCaptionTexts()
    {
        static const juce::StringArray texts { "STEREO LINK: ", "MID/SIDE: ", "OUTPUT: ", "DEPTH: " };
        return texts;
    }

    const juce::StringArray& cellValueTexts()
    {
        static const juce::StringArray texts { "200 %", "STEREO", "-24.0 dB" };
        return texts;
    }

    float cellCaptionFraction (int cellWidth, int rowHeight, CellTextWidths widths) noexcept
    {
        // The caption and the value (with room for the mini knob) are centred as a
        // block; the caption ends where the split falls.
        const float valueBlock = (float) rowHeight * 0.4f * 1.47f + widths.valueWidth;
        // With a cell of 180 by 22, a caption of 60 and a value of 40, the value block is 12.9 +
        // 40 = 52.9, the slack 33.5 and the split 93.5 / 180, about 0.52. Texts too wide for the
        // cell get no slack, and the final limits keep some room on both sides.
        const float slack = juce::jmax (0.0f, ((float) cellWidth - widths.captionWidth - valueBlock) * 0.5f);
        const float x = (slack + widths.captionWidth) / (float) juce::jmax (cellWidth, 1);
        return juce::jlimit (0.15f, 0.85f, x);
    }

    KnobArea layoutKnobArea (int width, float reveal, CellTextWidths widths)
    {
        const auto s = uiScale (width);
        KnobArea area;

        // The box and the Advanced panel stay centred together as the panel opens.
        const float p = 280.0f - 204.0f * reveal * 0.5f;
        // Still in design units. The box spans 400 units and the open panel extends that to 604,
        // so p moves from 280 to 178 and the middle stays at 480 in both end positions.
        area.groupOrigin = p;
        area.panelInset = 24.0f * s;

        // Reaches 24 units beyond the 400 unit box on each side, the same margin as panelInset.
        area.knobPanel = { rnd ((p - 24.0f) * s), rnd (370.0f * s), rnd (448.0f * s), rnd (142.0f * s) };

        const int rowMarginX = rnd (10.0f * s);
        const int rowMarginY = rnd (5.0f * s);
        juce::Rectangle<int> row (rnd (p * s) + rowMarginX,
                                  rnd (394.0f * s) + rowMarginY,
                                  juce::jmax (0, rnd (400.0f * s) - 2 * rowMarginX),
                                  juce::jmax (0, rnd (94.0f * s) - 2 * rowMarginY));
        // Up to 2 pixels stay empty after the third column: a row of 380 gives columns of 126.
        const int columnWidth = row.getWidth() / 3;
        area.captionPx = (float) (rnd (30.0f * s) - 4) * 0.4f;

        const int m = rnd (4.0f * s);
        // Capped at the row height so that the knob below it cannot get a negative height.
        const int captionHeight = juce::jmin (juce::jmax (0, row.getHeight()), rnd (16.0f * s));
        for (size_t i = 0; i < 3; ++i)
        {
            const auto column = row.removeFromLeft (juce::jmin (columnWidth, row.getWidth()));
            const int innerX = column.getX() + m;
            const int innerWidth = juce::jmax (0, column.getWidth() - 2 * m);
            area.captions[i] = { innerX, column.getY(), innerWidth, captionHeight };
            area.knobs[i] = { innerX, column.getY() + captionHeight, innerWidth, column.getHeight() - captionHeight };
        }

        const int toggleY = rnd (468.0f * s);
        const int toggleSize = rnd (16.0f * s);
        area.boxToggle = { rnd ((p + 4.0f) * s), toggleY, toggleSize, toggleSize };
        area.advancedToggle = { rnd ((p + 380.0f) * s), toggleY, toggleSize, toggleSize };
        area.advancedPanel = { rnd ((p + 384.0f) * s), rnd (370.0f * s), rnd (244.0f * s), rnd (142.0f * s) };

        area.cellFontPx = 10.5f * s;
        area.cellValueWidth = widths.valueWidth;
        const int m3 = rnd (3.0f * s);
        // At scale 1 this is (94 - 6) / 4 = 22. The four cells stack by this whole number, so they
        // touch without gaps.
        const int rowHeight = (rnd (94.0f * s) - 2 * m3) / 4;
        // Takes off an 8 unit margin on each side; cellX below adds the left one.
        const int cellWidth = rnd (196.0f * s) - rnd (16.0f * s);
        area.cellCaptionFraction = cellCaptionFraction (cellWidth, rowHeight, widths);

        const int cellX = rnd ((p + 408.0f) * s) + rnd (8.0f * s);
        const int y0 = rnd (394.0f * s) + m3;
        area.outputCell = { cellX, y0, cellWidth, rowHeight };
        area.depthCell = { cellX, y0 + rowHeight, cellWidth, rowHeight };
        area.linkCell = { cellX, y0 + 2 * rowHeight, cellWidth, rowHeight };
        area.msCell = { cellX, y0 + 3 * rowHeight, cellWidth, rowHeight };
        return area;
    }
}
