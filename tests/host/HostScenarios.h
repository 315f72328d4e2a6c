/*
 * Holds a table of scenarios and the code that turns one into a repeatable render. layoutOf gives
 * the buses to set first, play then feeds a synthetic input through the processor in uneven
 * blocks, changing parameters once on the way, and the reference functions store or load the
 * result as raw floats. Input depends only on channel and sample position, so two runs of one
 * scenario receive identical samples. Changing the table, the block sizes or the input formula
 * changes the expected output, so references written earlier no longer match.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

// What the real-host check plays through the plug-in: the same scenarios run
// in-process by the main test binary (which writes the reference output) and
// through the built VST3 and LV2 bundles by brimel_host_check (which compares).
namespace hostcheck
{
    // Bit flags, so that one scenario can name several formats: vst3 | lv2 is 3.
    enum Format
    {
        vst3 = 1,
        lv2 = 2
    };

    // A parameter as the host sees it. Index parameters (choices and switches)
    // are set by their position; the others by their value in their own units.
    struct ParameterSetting
    {
        // Used to look the parameter up; the name beside it is the text a host displays, and the
        // in-process test checks that the two belong together.
        const char* id;
        const char* name;
        float value;
        bool isIndex;
    };

    struct Scenario
    {
        // Also the stem of the reference file, so it must be unique and valid in a file name.
        const char* name;
        int formats;
        int mainChannels;
        int sidechainChannels; // 0: the side-chain bus is disabled
        std::vector<ParameterSetting> initial;
        // Zero-based index into blockSizes(), so it must stay below 20 for the change to happen at
        // all. With 8, blocks 0 to 7 play the initial settings and the change takes effect from
        // sample 2051.
        int automationBlock;   // these settings change before this block
        std::vector<ParameterSetting> automation;
    };

    constexpr double kSampleRate = 48000.0;
    constexpr int kMaxBlockSize = 512;

    // Block sizes a host may send after preparing for 512, in the order sent.
    inline const std::vector<int>& blockSizes()
    {
        // No entry may exceed kMaxBlockSize, the size promised to prepareToPlay. The 20 blocks add
        // up to 7090 samples, about 0.15 s.
        static const std::vector<int> sizes { 512, 100, 1, 333, 512, 64, 17, 512, 256, 512, 480, 512,
                                              512, 7, 512, 512, 200, 512, 512, 512 };
        return sizes;
    }

    inline const std::vector<Scenario>& scenarios()
    {
        static const std::vector<Scenario> all {
            { "stereo", vst3, 2, 0,
              { { "threshold", "Threshold", -30.0f, false }, { "output", "Output", -3.0f, false } },
              8, { { "output", "Output", 4.5f, false }, { "depthAmt", "Depth", 150.0f, false } } },
            { "stereoMidSide", vst3, 2, 0,
              { { "threshold", "Threshold", -36.0f, false }, { "msBalance", "Mid/Side", 20.0f, false },
                { "attack", "Attack", 2.0f, false }, { "release", "Release", 250.0f, false },
                { "tilt", "Threshold Tilt", 1.5f, false }, { "output", "Output", 2.5f, false } },
              6, { { "msBalance", "Mid/Side", 50.0f, false } } },
            { "stereoDeltaSide", vst3, 2, 0,
              { { "threshold", "Threshold", -30.0f, false }, { "msBalance", "Mid/Side", 100.0f, false },
                { "delta", "Delta", 1.0f, true }, { "output", "Output", 1.0f, false } },
              10, { { "delta", "Delta", 0.0f, true } } },
            { "stereoWithStereoSidechain", vst3 | lv2, 2, 2,
              { { "threshold", "Threshold", -40.0f, false }, { "extSc", "External SC", 1.0f, true },
                { "scHpfFreq", "SC HPF Freq", 200.0f, false }, { "scHpfSlope", "SC HPF Slope", 1.0f, true },
                { "output", "Output", -1.0f, false } },
              9, { { "extSc", "External SC", 0.0f, true } } },
            { "stereoSidechainUnused", vst3 | lv2, 2, 2,
              { { "threshold", "Threshold", -33.0f, false }, { "stereoLink", "Stereo Link", 40.0f, false },
                { "scBellGain", "Bell Bias", 6.0f, false }, { "scBellFreq", "Bell Freq", 2000.0f, false },
                { "output", "Output", 3.0f, false } },
              7, { { "extSc", "External SC", 1.0f, true }, { "msBalance", "Mid/Side", 0.0f, false } } },
            { "stereoWithMonoSidechain", vst3, 2, 1,
              { { "threshold", "Threshold", -38.0f, false }, { "extSc", "External SC", 1.0f, true },
                { "detMode", "Detection", 1.0f, true }, { "autoGain", "Auto Gain", 1.0f, true },
                { "output", "Output", -2.0f, false } },
              12, { { "threshold", "Threshold", -20.0f, false } } },
            { "mono", vst3, 1, 0,
              { { "threshold", "Threshold", -24.0f, false }, { "msBalance", "Mid/Side", 0.0f, false },
                { "output", "Output", 1.5f, false } },
              5, { { "scLpfFreq", "SC LPF Freq", 3000.0f, false }, { "scLpfSlope", "SC LPF Slope", 0.0f, true } } },
            { "monoWithStereoSidechain", vst3, 1, 2,
              { { "threshold", "Threshold", -36.0f, false }, { "extSc", "External SC", 1.0f, true },
                { "output", "Output", -4.0f, false } },
              8, { { "extSc", "External SC", 0.0f, true } } },
            { "monoWithMonoSidechain", vst3, 1, 1,
              { { "threshold", "Threshold", -36.0f, false }, { "extSc", "External SC", 1.0f, true },
                { "scBellQ", "Bell Q", 4.0f, false }, { "scBellGain", "Bell Bias", -9.0f, false },
                { "output", "Output", 2.0f, false } },
              11, { { "autoGain", "Auto Gain", 1.0f, true } } },
        };
        return all;
    }

    // The side-chain entry is added even when it is disabled, so the layout has two input buses in
    // every scenario. A count other than 0 or 1 becomes stereo.
    inline juce::AudioProcessor::BusesLayout layoutOf (const Scenario& s)
    {
        auto set = [] (int channels)
        {
            return channels == 0 ? juce::AudioChannelSet::disabled()
                                 : (channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        };
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set (s.mainChannels));
        layout.inputBuses.add (set (s.sidechainChannels));
        layout.outputBuses.add (set (s.mainChannels));
        return layout;
    }

    // Input of host channel `channel` (the main bus first, then the side-chain):
    // loud enough in a few bands for the detector to act, different per channel.
    inline float inputSample (int channel, long long index)
    {
        const double t = (double) index / kSampleRate;
        constexpr double twoPi = 6.283185307179586;
        // The main channels get 350 and 479.5 Hz, the side-chain 1700 and 2329 Hz, so swapped or
        // mixed-up channels change the output.
        const double base = channel < 2 ? 350.0 : 1700.0;
        const double f = base * (1.0 + 0.37 * (channel % 2));
        // Moves between 0.2 and 1.0 twice a second. In a 7090-sample run it climbs from 0.6 to its
        // top at sample 6000 and then starts to fall.
        const double swell = 0.6 + 0.4 * std::sin (twoPi * 2.0 * t);
        // The peak cannot exceed 0.35 + 0.2 + 0.05 = 0.6, so the input stays below full scale.
        return (float) (swell * (0.35 * std::sin (twoPi * f * t) + 0.2 * std::sin (twoPi * 3.1 * f * t + channel))
                        + 0.05 * std::sin (twoPi * 9000.0 * t));
    }

    // Plays a scenario through a processor (the product itself or a hosted
    // plug-in) whose buses are already set, and returns the main output,
    // channel after channel. `setParameter` applies one setting.
    template <typename SetParameter>
    std::vector<float> play (juce::AudioProcessor& processor, const Scenario& s, SetParameter&& setParameter)
    {
        processor.setNonRealtime (true); // no wall-clock resets: both runs see the same blocks
        processor.setRateAndBufferSizeDetails (kSampleRate, kMaxBlockSize);
        processor.prepareToPlay (kSampleRate, kMaxBlockSize);
        // Applied after preparation, so the processor receives them as changes while it is already
        // prepared.
        for (const auto& setting : s.initial)
            setParameter (setting);

        // The full length is needed before playing because it is the distance between channels in
        // the output.
        long long total = 0;
        for (int size : blockSizes())
            total += size;

        // Input and output share one buffer, so it needs room for whichever side has more
        // channels.
        const int hostChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        // For stereo this is 14180 floats: the left channel from index 0, the right from 7090.
        std::vector<float> output ((size_t) (total * s.mainChannels));
        juce::AudioBuffer<float> buffer (hostChannels, kMaxBlockSize);
        juce::MidiBuffer midi;
        long long position = 0;
        for (size_t block = 0; block < blockSizes().size(); ++block)
        {
            // Changes land on a block boundary, before the block is processed, so the point of
            // change is the same in each run.
            if ((int) block == s.automationBlock)
                for (const auto& setting : s.automation)
                    setParameter (setting);

            const int n = blockSizes()[block];
            // Contents are not kept, since each sample is rewritten below. The last argument
            // reuses the memory allocated for 512 samples when a block is shorter.
            buffer.setSize (hostChannels, n, false, false, true);
            // Side-chain channels are numbered from 2 whatever the main width: with a mono main
            // bus, host channel 1 becomes input channel 2 and gets the 1700 Hz signal.
            for (int ch = 0; ch < hostChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, inputSample (ch < s.mainChannels ? ch : 2 + ch - s.mainChannels, position + i));
            processor.processBlock (buffer, midi);
            // Only the main channels are kept; whatever the processor leaves in the side-chain
            // channels is dropped.
            for (int ch = 0; ch < s.mainChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    output[(size_t) (ch * total + position + i)] = buffer.getSample (ch, i);
            position += n;
        }
        processor.releaseResources();
        return output;
    }

    inline juce::File referenceFile (const juce::File& folder, const Scenario& s)
    {
        return folder.getChildFile (juce::String (s.name) + ".f32");
    }

    // Stores bare floats in the machine's byte order, without a header, replacing an existing
    // file. Returns false when the write fails.
    inline bool writeReference (const juce::File& folder, const Scenario& s, const std::vector<float>& samples)
    {
        return referenceFile (folder, s).replaceWithData (samples.data(), samples.size() * sizeof (float));
    }

    // A file that cannot be loaded gives an empty vector, which a comparison with real output
    // reports as a difference.
    inline std::vector<float> readReference (const juce::File& folder, const Scenario& s)
    {
        juce::MemoryBlock data;
        if (! referenceFile (folder, s).loadFileAsData (data))
            return {};
        // Integer division drops an incomplete float at the end: 10 bytes give 2 samples and 8
        // bytes are copied.
        std::vector<float> samples (data.getSize() / sizeof (float));
        data.copyTo (samples.data(), 0, samples.size() * sizeof (float));
        return samples;
    }
} // namespace hostcheck
