/*
 * Walks the line by alpha, the fraction of its length covered so far, and adds a segment for each
 * dash, cutting the last one at the line's end.
 */
#include "DashedLine.h"

namespace dashedline
{

void addDashes (juce::Path& path, juce::Line<float> line, const float* dashLengths, int numDashLengths, float thickness)
{
    const juce::Point<double> delta ((line.getEnd() - line.getStart()).toDouble());
    const double totalLength = delta.getDistanceFromOrigin();
    if (totalLength < 0.1 || numDashLengths <= 0)
        return;

    const double perPixel = 1.0 / totalLength;
    int n = 0;
    // The lengths must add up to more than zero, or alpha never reaches 1.
    for (double alpha = 0.0; alpha < 1.0;)
    {
        const double lastAlpha = alpha;
        alpha += dashLengths[n] * perPixel;
        n = (n + 1) % numDashLengths;

        // n has already moved on here: with lengths {4, 3}, the 4 leaves n at 1 and is drawn, the
        // 3 wraps it to 0 and is a gap.
        if ((n & 1) != 0)
            path.addLineSegment ({ line.getStart() + (delta * lastAlpha).toFloat(),
                                   line.getStart() + (delta * juce::jmin (1.0, alpha)).toFloat() },
                                 thickness);
    }
}

} // namespace dashedline
