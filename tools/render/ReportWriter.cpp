/*
 * Renders a gain reduction history as a fixed-size picture or as a CSV table. The picture is made
 * in two passes over one canvas: drawReportOutline() paints the background and what is known
 * before all blocks are in (title, band labels, time axis, settings), and drawReportCuts() adds
 * what depends on the cuts (heat map, colour scale, summary curve). outlineFits() tells whether an
 * outline painted earlier still matches the full history, so that the second pass alone is enough.
 * Cuts are held as positive dB and get their minus sign only in the picture's labels.
 */
#include "ReportWriter.h"

#include "ReportFonts.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brimelrender
{
namespace
{
    // Where everything sits on the picture (pixels).
    const juce::Colour kBackground { 0xff16181d };
    const juce::Colour kInk { 0xffe8e8ec };
    const juce::Colour kDimInk { 0xff9aa0ab };
    const juce::Colour kGrid { 0xff30343c };
    const juce::Colour kAverageColour { 0xff5ec8f0 };
    const juce::Colour kMaximumColour { 0xfff0a050 };

    // Rectangles are x, y, width, height. The labels are placed relative to these areas, in the
    // margins around them, so moving or resizing an area also means checking the space its
    // neighbours leave.
    const juce::Rectangle<int> kHeatMap { 90, 50, 990, 400 };
    const juce::Rectangle<int> kColourScale { 1100, 50, 20, 400 };
    const juce::Rectangle<int> kCurve { 90, 530, 990, 200 };
    const juce::Rectangle<int> kSettings { 20, 790, 1160, 100 };

    // "630", "2.5k", "16k": short enough for the curve's axis.
    juce::String frequencyText (double hz)
    {
        // From 9950 Hz on, one decimal would round to "10.0k", so the decimal is dropped there:
        // 9940 gives "9.9k" and 9950 gives "10k".
        if (hz >= 1000.0)
            return juce::String::formatted (hz >= 9950.0 ? "%.0fk" : "%.1fk", hz / 1000.0);
        return juce::String (juce::roundToInt (hz));
    }

    juce::String frequencyWithUnit (double hz)
    {
        if (hz >= 1000.0)
            return juce::String::formatted (hz >= 9950.0 ? "%.0f kHz" : "%.1f kHz", hz / 1000.0);
        return juce::String (juce::roundToInt (hz)) + " Hz";
    }

    // Top of the colour scale: the largest cut rounded up to 3 dB, at least 3 dB.
    double scaleTopDb (const ReductionHistory& history)
    {
        double peak = 0.0;
        for (int b = 0; b < history.bandCount(); ++b)
            peak = juce::jmax (peak, history.maximumDb (b));
        // The small subtraction keeps rounding noise from adding a step: a peak a hair above 6 dB
        // still gives 6, while 7.2 dB gives 3 * ceil (2.4) = 9. The result is never below 3, so
        // the callers can divide by it even when nothing was cut.
        return juce::jmax (3.0, 3.0 * std::ceil (peak / 3.0 - 1.0e-9));
    }

    // Label every band when there is room, else every second or third.
    int labelStep (int bandCount, float spacePerBand, float spaceNeeded)
    {
        // Forty bands on the 400 pixel heat map have 10 pixels each; labels needing 12 give a step
        // of 2. The step can grow up to the band count, where only the first band is labelled, and
        // it stays at 1 for no bands, so the callers' loops always advance.
        int step = 1;
        while (spacePerBand * (float) step < spaceNeeded && step < bandCount)
            ++step;
        return step;
    }

    // The whole picture in the background colour, one row painted and copied.
    void fillBackground (juce::Image& image)
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int x = 0; x < pixels.width; ++x)
            pixels.setPixelColour (x, 0, kBackground);
        // Copies only the bytes of the pixels, which can be fewer than the distance between two
        // lines in memory.
        for (int y = 1; y < pixels.height; ++y)
            std::memcpy (pixels.getLinePointer (y), pixels.getLinePointer (0), (size_t) (pixels.width * pixels.pixelStride));
    }

    // The largest cut of every band over the blocks each pixel column covers.
    std::vector<std::vector<float>> cutsPerColumn (const ReductionHistory& history)
    {
        const int bands = history.bandCount();
        const auto blocks = history.blocks.size();
        const int width = kHeatMap.getWidth();
        // Each column has at least one entry, even without bands, and starts at 0 dB, which is
        // also the result for a history without blocks.
        std::vector<std::vector<float>> columns ((size_t) width, std::vector<float> ((size_t) juce::jmax (1, bands), 0.0f));
        if (blocks == 0)
            return columns;
        for (int x = 0; x < width; ++x)
        {
            auto& cuts = columns[(size_t) x];
            // Column x covers the blocks from x * blocks / width up to the next column's start.
            // With 1980 blocks on 990 columns, column 5 takes blocks 10 and 11. With 495 blocks
            // the range can be empty, so "last" is forced to first + 1 and neighbouring columns
            // repeat a block.
            const auto first = (size_t) ((double) x * (double) blocks / width);
            const auto last = juce::jmax (first + 1, (size_t) ((double) (x + 1) * (double) blocks / width));
            for (auto block = first; block < juce::jmin (last, blocks); ++block)
                for (int b = 0; b < bands; ++b)
                    cuts[(size_t) b] = juce::jmax (cuts[(size_t) b], history.cutDb (block, b));
        }
        return columns;
    }

    // Written straight into the pixels: one colour per pixel column and band.
    // Every pixel row of a band is the same, so each band's row is worked out
    // once and copied.
    void drawHeatMap (juce::Image& image, const ReductionHistory& history, double topDb)
    {
        const int bands = history.bandCount();
        const int width = kHeatMap.getWidth(), height = kHeatMap.getHeight();
        // Maps only the heat map's area, so x and y below count from its top left corner, not the
        // picture's.
        juce::Image::BitmapData pixels (image, kHeatMap.getX(), kHeatMap.getY(), width, height, juce::Image::BitmapData::writeOnly);
        constexpr int paletteSteps = 256;
        juce::Colour palette[paletteSteps];
        // The gradient is evaluated 256 times here instead of once for every pixel.
        for (int i = 0; i < paletteSteps; ++i)
            palette[i] = heatColour (i / (double) (paletteSteps - 1));

        const auto columns = cutsPerColumn (history);
        const auto rowBytes = (size_t) (width * pixels.pixelStride);
        // No band has this number, so the first row is always worked out and there is a row above
        // to copy from afterwards.
        int previousBand = -1;
        for (int y = 0; y < height; ++y)
        {
            // The lowest band at the bottom.
            const int band = bands > 0 ? juce::jlimit (0, bands - 1, (height - 1 - y) * bands / height) : 0;
            if (band == previousBand)
            {
                std::memcpy (pixels.getLinePointer (y), pixels.getLinePointer (y - 1), rowBytes);
                continue;
            }
            previousBand = band;
            for (int x = 0; x < width; ++x)
            {
                // A cut of 3 dB on a 9 dB scale gives 1/3 and so palette entry 85. Without bands
                // the whole map gets the colour for no cut.
                const double fraction = bands > 0 ? juce::jlimit (0.0, 1.0, columns[(size_t) x][(size_t) band] / topDb) : 0.0;
                pixels.setPixelColour (x, y, palette[juce::roundToInt (fraction * (paletteSteps - 1))]);
            }
        }
    }

    void drawBandLabels (juce::Graphics& g, const ReductionHistory& history)
    {
        const int bands = history.bandCount();
        g.setFont (reportFont (11.0f));
        g.setColour (kDimInk);
        const int step = labelStep (bands, (float) kHeatMap.getHeight() / (float) juce::jmax (1, bands), 12.0f);
        for (int b = 0; b < bands; b += step)
        {
            // The 14 pixel text box is centred on the band's row and ends 6 pixels left of the
            // heat map.
            const auto row = heatMapRow (b, bands);
            g.drawText (frequencyWithUnit (history.bandHz[(size_t) b]),
                        juce::Rectangle<float> (10.0f, row.getCentreY() - 7.0f, (float) kHeatMap.getX() - 16.0f, 14.0f),
                        juce::Justification::centredRight);
        }
        g.setColour (kInk);
        g.setFont (reportFont (12.0f));
        g.drawText ("band", juce::Rectangle<int> (10, 34, 70, 14), juce::Justification::centredRight);
    }

    juce::String cutText (double db)
    {
        // Takes a positive cut and writes it as a negative gain: 3 gives "-3 dB", 1.5 gives "-1.5
        // dB". Zero is handled apart so that it does not become "-0 dB".
        return db <= 0.0 ? juce::String ("0 dB") : juce::String::formatted (db == std::round (db) ? "-%.0f dB" : "-%.1f dB", db);
    }

    double niceTimeStep (double seconds)
    {
        // The first step that divides the time into at most ten parts wins: for 35 s, 2 s would
        // give 17.5 parts, so 5 s is taken with 7. Anything above 6000 s falls through to 1200 s.
        for (double step : { 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0 })
            if (seconds / step <= 10.0)
                return step;
        return 1200.0;
    }

    void drawTimeAxis (juce::Graphics& g, double seconds)
    {
        g.setFont (reportFont (11.0f));
        g.setColour (kDimInk);
        // A file of no length gets the axis title but no ticks, since their positions are divided
        // by the length.
        if (seconds > 0.0)
        {
            const double step = niceTimeStep (seconds);
            // The steps are summed up, so t can end just above the length: three times 0.1 gives
            // slightly more than 0.3. The tolerance keeps that last tick.
            for (double t = 0.0; t <= seconds + 1.0e-9; t += step)
            {
                const float x = (float) kHeatMap.getX() + (float) (t / seconds) * (float) kHeatMap.getWidth();
                g.drawVerticalLine ((int) x, (float) kHeatMap.getBottom(), (float) kHeatMap.getBottom() + 5.0f);
                g.drawText (juce::String::formatted (step < 1.0 ? "%.1f" : "%.0f", t), juce::Rectangle<float> (x - 30.0f, (float) kHeatMap.getBottom() + 6.0f, 60.0f, 14.0f),
                            juce::Justification::centred);
            }
        }
        g.setColour (kInk);
        g.setFont (reportFont (12.0f));
        g.drawText ("time (s)", juce::Rectangle<int> (kHeatMap.getX(), kHeatMap.getBottom() + 22, kHeatMap.getWidth(), 14),
                    juce::Justification::centred);
    }

    void drawColourScale (juce::Graphics& g, double topDb)
    {
        const auto area = kColourScale;
        for (int y = 0; y < area.getHeight(); ++y)
        {
            // Dividing by the height less one makes the top row exactly 1 and the bottom row
            // exactly 0, so both end colours appear.
            g.setColour (heatColour (1.0 - (double) y / (area.getHeight() - 1)));
            g.fillRect (area.getX(), area.getY() + y, area.getWidth(), 1);
        }
        g.setColour (kDimInk);
        // One pixel larger on each side, so the frame surrounds the colours without covering the
        // end rows.
        g.drawRect (area.expanded (1));
        g.setFont (reportFont (11.0f));
        // scaleTopDb() returns multiples of 3, so a third of it is a whole number of dB: a top of
        // 9 is labelled 0, -3, -6 and -9.
        const double step = topDb / 3.0;
        for (int i = 0; i <= 3; ++i)
        {
            const double db = step * i;
            const float y = (float) area.getBottom() - (float) (db / topDb) * (float) area.getHeight();
            g.drawText (cutText (db),
                        juce::Rectangle<float> ((float) area.getRight() + 4.0f, y - 7.0f, 60.0f, 14.0f), juce::Justification::centredLeft);
        }
        g.setColour (kInk);
        g.setFont (reportFont (12.0f));
        g.drawText ("cut", juce::Rectangle<int> (area.getX() - 10, area.getY() - 16, 60, 14), juce::Justification::centredLeft);
    }

    void drawSummaryCurve (juce::Graphics& g, const ReductionHistory& history, double topDb)
    {
        const auto area = kCurve.toFloat();
        g.setColour (kGrid);
        g.drawRect (kCurve);
        g.setFont (reportFont (11.0f));
        for (int i = 0; i <= 3; ++i)
        {
            const double db = topDb / 3.0 * i;
            // Zero is at the top edge and larger cuts hang down, unlike the colour scale, where
            // the largest cut is at the top.
            const float y = area.getY() + (float) (db / topDb) * area.getHeight();
            g.setColour (kGrid);
            g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
            g.setColour (kDimInk);
            g.drawText (cutText (db),
                        juce::Rectangle<float> (10.0f, y - 7.0f, area.getX() - 16.0f, 14.0f), juce::Justification::centredRight);
        }

        const int bands = history.bandCount();
        // Without bands only the frame, grid and dB labels are drawn; the positions below divide
        // by the band count.
        if (bands == 0)
            return;
        // Points sit in the middle of their band's share of the width: with 40 bands each has
        // 24.75 pixels, and band 0 lies 12.375 pixels from the left edge.
        const auto xOf = [&] (int band) { return area.getX() + ((float) band + 0.5f) * area.getWidth() / (float) bands; };
        const auto yOf = [&] (double db) { return area.getY() + (float) juce::jlimit (0.0, 1.0, db / topDb) * area.getHeight(); };

        const int step = labelStep (bands, area.getWidth() / (float) bands, 44.0f);
        // These labels use the small font and the dim colour that the grid loop above left set.
        for (int b = 0; b < bands; b += step)
            g.drawText (frequencyText (history.bandHz[(size_t) b]), juce::Rectangle<float> (xOf (b) - 24.0f, area.getBottom() + 4.0f, 48.0f, 14.0f),
                        juce::Justification::centred);
        g.setColour (kInk);
        g.setFont (reportFont (12.0f));
        g.drawText ("band frequency (Hz)", juce::Rectangle<int> (kCurve.getX(), kCurve.getBottom() + 22, kCurve.getWidth(), 14),
                    juce::Justification::centred);

        // The maximum goes first, so where the two curves meet the average stays visible on top.
        for (const auto& [colour, maximum] : { std::pair { kMaximumColour, true }, std::pair { kAverageColour, false } })
        {
            juce::Path curve;
            for (int b = 0; b < bands; ++b)
            {
                const auto point = juce::Point<float> (xOf (b), yOf (maximum ? history.maximumDb (b) : history.averageDb (b)));
                if (b == 0)
                    curve.startNewSubPath (point);
                else
                    curve.lineTo (point);
            }
            g.setColour (colour);
            g.strokePath (curve, juce::PathStrokeType (2.0f));
        }

        g.setFont (reportFont (12.0f));
        g.setColour (kMaximumColour);
        g.drawText ("maximum cut", juce::Rectangle<int> (kCurve.getRight() - 240, kCurve.getY() - 18, 110, 14), juce::Justification::centredRight);
        g.setColour (kAverageColour);
        g.drawText ("average cut", juce::Rectangle<int> (kCurve.getRight() - 120, kCurve.getY() - 18, 110, 14), juce::Justification::centredRight);
    }

    void drawSettings (juce::Graphics& g, const ReductionHistory& history)
    {
        g.setColour (kInk);
        g.setFont (reportFont (12.0f));
        g.drawText ("Settings", kSettings.withHeight (14), juce::Justification::centredLeft);
        g.setFont (reportFont (11.0f));
        g.setColour (kDimInk);
        constexpr int columns = 4, rowHeight = 12;
        // Rounds up to whole rows, and the settings then run down each column before the next. Ten
        // settings make 3 rows, and the one at index 7 lands in column 2, row 1. Below the heading
        // there is room for seven rows, so 28 settings fit into kSettings.
        const int rows = (int) (history.settings.size() + columns - 1) / columns;
        const int columnWidth = kSettings.getWidth() / columns;
        for (size_t i = 0; i < history.settings.size(); ++i)
        {
            const int column = (int) i / juce::jmax (1, rows), row = (int) i % juce::jmax (1, rows);
            const auto& setting = history.settings[i];
            g.drawText (setting.name + ": " + setting.value,
                        juce::Rectangle<int> (kSettings.getX() + column * columnWidth, kSettings.getY() + 16 + row * rowHeight, columnWidth - 8, rowHeight),
                        juce::Justification::centredLeft);
        }
    }

    void drawTitle (juce::Graphics& g, const ReductionHistory& history, double seconds)
    {
        g.setColour (kInk);
        g.setFont (reportFont (15.0f));
        g.drawText ("Gain reduction: " + history.input.getFileName(), juce::Rectangle<int> (20, 8, 760, 20), juce::Justification::centredLeft);
        g.setFont (reportFont (12.0f));
        g.setColour (kDimInk);
        g.drawText (juce::String (seconds, 2) + " s at " + juce::String (juce::roundToInt (history.sampleRate)) + " Hz, "
                        + juce::String (history.bandCount()) + " bands",
                    juce::Rectangle<int> (780, 8, 400, 20), juce::Justification::centredRight);
    }
} // namespace

