#include "SpectrumLayers.h"

#include "BiquadResponse.h"
#include "ui/HouseStyle.h"

#include <algorithm>
#include <cmath>

namespace spectrumlayers
{

using namespace displaygeometry;

namespace
{
    constexpr double kTwoPi = 2.0 * duvodad::kPi;

    double lookUpAmplitude (double gainDb) noexcept
    {
        const double index = (std::clamp (gainDb, -60.0, 8.0) + 60.0) * 4.0;
        const int k = std::clamp (static_cast<int> (index), 0, duvodad::kGainTableSize - 2);
        const double frac = std::clamp (index - k, 0.0, 1.0);
        return duvodad::gGainToA[k] + (duvodad::gGainToA[k + 1] - duvodad::gGainToA[k]) * frac;
    }

    juce::ColourGradient outputGradient (const Scale& scale)
    {
        return juce::ColourGradient (kBlue.withAlpha ((juce::uint8) 0x52), 0.0f, kTopUnits * scale.s,
                                     kBlue.withAlpha ((juce::uint8) 0x05), 0.0f, kBottomUnits * scale.s, false);
    }

    // The output fill. With a cache, the gradient is drawn once over the whole
    // graph area into an image and copied in through the fill's outline: the
    // same pixels, blended the same way, without computing the gradient again.
    // Into the editor's frame, the image's rows give the colours of a row-by-row fill.
    void fillOutput (juce::Graphics& g, const juce::Path& outputFill, CachedLayer* cache, const DirectFrame* frame,
                     FilledBackdrop* filledBackdrop, const Scale& scale)
    {
        if (cache == nullptr || ! cache->isEnabled())
        {
            g.setGradientFill (outputGradient (scale));
            g.fillPath (outputFill);
            return;
        }

        const auto graphArea = juce::Rectangle<float> (0.0f, 0.0f, scale.width, kBottomUnits * scale.s).getSmallestIntegerContainer();
        // Into the frame one column is enough: the gradient is vertical.
        const auto area = frame != nullptr ? graphArea.withWidth (1) : graphArea;
        const auto render = [&] (juce::Graphics& layer)
        {
            layer.setGradientFill (outputGradient (scale));
            layer.fillRect (area);
        };
        if (frame != nullptr)
        {
            const DirectFrame::RowColours colours { cache->update (1.0f, area, { scale.width, scale.height }, render), area.getY() };
            const auto* filled = filledBackdrop != nullptr ? filledBackdrop->filledWith (colours, cache->renderCount(), graphArea) : nullptr;
            frame->fillPath (g, outputFill, colours, filled);
            return;
        }

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (outputFill);
        cache->draw (g, area, { scale.width, scale.height }, render);
    }

