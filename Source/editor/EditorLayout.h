#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Where every component of the editor sits for a given window size. The editor is
// designed on 960 x 540 units; a unit is width / 960 pixels. Everything here is a
// pure function of the size (and of how far the Advanced panel is open), so the
// geometry can be checked without building a window.
namespace editorlayout
{
    constexpr int kDesignWidth = 960;

    float uiScale (int editorWidth) noexcept;

    // Nearest integer, ties to even: the framework's float-to-int conversion.
    int rnd (float x) noexcept;

    struct TopBar
    {
        juce::Rectangle<int> prevPreset, presetName, nextPreset, slotA, slotB;
        juce::Rectangle<int> help, curveToggle, redo, undo;
    };

    TopBar layoutTopBar (int width);
    juce::Rectangle<int> brandTabBounds (int width);
    juce::Rectangle<int> cornerResizerBounds (int width, int height);

    // AUTO GAIN, DELTA, INTERNAL/EXTERNAL, RMS/PEAK from the left.
    std::array<juce::Rectangle<int>, 4> layoutBottomStrip (int width);

    // Height of a strip button, the reference for caption text sizes.
    int stripButtonHeight (float scale) noexcept;

    // Widest caption and widest value text of the value cells, in the cell font.
    struct CellTextWidths
    {
        float captionWidth = 0.0f;
        float valueWidth = 0.0f;
    };

    // The texts measured for the cells' caption/value split.
    const juce::StringArray& cellCaptionTexts();
    const juce::StringArray& cellValueTexts();

    // Where a cell's caption ends, as a fraction of its width (kept within 0.15..0.85).
    float cellCaptionFraction (int cellWidth, int rowHeight, CellTextWidths widths) noexcept;

    struct KnobArea
    {
        float groupOrigin = 0.0f;         // units
        float panelInset = 0.0f;          // pixels, both backdrops
        juce::Rectangle<int> knobPanel;
        std::array<juce::Rectangle<int>, 3> captions;   // THRESHOLD, ATTACK, RELEASE
        std::array<juce::Rectangle<int>, 3> knobs;
        float captionPx = 0.0f;
        juce::Rectangle<int> boxToggle, advancedToggle, advancedPanel;
        juce::Rectangle<int> outputCell, depthCell, linkCell, msCell;
        float cellFontPx = 0.0f;
        float cellCaptionFraction = 0.0f;
        float cellValueWidth = 0.0f;
    };

    // reveal: 0 with the Advanced panel closed, 1 fully open.
    KnobArea layoutKnobArea (int width, float reveal, CellTextWidths widths);
}
