/*
 * Loads exported and reference WAV files as float samples and judges them sample by sample without
 * a tolerance. The mismatches of both channels of an item go into one Difference, which can
 * instead carry a text saying why no comparison was possible. The items are tied together by the
 * pan gain: a mono control measures it and mono plug-in items are scaled with it, so controls have
 * to come first. A failed control then outranks a failed plug-in item in the verdict.
 */
#include "ExportComparison.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>

namespace ardourcheck
{
namespace
{
    std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file)
    {
        if (! file.existsAsFile())
            return std::nullopt;
        juce::WavAudioFormat wav;
        // The reader takes over the released stream; the true has the stream deleted as well when
        // it holds no WAV data.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return std::nullopt;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    // A tally over both channels of an item: two channels that are wrong at the same frame count
    // as 2.
    struct Difference
    {
        int count = 0;
        // A frame index, from the first mismatch met with channel 0 compared before channel 1; -1
        // while there is none.
        int first = -1;
        float largest = 0.0f;
        juce::String problem; // set when the channels cannot be compared at all

        bool none() const { return problem.isEmpty() && count == 0; }

        juce::String describe() const
        {
            if (problem.isNotEmpty())
                return problem;
            if (count == 0)
                return "bit-exact";
            return juce::String (count) + " samples differ, first at " + juce::String (first)
                   + ", largest difference " + juce::String (largest, 9);
        }
    };

    // Compares one export channel with a reference channel scaled by `gain`
    // exactly as Ardour's panner scales it (one float multiplication).
    void compareChannel (const float* exported, const float* reference, int frames, float gain, Difference& diff)
    {
        for (int i = 0; i < frames; ++i)
        {
            const float expected = gain == 1.0f ? reference[i] : reference[i] * gain;
            // Exact on purpose: with gain 0.5 a reference of 0.5 must come out as 0.25. A NaN on
            // either side counts as a difference, as it equals nothing.
            if (exported[i] != expected)
            {
                if (diff.count++ == 0)
                    diff.first = i;
                const float d = std::abs (exported[i] - expected);
                // A NaN would be dropped by jmax, since it compares false with everything, so a
                // non-finite difference is recorded as infinity, which later ones cannot lower.
                diff.largest = std::isfinite (d) ? juce::jmax (diff.largest, d) : INFINITY;
            }
        }
    }

    // The pan gain of a mono track, read where its input is loudest.
    float panGainOf (const juce::AudioBuffer<float>& exported, int channel, const juce::AudioBuffer<float>& input)
    {
        // The loudest sample suffers least from rounding in the division: an input of 0.8 exported
        // as 0.4 gives 0.5. Silent input gives 0, which the range check in compareItem turns down.
        const auto* in = input.getReadPointer (0);
        int loudest = 0;
        for (int i = 1; i < input.getNumSamples(); ++i)
            if (std::abs (in[i]) > std::abs (in[loudest]))
                loudest = i;
        return in[loudest] != 0.0f ? exported.getSample (channel, loudest) / in[loudest] : 0.0f;
    }

    Difference compareItem (const ChannelExpectation& item, std::optional<float>& monoPanGain)
    {
        Difference diff;
        const auto exported = readWav (item.exported);
        if (! exported)
            return { 0, -1, 0.0f, "cannot read the export " + item.exported.getFullPathName() };
        const auto reference = readWav (item.reference);
        if (! reference)
            return { 0, -1, 0.0f, "cannot read " + item.reference.getFullPathName() };

        const bool mono = reference->getNumChannels() == 1;
        if (exported->getNumChannels() != 2)
            return { 0, -1, 0.0f, "the export has " + juce::String (exported->getNumChannels()) + " channels, not 2" };
        // A longer export is accepted: the comparison covers the reference's frames and ignores
        // what follows them.
        if (exported->getNumSamples() < reference->getNumSamples())
            return { 0, -1, 0.0f, "the export is " + juce::String (exported->getNumSamples()) + " frames long, not "
                                      + juce::String (reference->getNumSamples()) };

        if (mono && item.role == Role::control)
        {
            // Read from channel 0 but applied to both channels below, so a track panned off centre
            // shows up as differences. It is stored before the range check, and the negated form
            // of that check also rejects NaN.
            monoPanGain = panGainOf (*exported, 0, *reference);
            // Any pan law puts a centred mono track between -6 and 0 dB on each side.
            if (! (*monoPanGain >= 0.5f && *monoPanGain <= 1.0f))
                return { 0, -1, 0.0f, "a pan gain of " + juce::String (*monoPanGain, 9) + " is no pan law's" };
        }
        if (mono && ! monoPanGain)
            return { 0, -1, 0.0f, "no mono control to read the pan gain from" };

        // Stereo pairs are compared channel by channel unscaled; a mono reference serves both
        // sides.
        const float gain = mono ? *monoPanGain : 1.0f;
        for (int ch = 0; ch < 2; ++ch)
            compareChannel (exported->getReadPointer (ch), reference->getReadPointer (mono ? 0 : ch),
                            reference->getNumSamples(), gain, diff);
        return diff;
    }
} // namespace

bool sameSamples (const juce::File& a, const juce::File& b)
{
    // Works on the bits, unlike compareChannel: 0.0 and -0.0 differ here, while equal NaN patterns
    // match.
    const auto first = readWav (a), second = readWav (b);
    if (! first || ! second || first->getNumChannels() != second->getNumChannels()
        || first->getNumSamples() != second->getNumSamples())
        return false;
    for (int ch = 0; ch < first->getNumChannels(); ++ch)
        if (std::memcmp (first->getReadPointer (ch), second->getReadPointer (ch),
                         sizeof (float) * (size_t) first->getNumSamples()) != 0)
            return false;
    return true;
}

Verdict compareExports (const std::vector<ChannelExpectation>& expectations)
{
    std::optional<float> monoPanGain;
    bool controlsIntact = true, pluginsIntact = true;
    // Controls first: mono plug-in exports need the pan gain their control shows.
    for (const auto role : { Role::control, Role::plugin })
        for (const auto& item : expectations)
        {
            if (item.role != role)
                continue;
            // The &= does not cut the loop short, so later items are still compared and printed
            // after a failure.
            const auto diff = compareItem (item, monoPanGain);
            (role == Role::control ? controlsIntact : pluginsIntact) &= diff.none();
            std::cout << (diff.none() ? "  ok    " : "  DIFF  ") << item.name << ": " << diff.describe() << std::endl;
        }

    if (monoPanGain)
        std::cout << "        mono tracks pan to both sides with gain " << juce::String (*monoPanGain, 9) << std::endl;
    // Plug-in differences mean nothing when a control is damaged, so this is decided before they
    // are looked at.
    if (! controlsIntact)
        return Verdict::ardourDamaged;
    return pluginsIntact ? Verdict::identical : Verdict::pluginDiffers;
}
} // namespace ardourcheck