    juce::Point<float> clampedControl (juce::Point<float> p, float s) noexcept
    {
        return { p.x, std::clamp (p.y, kTopUnits * s, kBottomUnits * s) };
    }
} // namespace

void interpolate (const float* current, const float* previous, float t, float* out) noexcept
{
    const float w = std::clamp (t, 0.0f, 1.0f);
    for (int i = 0; i < kCurveSize; ++i)
        out[i] = previous[i] + (current[i] - previous[i]) * w;
}

double biasBellDb (double hz, double sampleRate, double bellHz, double bellDb, double bellQ) noexcept
{
    if (std::abs (bellDb) <= 0.001)
        return 0.0;

    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    const double centre = bellHz < 20.0 ? 20.0 : std::min (bellHz, 0.45 * fs);
    const double w0 = kTwoPi * centre / fs;
    const double a = std::pow (10.0, bellDb / 40.0);
    const double q = std::min (std::max (bellQ, 0.1), 12.0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double a0 = 1.0 + alpha / a;

    const double evalHz = std::min (hz, 0.499 * fs);
    const double w = kTwoPi * (evalHz < 1.0 ? 1.0 : evalHz) / fs;
    const auto power = BiquadPower::at ((1.0 + alpha * a) / a0, -2.0 * std::cos (w0) / a0, (1.0 - alpha * a) / a0,
                                        -2.0 * std::cos (w0) / a0, (1.0 - alpha / a) / a0,
                                        std::cos (w), std::cos (2.0 * w));
    return 10.0 * std::log10 (std::max (power.ratio(), 1.0e-12));
}

//==============================================================================
ReductionModel::ReductionModel (const BandGridSnapshot& grid, const float* reductionDb, int bandLimit) noexcept
    : fs (grid.fs)
{
    const int limit = std::clamp (std::min (grid.count, bandLimit), 0, duvodad::kMaxBands);
    for (int b = 0; b < limit; ++b)
    {
        const double cut = reductionDb[b];
        if (! (cut >= 0.02))
            continue;

        const double a = lookUpAmplitude (-cut);
        const double c = grid.cosW0[b];
        const double alpha = grid.alpha[b];
        const double a0 = 1.0 + alpha / a;
        bands[activeCount++] = { (1.0 + a * alpha) / a0, -2.0 * c / a0, (1.0 - a * alpha) / a0,
                                 -2.0 * c / a0, (1.0 - alpha / a) / a0 };
    }
}

double ReductionModel::totalDbAt (double hz) const noexcept
{
    if (activeCount == 0)
        return 0.0;

    double w = 0.0;
    if (fs > 0.0)
        w = hz < 1.0 ? kTwoPi / fs : kTwoPi * std::min (hz, 0.499 * fs) / fs;
    const double cosW = std::cos (w), cos2W = std::cos (2.0 * w);

    // The sum of the bands' decibels, taken as one logarithm of the product of
    // their power ratios (each at least 1e-7 for the deepest cut, so the
    // product of 128 of them stays far inside the range of a double).
    double product = 1.0;
    for (int i = 0; i < activeCount; ++i)
    {
        const auto& band = bands[i];
        product *= BiquadPower::at (band.b0, band.b1, band.b2, band.a1, band.a2, cosW, cos2W).ratio();
    }
    return 10.0 * std::log10 (product);
}

//==============================================================================
juce::Point<float> Span::pointAt (float t) const noexcept
{
    const float mt = 1.0f - t;
    const float w0 = mt * mt * mt, w1 = 3.0f * mt * mt * t, w2 = 3.0f * mt * t * t, w3 = t * t * t;
    return { w0 * start.x + w1 * control1.x + w2 * control2.x + w3 * end.x,
             w0 * start.y + w1 * control1.y + w2 * control2.y + w3 * end.y };
}

std::vector<Span> smoothSpans (const std::vector<juce::Point<float>>& points, float s)
{
    std::vector<Span> spans;
    const int count = static_cast<int> (points.size());
    if (count < 2)
        return spans;

    spans.reserve (static_cast<size_t> (count - 1));
    const auto at = [&] (int i) { return points[static_cast<size_t> (std::clamp (i, 0, count - 1))]; };
    for (int i = 0; i + 1 < count; ++i)
    {
        const auto c1 = at (i) + (at (i + 1) - at (i - 1)) / 6.0f;
        const auto c2 = at (i + 1) - (at (i + 2) - at (i)) / 6.0f;
        spans.push_back ({ at (i), clampedControl (c1, s), clampedControl (c2, s), at (i + 1) });
    }
    return spans;
}

void appendSpans (juce::Path& path, const std::vector<Span>& spans, bool startNewSubPath)
{
    if (spans.empty())
        return;
    if (startNewSubPath)
        path.startNewSubPath (spans.front().start);
    else
        path.lineTo (spans.front().start);
    for (const auto& span : spans)
        path.cubicTo (span.control1, span.control2, span.end);
}

std::vector<juce::Point<float>> analysisPoints (const float* input, int count, double stepOct,
                                                const BellSettings& bell, const Scale& scale)
{
    const auto levelAt = [&] (int k)
    {
        const double hz = 20.0 * std::exp2 (k * stepOct);
        return input[k] - biasBellDb (hz, bell.sampleRate, bell.hz, bell.gainDb, bell.q);
    };

    std::vector<juce::Point<float>> points;
    points.reserve (static_cast<size_t> (count + 2));
    points.push_back ({ 0.0f, analyserY (input[0] - biasBellDb (20.0, bell.sampleRate, bell.hz, bell.gainDb, bell.q), scale.s) });
    for (int k = 0; k < count; ++k)
        points.push_back ({ xForFrequency (20.0 * std::exp2 (k * stepOct), scale.width), analyserY (levelAt (k), scale.s) });
    points.push_back ({ scale.width, points.back().y });
    return points;
}

std::vector<juce::Point<float>> outputPoints (const std::vector<Span>& spans, const std::vector<juce::Point<float>>& points,
                                              const ReductionModel& reduction, const Scale& scale)
{
    std::vector<juce::Point<float>> out;
    const float pixelsPerDb = kSpanUnits * scale.s / 48.0f;
    const float bottom = kBottomUnits * scale.s;
    const auto reduce = [&] (juce::Point<float> p)
    {
        const double r = reduction.totalDbAt (frequencyForX (p.x, scale.width));
        return juce::Point<float> { p.x, std::min (p.y - static_cast<float> (r) * pixelsPerDb, bottom) };
    };

    const float spacing = std::max (2.5f * scale.s, 1.0f);
    for (const auto& span : spans)
    {
        const int m = std::max (static_cast<int> (std::ceil ((span.end.x - span.start.x) / spacing)), 1);
        for (int k = 0; k < m; ++k)
            out.push_back (reduce (span.pointAt (static_cast<float> (k) / static_cast<float> (m))));
    }
    if (! points.empty())
        out.push_back (reduce (points.back()));
    return out;
}

ReductionLine reductionLine (const ReductionModel& reduction, const Scale& scale)
{
    ReductionLine line;
    line.buckets.resize (kReductionBuckets);

    const float step = std::max (2.0f * scale.s, 1.0f);
    double deepest = 0.0;
    bool anyReduction = false;
    int previousBucket = -1; // -1: the previous point had no reduction
    juce::Point<float> previous;

    for (float x = 0.0f; x <= scale.width + 0.5f; x += step)
    {
        const double r = reduction.isEmpty() ? 0.0 : reduction.totalDbAt (frequencyForX (x, scale.width));
        if (! (r < -0.01))
        {
            previousBucket = -1;
            continue;
        }

        const double depth = -r;
        const juce::Point<float> point { x, (kTopUnits + static_cast<float> (std::min (depth / 48.0, 1.0)) * kSpanUnits) * scale.u };
        const int bucket = std::clamp (static_cast<int> (std::floor (std::min (depth, 1.0) * 99.0 + 0.5)), 0, kReductionBuckets - 1);
        auto& path = line.buckets[static_cast<size_t> (bucket)];

        if (previousBucket == bucket)
            path.lineTo (point);
        else if (previousBucket >= 0)
        {
            path.startNewSubPath (previous);
            path.lineTo (point);
        }
        else
            path.startNewSubPath (point);

        previous = point;
        previousBucket = bucket;
        deepest = anyReduction ? std::max (deepest, depth) : depth;
        anyReduction = true;
    }

    line.maxReductionDb = anyReduction ? static_cast<float> (deepest) : 0.0f;
    return line;
}

std::vector<juce::Point<float>> sidechainPoints (const float* sidechain, int count, double stepOct, const Scale& scale)
{
    std::vector<juce::Point<float>> points;
    points.reserve (static_cast<size_t> (count + 2));
    points.push_back ({ 0.0f, analyserY (sidechain[0], scale.s) });
    for (int k = 0; k < count; ++k)
        points.push_back ({ xForFrequency (20.0 * std::exp2 (k * stepOct), scale.width), analyserY (sidechain[k], scale.s) });
    points.push_back ({ scale.width, points.back().y });
    return points;
}

//==============================================================================
void paintSpectrum (juce::Graphics& g, const LayerInputs& in, const Scale& scale)
{
    if (! in.hasHistory || in.analysisCount < 2 || in.frame == nullptr || in.grid == nullptr)
        return;

    const float bottom = kBottomUnits * scale.s;
    const int n = std::min (in.analysisCount, kCurveSize);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (juce::Rectangle<float> (0.0f, 0.0f, scale.width, bottom).getSmallestIntegerContainer());

    const auto points = analysisPoints (in.frame->input, n, in.analysisStepOct, in.bell, scale);
    const auto spans = smoothSpans (points, scale.s);
    const ReductionModel reduction (*in.grid, in.frame->reduction, n);
    const auto output = outputPoints (spans, points, reduction, scale);

    juce::Path outputLine;
    outputLine.preallocateSpace (static_cast<int> (output.size()) * 3 + 8);
    outputLine.startNewSubPath (output.front());
    for (size_t i = 1; i < output.size(); ++i)
        outputLine.lineTo (output[i]);

    juce::Path outputFill (outputLine);
    outputFill.lineTo (scale.width, bottom);
    outputFill.lineTo (0.0f, bottom);
    outputFill.closeSubPath();
    fillOutput (g, outputFill, in.outputGradient, in.directFrame, in.filledBackdrop, scale);

    juce::Path band;
    appendSpans (band, spans, true);
    for (auto it = output.rbegin(); it != output.rend(); ++it)
        band.lineTo (*it);
    band.closeSubPath();
    g.setColour (kBlue.withAlpha ((juce::uint8) 0x1c));
    g.fillPath (band);

    g.setColour (kBlue.withAlpha ((juce::uint8) 0x8c));
    g.strokePath (outputLine, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved));

    if (in.sidechainActive)
    {
        juce::Path scCurve;
        appendSpans (scCurve, smoothSpans (sidechainPoints (in.frame->sidechain, n, in.analysisStepOct, scale), scale.s), true);
        g.setColour (kFadeBlack.withAlpha ((juce::uint8) 0x8c));
        g.strokePath (scCurve, juce::PathStrokeType (3.4f, juce::PathStrokeType::curved));
        g.setColour (kMint.withAlpha ((juce::uint8) 0xf2));
        g.strokePath (scCurve, juce::PathStrokeType (1.9f, juce::PathStrokeType::curved));
    }
}

float paintReductionLine (juce::Graphics& g, const LayerInputs& in, const Scale& scale)
{
    if (in.frame == nullptr || in.grid == nullptr)
        return 0.0f;

    const ReductionModel reduction (*in.grid, in.frame->reduction, duvodad::kMaxBands);
    if (reduction.isEmpty())
        return 0.0f;

    const auto line = reductionLine (reduction, scale);
    const juce::PathStrokeType stroke (1.6f * scale.s);
    for (int b = 0; b < kReductionBuckets; ++b)
    {
        const auto& path = line.buckets[static_cast<size_t> (b)];
        if (path.isEmpty())
            continue;
        g.setColour (kTestCurve.withAlpha (static_cast<float> (b + 1) / 100.0f * 0.92f));
        g.strokePath (path, stroke);
    }
    return line.maxReductionDb;
}

//==============================================================================
namespace
{
    // Room above a curve's highest point for its stroke and anti-aliasing, pixels.
    constexpr float kStrokeRoom = 6.0f;
    // Columns whose tops differ by less than this are repainted as one.
    constexpr float kMergeSlackUnits = 16.0f;

