#include "ExportComparison.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <optional>

namespace ardour_check
{
namespace
{
    std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return std::nullopt;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    struct Difference
    {
        int count = 0;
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
            if (exported[i] != expected)
            {
                if (diff.count++ == 0)
                    diff.first = i;
                const float d = std::abs (exported[i] - expected);
                diff.largest = std::isfinite (d) ? juce::jmax (diff.largest, d) : INFINITY;
            }
        }
    }

    // The pan gain of a mono track, read where its input is loudest.
    float panGainOf (const juce::AudioBuffer<float>& exported, int channel, const juce::AudioBuffer<float>& input)
    {
        const auto* in = input.getReadPointer (0);
        int loudest = 0;
        for (int i = 1; i < input.getNumSamples(); ++i)
            if (std::abs (in[i]) > std::abs (in[loudest]))
                loudest = i;
        return in[loudest] != 0.0f ? exported.getSample (channel, loudest) / in[loudest] : 0.0f;
    }

    Difference compareItem (const juce::AudioBuffer<float>& exported, const ChannelExpectation& item,
                            std::optional<float>& monoPanGain)
    {
        Difference diff;
        const auto reference = readWav (item.reference);
        if (! reference)
            return { 0, -1, 0.0f, "cannot read " + item.reference.getFullPathName() };

        const bool mono = reference->getNumChannels() == 1;
        if (item.firstChannel + 2 > exported.getNumChannels())
            return { 0, -1, 0.0f, "the export has only " + juce::String (exported.getNumChannels()) + " channels" };
        if (exported.getNumSamples() < reference->getNumSamples())
            return { 0, -1, 0.0f, "the export is " + juce::String (exported.getNumSamples()) + " frames long, not "
                                      + juce::String (reference->getNumSamples()) };

        if (mono && item.role == Role::control)
            monoPanGain = panGainOf (exported, item.firstChannel, *reference);
        if (mono && ! monoPanGain)
            return { 0, -1, 0.0f, "no mono control to read the pan gain from" };

        const float gain = mono ? *monoPanGain : 1.0f;
        for (int ch = 0; ch < 2; ++ch)
            compareChannel (exported.getReadPointer (item.firstChannel + ch), reference->getReadPointer (mono ? 0 : ch),
                            reference->getNumSamples(), gain, diff);
        return diff;
    }
} // namespace

Verdict compareExport (const juce::File& exportFile, const std::vector<ChannelExpectation>& expectations)
{
    const auto exported = readWav (exportFile);
    if (! exported)
    {
        std::cout << "  FAIL  cannot read the export " << exportFile.getFullPathName() << std::endl;
        return Verdict::ardourDamaged;
    }

    std::optional<float> monoPanGain;
    bool controlsIntact = true, pluginsIntact = true;
    // Controls first: mono plug-in channels need the pan gain their control shows.
    for (const auto role : { Role::control, Role::plugin })
        for (const auto& item : expectations)
        {
            if (item.role != role)
                continue;
            const auto diff = compareItem (*exported, item, monoPanGain);
            (role == Role::control ? controlsIntact : pluginsIntact) &= diff.none();
            std::cout << (diff.none() ? "  ok    " : "  DIFF  ") << item.name << ": " << diff.describe() << std::endl;
        }

    if (monoPanGain)
        std::cout << "        mono tracks pan to both sides with gain " << juce::String (*monoPanGain, 9) << std::endl;
    if (! controlsIntact)
        return Verdict::ardourDamaged;
    return pluginsIntact ? Verdict::identical : Verdict::pluginDiffers;
}
} // namespace ardour_check