// Gives code outside this file the same rectangles the drawing uses, together with the margins
// that hold the title, band labels and time axis. The layout is built on the first call, and the
// reference stays valid until the program ends.
const ReportLayout& reportLayout()
{
    static const ReportLayout layout {
        { 0, 0, kReportWidth, 36 },
        kHeatMap,
        { 0, kHeatMap.getY(), kHeatMap.getX(), kHeatMap.getHeight() },
        { kHeatMap.getX(), kHeatMap.getBottom(), kHeatMap.getWidth(), 40 },
        kColourScale,
        kCurve,
        kSettings,
    };
    return layout;
}

juce::Colour heatColour (double fraction)
{
    static const juce::ColourGradient gradient = []
    {
        juce::ColourGradient g (juce::Colour (0xff0c0d1a), 0.0f, 0.0f, juce::Colour (0xfffcfdbf), 1.0f, 0.0f, false);
        g.addColour (0.25, juce::Colour (0xff3b0f70));
        g.addColour (0.5, juce::Colour (0xffb6367a));
        g.addColour (0.75, juce::Colour (0xfffb8861));
        return g;
    }();
    // Input outside 0 to 1 gets the nearest end colour. In between, the colour is interpolated
    // between neighbouring stops, from dark for no cut to light for the top of the scale.
    return gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, fraction));
}