    // Per column of the width, the highest and lowest y something moves at.
    struct ColumnExtents
    {
        float width = 0.0f;
        float tops[kRegionColumns];
        float bottoms[kRegionColumns];

        explicit ColumnExtents (float graphWidth) : width (graphWidth)
        {
            std::fill (std::begin (tops), std::end (tops), 1.0e9f);
            std::fill (std::begin (bottoms), std::end (bottoms), -1.0e9f);
        }

        bool isEmpty (int column) const noexcept { return tops[column] > bottoms[column]; }

        void include (float left, float right, float top, float bottom) noexcept
        {
            if (width <= 0.0f)
                return;
            const auto column = [this] (float x) {
                return std::clamp (static_cast<int> (std::floor (x / width * kRegionColumns)), 0, kRegionColumns - 1);
            };
            for (int c = column (left - kStrokeRoom); c <= column (right + kStrokeRoom); ++c)
            {
                tops[c] = std::min (tops[c], top);
                bottoms[c] = std::max (bottoms[c], bottom);
            }
        }

        // A cubic span lies inside the hull of its four points; what hangs
        // below the curve (the output line) reaches at most extraBelow lower.
        void include (const Span& span, float extraBelow) noexcept
        {
            const float xs[] = { span.start.x, span.control1.x, span.control2.x, span.end.x };
            const float ys[] = { span.start.y, span.control1.y, span.control2.y, span.end.y };
            include (*std::min_element (std::begin (xs), std::end (xs)), *std::max_element (std::begin (xs), std::end (xs)),
                     *std::min_element (std::begin (ys), std::end (ys)), *std::max_element (std::begin (ys), std::end (ys)) + extraBelow);
        }

