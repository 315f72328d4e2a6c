#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>

// The mid/side stage: turns the stereo pair into mid/side before the engine and
// back afterwards, and restores a lane the engine must leave untouched from a
// dry copy. Every change is a 40 ms ramp.
namespace
{
    constexpr double kRampSeconds = 0.04;
    constexpr double kSettledTolerance = 1.0e-6;
    constexpr double kBalanceCentre = 50.0;
    constexpr double kBalanceDeadZone = 0.05;

    double approach (double value, double target, double step) noexcept
    {
        return value < target ? std::min (target, value + step) : std::max (target, value - step);
    }

    // The coding matrix for a blend m: identity at 0, mid and inverted side at 1.
    struct CodingMatrix
    {
        double a, k;

        explicit CodingMatrix (double m) noexcept : a (1.0 - 0.5 * m), k (0.5 * m) {}

        void encode (float& x0, float& x1) const noexcept
        {
            const double y0 = a * x0 + k * x1;
            const double y1 = a * x1 - k * x0;
            x0 = (float) y0;
            x1 = (float) y1;
        }

        void decode (float& y0, float& y1) const noexcept
        {
            const double norm = a * a + k * k;
            const double x0 = (a * y0 - k * y1) / norm;
            const double x1 = (k * y0 + a * y1) / norm;
            y0 = (float) x0;
            y1 = (float) x1;
        }
    };

    // The engine zeroes non-finite input; the dry copy must not bring it back.
    void copyWithoutNonFinite (float* dest, const float* source, int n) noexcept
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            dest[i] = source[i];
            sum += source[i];
        }
        if (! std::isfinite (sum))
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (dest[i]))
                    dest[i] = 0.0f;
    }

    enum class Direction { encode, decode };

    // Runs channels 0 and 1 through the matrix while the blend moves from start
    // toward target by one step per sample; the decode retraces the same path,
    // so it inverts the encode sample for sample. Returns the blend reached.
    double runMatrix (juce::AudioBuffer<float>& buffer, double start, double target, double step,
                      Direction direction) noexcept
    {
        float* ch0 = buffer.getWritePointer (0);
        float* ch1 = buffer.getWritePointer (1);
        double m = start;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            m = approach (m, target, step);
            const CodingMatrix matrix (m);
            if (direction == Direction::encode)
                matrix.encode (ch0[i], ch1[i]);
            else
                matrix.decode (ch0[i], ch1[i]);
        }
        return m;
    }

    // Moves one lane toward its dry copy (or, in delta mode, toward silence)
    // when its weight says the engine must leave it alone. Returns the new fade.
    // Without a dry copy (a block longer than the dry buffer) the lane is left as
    // the engine made it.
    float restoreLane (float* lane, const float* dry, int n, double weight, float fadeIn,
                       bool deltaOn, double step) noexcept
    {
        const double target = weight <= 0.0 ? 1.0 : 0.0;
        const bool settled = std::abs (fadeIn - target) < kSettledTolerance;
        double fade = fadeIn;

        if (! deltaOn)
        {
            if (settled)
            {
                if (target > 0.0 && dry != nullptr)
                    juce::FloatVectorOperations::copy (lane, dry, n);
                return (float) target;
            }
            if (dry == nullptr)
                return fadeIn;
            for (int i = 0; i < n; ++i)
            {
                fade = approach (fade, target, step);
                lane[i] = (float) (lane[i] + (dry[i] - lane[i]) * fade);
            }
            return (float) fade;
        }

        if (settled)
        {
            if (target > 0.0)
                juce::FloatVectorOperations::clear (lane, n);
            return (float) target;
        }
        for (int i = 0; i < n; ++i)
        {
            fade = approach (fade, target, step);
            lane[i] = (float) (lane[i] * (1.0 - fade));
        }
        return (float) fade;
    }
} // namespace

void DUVodADAudioProcessor::processMidSide (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain,
                                            float balanceIn, bool deltaOn) noexcept
{
    const int numChannels = main.getNumChannels();
    const int n = main.getNumSamples();
    const double balance = juce::jlimit (0.0, 100.0, (double) balanceIn);
    const bool fitsDryBuffer = dryBuffer.getNumChannels() >= 2 && n <= dryBuffer.getNumSamples();

    const bool wanted = std::abs (balance - kBalanceCentre) > kBalanceDeadZone && numChannels >= 2 && fitsDryBuffer;
    const double target = wanted ? 1.0 : 0.0;
    const double start = msBlend;
    const bool active = numChannels >= 2
                        && (wanted || msBlend > kSettledTolerance || midRestoreFade > kSettledTolerance
                            || sideRestoreFade > kSettledTolerance);
    const double step = 1.0 / juce::jmax (1.0, kRampSeconds * engine.sampleRate);

    // The weights follow the blend, so a lane is let go of only as the matrix reaches it.
    const double midWeight = 1.0 + start * (std::min (1.0, (100.0 - balance) / 50.0) - 1.0);
    const double sideWeight = 1.0 + start * (std::min (1.0, balance / 50.0) - 1.0);
    engine.msActive = active;
    engine.msWeight[0] = juce::jlimit (0.0, 1.0, midWeight);
    engine.msWeight[1] = juce::jlimit (0.0, 1.0, sideWeight);

    if (! active)
    {
        engine.process (main, sidechain);
        return;
    }

    msBlend = (float) runMatrix (main, start, target, step, Direction::encode);

    const bool needsDryCopy = ! deltaOn && n > 0
                              && (midWeight <= 0.0 || sideWeight <= 0.0 || midRestoreFade > kSettledTolerance
                                  || sideRestoreFade > kSettledTolerance);
    const bool dryCopied = needsDryCopy && fitsDryBuffer;
    if (dryCopied)
        for (int ch = 0; ch < 2; ++ch)
            copyWithoutNonFinite (dryBuffer.getWritePointer (ch), main.getReadPointer (ch), n);

    if (sidechain != nullptr && sidechain->getNumChannels() >= 2 && n > 0)
        runMatrix (*sidechain, start, target, step, Direction::encode);

    engine.process (main, sidechain);

    midRestoreFade = restoreLane (main.getWritePointer (0), dryCopied ? dryBuffer.getReadPointer (0) : nullptr,
                                  n, midWeight, midRestoreFade, deltaOn, step);
    sideRestoreFade = restoreLane (main.getWritePointer (1), dryCopied ? dryBuffer.getReadPointer (1) : nullptr,
                                   n, sideWeight, sideRestoreFade, deltaOn, step);

    runMatrix (main, start, target, step, Direction::decode);
}
