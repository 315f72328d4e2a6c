#pragma once

#include "ReductionRecorder.h"

#include <juce_graphics/juce_graphics.h>

namespace brimelrender
{
    // The picture's size in pixels.
    constexpr int kReportWidth = 1200;
    constexpr int kReportHeight = 900;

    // Where the parts of the picture sit, in pixels.
    struct ReportLayout
    {
        juce::Rectangle<int> title, heatMap, bandLabels, timeAxis, colourScale, curve, settings;
    };
    const ReportLayout& reportLayout();

    // Band b's row of the heat map (the lowest band at the bottom).
    juce::Rectangle<float> heatMapRow (int band, int bandCount);

    // The colour of a cut of this fraction of the colour scale's top.
    juce::Colour heatColour (double fraction);

    // The report's file for one input: the name as given for a single input,
    // otherwise the given name with the input's name added ("report-vocal.png").
    juce::File reportFileFor (const juce::File& given, const juce::File& input, bool severalInputs);

    // True for the extensions the report can be written as (.png, .csv).
    bool isReportFile (const juce::File& file);

    // Per band: frequency, average and maximum cut; then the settings, as
    // comment lines first. Returns an error text, empty on success.
    juce::String writeReductionCsv (const ReductionHistory& history, const juce::File& file);

    // The picture: a heat map of every band's cut over time with a dB colour
    // scale, the average and maximum cut per band beneath it, and the settings.
    juce::Image drawReductionReport (const ReductionHistory& history);
    // The same into "canvas", which is made anew only when it is not already
    // a picture of the report's size that nothing else holds.
    void drawReductionReport (const ReductionHistory& history, juce::Image& canvas);

    // The picture in two steps, so that the first can be drawn while the file
    // still renders: the outline (title, band labels, time axis, settings)
    // needs only what is known after the first block and the number of
    // blocks to come; the cuts (heat map, colour scale, curve) complete it.
    void drawReportOutline (const ReductionHistory& outline, size_t blockCount, juce::Image& canvas);
    void drawReportCuts (const ReductionHistory& history, juce::Image& canvas);

    // True when an outline drawn from "outline" and "blockCount" is the one
    // "history" would have.
    bool outlineFits (const ReductionHistory& outline, size_t blockCount, const ReductionHistory& history);
}