juce::Rectangle<float> heatMapRow (int band, int bandCount)
{
    // Rows are counted from the bottom: with 40 bands each is 10 pixels high, so band 0 starts at
    // y = 440 and ends at the map's bottom edge, 450. A band count of zero is treated as one to
    // avoid dividing by zero.
    const float rowHeight = (float) kHeatMap.getHeight() / (float) juce::jmax (1, bandCount);
    return { (float) kHeatMap.getX(), (float) kHeatMap.getBottom() - (float) (band + 1) * rowHeight,
             (float) kHeatMap.getWidth(), rowHeight };
}


juce::File reportFileFor (const juce::File& given, const juce::File& input, bool severalInputs)
{
    if (! severalInputs)
        return given;
    // With several inputs each report carries its input's name: "out.png" given for "kick.wav"
    // becomes "out-kick.png" in the folder of "out.png".
    return given.getSiblingFile (given.getFileNameWithoutExtension() + "-" + input.getFileNameWithoutExtension()
                                 + given.getFileExtension());
}

bool isReportFile (const juce::File& file)
{
    return file.hasFileExtension (".png") || file.hasFileExtension (".csv");
}

juce::String writeReductionCsv (const ReductionHistory& history, const juce::File& file)
{
    juce::String text;
    text << "# gain reduction of " << history.input.getFileName() << ", " << juce::String (juce::roundToInt (history.sampleRate))
         << " Hz, " << (int) history.blocks.size() << " blocks of " << juce::String (history.secondsPerBlock * 1000.0, 3) << " ms\n";
    for (const auto& setting : history.settings)
        text << "# " << setting.name << ": " << setting.value << "\n";
    text << "band,frequency_hz,average_cut_db,maximum_cut_db\n";
    // Bands are numbered from 1 here, though they are indexed from 0 in the history, and cuts are
    // written as positive dB, without the minus sign of the picture.
    for (int b = 0; b < history.bandCount(); ++b)
        text << (b + 1) << "," << juce::String (history.bandHz[(size_t) b], 1) << ","
             << juce::String (history.averageDb (b), 3) << "," << juce::String (history.maximumDb (b), 3) << "\n";
    if (! file.replaceWithText (text, false, false, "\n"))
        return "cannot write the report '" + file.getFullPathName() + "'";
    return {};
}

