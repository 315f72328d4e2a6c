/*
 * Synthesises two 1.5 s test buffers from the sample index alone: a program of four swelling sines
 * with noise, and a stereo key that alternates tone and silence. Both leave the same lead-in
 * silent, so program and key start together. The helpers hold no state between calls, which makes
 * repeated calls give equal buffers.
 */
#include "TestSignals.h"

#include <cmath>
#include <cstdint>

namespace ardourcheck
{
namespace
{
    constexpr int kLengthSamples = 72000; // 1.5 s
    constexpr int kLeadInSamples = 2400;  // 50 ms of silence before the program starts
    constexpr double kTwoPi = 6.283185307179586;

    struct Partial
    {
        double hz, amplitude, phase;
    };

    // xorshift32: the same noise on every machine.
    struct Noise
    {
        // Must not start at zero: the shifts and XORs would keep it there and next() would return
        // -1 for good.
        uint32_t state;

        float next() noexcept
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return (float) ((double) state / 4294967295.0 * 2.0 - 1.0);
        }
    };

    float partialsAt (const std::initializer_list<Partial>& partials, double t)
    {
        double sum = 0.0;
        for (const auto& p : partials)
            sum += p.amplitude * std::sin (kTwoPi * p.hz * t + p.phase);
        return (float) sum;
    }

    // A slow swell, so the detector sees the resonances come and go.
    double swellAt (double t) { return 0.55 + 0.45 * std::sin (kTwoPi * 1.3 * t); }
} // namespace

juce::AudioBuffer<float> makeProgram (int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, kLengthSamples);
    buffer.clear();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A seed per channel keeps the noise of the channels from being identical.
        Noise noise { 0x9e3779b9u + (uint32_t) ch * 7919u };
        // Only the 220 and 2950 Hz partials take this offset; 1250 and 6100 Hz stay in phase
        // across channels.
        const double phase = 0.7 * ch;
        auto* samples = buffer.getWritePointer (ch);
        for (int i = kLeadInSamples; i < kLengthSamples; ++i)
        {
            const double t = (double) i / kSampleRate;
            const float tones = partialsAt ({ { 220.0, 0.12, phase }, { 1250.0, 0.30, 0.0 },
                                              { 2950.0, 0.22, phase }, { 6100.0, 0.08, 0.3 } }, t);
            // The swell runs from 0.1 to 1.0 and scales the tones only. The amplitudes add up to
            // 0.72, so with noise the peak stays within 0.75.
            samples[i] = (float) (swellAt (t) * tones) + 0.03f * noise.next();
        }
    }
    return buffer;
}

juce::AudioBuffer<float> makeKey()
{
    constexpr int kBurstSamples = 9600; // 200 ms on, 200 ms off
    juce::AudioBuffer<float> buffer (2, kLengthSamples);
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = kLeadInSamples; i < kLengthSamples; ++i)
        {
            // Integer division numbers the blocks: samples 2400 to 11999 give 0 and sound, 12000
            // to 21599 give 1 and are silent.
            const bool burst = ((i - kLeadInSamples) / kBurstSamples) % 2 == 0;
            const double t = (double) i / kSampleRate;
            samples[i] = burst ? partialsAt ({ { 1250.0, 0.5, 0.0 }, { 4000.0, 0.25, 0.2 * ch } }, t) : 0.0f;
        }
    }
    return buffer;
}
} // namespace ardourcheck