        void includeCurve (const std::vector<juce::Point<float>>& points, float s, float extraBelow)
        {
            for (const auto& span : smoothSpans (points, s))
                include (span, extraBelow);
        }
    };

    // No point of the summed peaking cuts goes deeper than the sum of their
    // depths; each band's cut only deepens its response, so frames between
    // two reductions go no deeper than the larger cut of each band in both.
    double deepestReductionDb (const float* before, const float* after, int count) noexcept
    {
        double sum = 0.0;
        for (int b = 0; b < count; ++b)
        {
            const float cut = std::max (before[b], after[b]);
            if (cut >= 0.02f)
                sum += cut;
        }
        return sum;
    }

    bool sameValues (const float* a, const float* b, int count) noexcept
    {
        return std::equal (a, a + count, b);
    }

    bool anyReduction (const float* reduction, int count) noexcept
    {
        return std::any_of (reduction, reduction + count, [] (float cut) { return cut >= 0.02f; });
    }
} // namespace

juce::RectangleList<int> changedRegion (const LayerInputs& before, const LayerInputs& after, const Scale& scale)
{
    juce::RectangleList<int> region;
    if (before.frame == nullptr || after.frame == nullptr || after.grid == nullptr || scale.width <= 0.0f)
        return region;

    const int n = std::min (after.analysisCount, kCurveSize);
    const bool drawsSpectrum = after.hasHistory && n >= 2;
    const bool inputMoves = drawsSpectrum && ! sameValues (before.frame->input, after.frame->input, n);
    const bool sidechainMoves = drawsSpectrum && (before.sidechainActive || after.sidechainActive)
                                && ! sameValues (before.frame->sidechain, after.frame->sidechain, n);
    const bool reductionMoves = ! sameValues (before.frame->reduction, after.frame->reduction, kCurveSize)
                                && (anyReduction (before.frame->reduction, kCurveSize)
                                    || anyReduction (after.frame->reduction, kCurveSize));

    const int gridCount = std::clamp (after.grid->count, 0, kCurveSize);
    const double deepestDb = deepestReductionDb (before.frame->reduction, after.frame->reduction, gridCount);
    const float bottom = kBottomUnits * scale.s;
    // Below the output line the fill is a vertical gradient that no frame changes.
    const float outputDrop = std::min (static_cast<float> (deepestDb) * kSpanUnits * scale.s / 48.0f, bottom);

    ColumnExtents columns (scale.width);
    if (inputMoves || (drawsSpectrum && reductionMoves)) // the output line follows the reduction too
        for (const auto* in : { &before, &after })
            columns.includeCurve (analysisPoints (in->frame->input, n, in->analysisStepOct, in->bell, scale), scale.s, outputDrop);
    if (sidechainMoves)
        for (const auto* in : { &before, &after })
            if (in->sidechainActive)
                columns.includeCurve (sidechainPoints (in->frame->sidechain, n, in->analysisStepOct, scale), scale.s, 0.0f);
    if (reductionMoves)
        columns.include (0.0f, scale.width, gridY (0.0, scale.u), gridY (-deepestDb, scale.u));

    // Neighbouring columns of about the same extent go into one rectangle:
    // every separate rectangle costs each fill of the paint a clipping pass.
    const float mergeSlack = kMergeSlackUnits * scale.s;
    const auto similar = [&] (int a, float top, float low) {
        return ! columns.isEmpty (a) && std::abs (columns.tops[a] - top) < mergeSlack && std::abs (columns.bottoms[a] - low) < mergeSlack;
    };
    for (int c = 0; c < kRegionColumns;)
    {
        if (columns.isEmpty (c))
        {
            ++c;
            continue;
        }
        float top = columns.tops[c], low = columns.bottoms[c];
        int end = c + 1;
        for (; end < kRegionColumns && similar (end, top, low); ++end)
        {
            top = std::min (top, columns.tops[end]);
            low = std::max (low, columns.bottoms[end]);
        }

        const int left = static_cast<int> (std::floor (scale.width * c / kRegionColumns)) - 1;
        const int right = static_cast<int> (std::ceil (scale.width * end / kRegionColumns)) + 1;
        const int topPixel = std::max (0, static_cast<int> (std::floor (top - kStrokeRoom)));
        const int bottomPixel = static_cast<int> (std::ceil (std::min (low + kStrokeRoom, bottom))) + 1;
        if (bottomPixel > topPixel)
            region.addWithoutMerging ({ left, topPixel, right - left, bottomPixel - topPixel });
        c = end;
    }
    region.consolidate();
    return region;
}

} // namespace spectrumlayers
