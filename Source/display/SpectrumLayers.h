#pragma once

#include "BandGridSnapshot.h"
#include "CachedLayer.h"
#include "DirectFrame.h"
#include "DisplayGeometry.h"
#include "FilledBackdrop.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The live layers of the graph: the input spectrum (with the bias bell taken
// out), the output estimate under the current cut, the band between them, the
// side-chain spectrum and the pink gain-reduction line. The output is not sent
// by the engine: it is rebuilt here from the published band grid and the
// per-band reductions.
namespace spectrumlayers
{
    constexpr int kCurveSize = duvodad::kMaxBands;
    constexpr int kReductionBuckets = 100;

    // The curve arrays as drawn in one paint, interpolated between two ticks.
    struct CurveFrame
    {
        float input[kCurveSize] {};
        float reduction[kCurveSize] {};
        float sidechain[kCurveSize] {};
    };

    // previous + (current - previous) x t for every entry, t clamped to 0..1.
    void interpolate (const float* current, const float* previous, float t, float* out) noexcept;

    // Response in dB of the detector's bias bell alone (0 when its gain is
    // within +-0.001 dB), as the detector's own peaking filter builds it.
    double biasBellDb (double hz, double sampleRate, double bellHz, double bellDb, double bellQ) noexcept;

    // The engine's current dynamic-EQ curve: the sum of the peaking filters of
    // every detection band that cuts at least 0.02 dB.
    class ReductionModel
    {
    public:
        ReductionModel (const BandGridSnapshot& grid, const float* reductionDb, int bandLimit) noexcept;

        // Total gain in dB at a frequency (0 or below).
        double totalDbAt (double hz) const noexcept;
        bool isEmpty() const noexcept { return activeCount == 0; }

    private:
        struct Band
        {
            double b0, b1, b2, a1, a2;
        };
        Band bands[duvodad::kMaxBands];
        int activeCount = 0;
        double fs = 0.0;
    };

    // One span of the smooth curve: a cubic Bezier.
    struct Span
    {
        juce::Point<float> start, control1, control2, end;
        juce::Point<float> pointAt (float t) const noexcept;
    };

    // Smooth curve through points: each span's controls come from the
    // neighbours (one sixth of their difference), kept inside the graph area.
    std::vector<Span> smoothSpans (const std::vector<juce::Point<float>>& points, float s);
    void appendSpans (juce::Path& path, const std::vector<Span>& spans, bool startNewSubPath);

    // The analysis points: one per analysis band (level minus the bias bell)
    // plus the two ends of the axis.
    struct BellSettings
    {
        double sampleRate = 48000.0, hz = 632.0, gainDb = 0.0, q = 1.0;
    };
    std::vector<juce::Point<float>> analysisPoints (const float* input, int count, double stepOct,
                                                    const BellSettings& bell, const displaygeometry::Scale& scale);

    // The input curve sampled along x (every max (2.5 s, 1) pixels) with the
    // total reduction applied.
    std::vector<juce::Point<float>> outputPoints (const std::vector<Span>& spans, const std::vector<juce::Point<float>>& points,
                                                  const ReductionModel& reduction, const displaygeometry::Scale& scale);

    // The gain-reduction line split by depth into 100 buckets, and the deepest
    // reduction on it in positive dB (0 when no point reduces).
    struct ReductionLine
    {
        std::vector<juce::Path> buckets;   // kReductionBuckets entries
        float maxReductionDb = 0.0f;
    };
    ReductionLine reductionLine (const ReductionModel& reduction, const displaygeometry::Scale& scale);

    // Painting, in the graph's order: the analyser fill, the reduction band,
    // the output outline and the side-chain curve inside the graph area; and
    // the gain-reduction line, which returns the new deepest reduction.
    struct LayerInputs
    {
        const CurveFrame* frame = nullptr;
        int analysisCount = 0;
        double analysisStepOct = 0.125;
        bool hasHistory = false;
        bool sidechainActive = false;
        BellSettings bell;
        const BandGridSnapshot* grid = nullptr;
        // Where the output fill's gradient is kept between paints (null: filled anew).
        CachedLayer* outputGradient = nullptr;
        // The editor's frame, when painting into one (the fill then goes straight into it).
        const DirectFrame* directFrame = nullptr;
        // What the frame holds under the output fill, when that is the backdrop alone.
        FilledBackdrop* filledBackdrop = nullptr;
    };
    void paintSpectrum (juce::Graphics& g, const LayerInputs& in, const displaygeometry::Scale& scale);
    float paintReductionLine (juce::Graphics& g, const LayerInputs& in, const displaygeometry::Scale& scale);

    // The side-chain curve's points: one per analysis band plus the two ends of the axis.
    std::vector<juce::Point<float>> sidechainPoints (const float* sidechain, int count, double stepOct,
                                                     const displaygeometry::Scale& scale);

    // Where the live layers can differ between any two frames interpolated
    // between before and after (the same layout, bell and grid in both): in
    // each of a fixed number of columns, from just above the highest point
    // either frame's curves reach (or the top line, where the reduction line
    // moves) down to the bottom of the graph area. Empty when nothing moves.
    constexpr int kRegionColumns = 32;
    juce::RectangleList<int> changedRegion (const LayerInputs& before, const LayerInputs& after,
                                            const displaygeometry::Scale& scale);
} // namespace spectrumlayers