juce::Image drawReductionReport (const ReductionHistory& history)
{
    // Left invalid on purpose: drawReportOutline() makes the real canvas when it gets one it
    // cannot use.
    juce::Image canvas;
    drawReductionReport (history, canvas);
    return canvas;
}

void drawReductionReport (const ReductionHistory& history, juce::Image& canvas)
{
    drawReportOutline (history, history.blocks.size(), canvas);
    drawReportCuts (history, canvas);
}

void drawReportOutline (const ReductionHistory& outline, size_t blockCount, juce::Image& canvas)
{
    // Not cleared: every pixel is painted.
    if (! canvas.isValid() || canvas.getWidth() != kReportWidth || canvas.getHeight() != kReportHeight
        || canvas.getFormat() != juce::Image::RGB || canvas.getReferenceCount() > 1)
        canvas = juce::Image (juce::Image::RGB, kReportWidth, kReportHeight, false, juce::SoftwareImageType());
    fillBackground (canvas);
    juce::Graphics g (canvas);
    // The length comes from the given block count, because an outline drawn ahead has no blocks of
    // its own.
    const double seconds = (double) blockCount * outline.secondsPerBlock;
    drawTitle (g, outline, seconds);
    drawBandLabels (g, outline);
    drawTimeAxis (g, seconds);
    drawSettings (g, outline);
}

