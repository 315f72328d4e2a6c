/*
 * Supplies the small checks and wordings that the container inspectors share. A check returns an
 * empty string when it finds nothing wrong, otherwise a phrase to follow "it". failed() wraps such
 * a phrase in an Inspection and classes it by its opening words, so the wording here is part of
 * the logic.
 */
#include "InspectionRules.h"

#include <cmath>

namespace brimelrender::inspection
{
bool isChunkName (const juce::uint8* p)
{
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7e)
            return false;
    return true;
}

juce::String tagText (const juce::uint8* p)
{
    return "'" + juce::String::fromUTF8 (reinterpret_cast<const char*> (p), 4) + "'";
}

juce::String damaged (const juce::String& detail) { return "is damaged (" + detail + ")"; }

juce::String unsupportedEncoding (const juce::String& encoding)
{
    return "uses " + encoding + ", which cannot be read; convert it to 8-, 16-, 24- or 32-bit PCM "
           "or 32-bit float first";
}

Inspection failed (ContainerKind kind, const juce::String& problem)
{
    Inspection result;
    result.kind = kind;
    result.problem = problem;
    // "is damaged (...)" sets the flag, "has 3 channels; ..." leaves it false. Rewording how a
    // problem starts changes how the file is classed.
    result.unreadable = problem.startsWith ("is damaged") || problem.startsWith ("uses ")
                        || problem.startsWith ("is not") || problem.startsWith ("is empty");
    return result;
}

juce::String checkStreamShape (juce::int64 channels, double sampleRate)
{
    if (channels <= 0)
        return damaged ("its header gives " + juce::String (channels) + " channels");
    if (channels > 2)
        return "has " + juce::String (channels) + " channels; only mono and stereo files can be rendered";
    // The negated comparison catches NaN as well as zero and negatives; both comparisons of the
    // range test below would be false for NaN and let it through.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return damaged ("its header gives no usable sample rate");
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
        return "has a sample rate of " + juce::String (sampleRate) + " Hz; the renderer takes "
               + juce::String (kMinSampleRate) + " Hz to " + juce::String (kMaxSampleRate) + " Hz";
    return {};
}

bool isReadableIntegerDepth (int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

bool readAt (juce::FileInputStream& in, juce::int64 position, void* destination, int n)
{
    return in.setPosition (position) && in.read (destination, n) == n;
}
} // namespace brimelrender::inspection