// Needs a valid canvas that already carries the outline, and is meant to run once on it: only the
// heat map and colour bar replace what is below them, while text and curves are drawn over it. It
// has to wait for the complete history, since the largest cut sets the scale for all three parts.
void drawReportCuts (const ReductionHistory& history, juce::Image& canvas)
{
    juce::Graphics g (canvas);
    const double topDb = scaleTopDb (history);
    drawHeatMap (canvas, history, topDb);
    drawColourScale (g, topDb);
    drawSummaryCurve (g, history, topDb);
}

bool outlineFits (const ReductionHistory& outline, size_t blockCount, const ReductionHistory& history)
{
    // Passing both ends of both lists makes lists of different length unequal instead of reading
    // past the shorter one.
    const auto sameSettings = std::equal (outline.settings.begin(), outline.settings.end(), history.settings.begin(), history.settings.end(),
                                          [] (const SettingText& a, const SettingText& b) { return a.name == b.name && a.value == b.value; });
    // Compares what the outline's drawing depends on, and compares numbers exactly: a mismatch
    // only costs a full redraw, while a wrong match would leave stale text in the picture.
    // Whatever is added to drawReportOutline() has to be compared here too.
    return blockCount == history.blocks.size() && outline.input == history.input && outline.sampleRate == history.sampleRate
           && outline.secondsPerBlock == history.secondsPerBlock && outline.bandHz == history.bandHz && sameSettings;
}

} // namespace brimelrender
