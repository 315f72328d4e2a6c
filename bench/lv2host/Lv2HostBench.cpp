// "brimel_lv2_host_bench FILE.wav URI [instances] [name=value ...]": plays a
// WAV file through one LV2 plug-in the way a host does (JUCE's LV2 hosting,
// 512-sample blocks at the file's rate) and prints the CPU time the
// plug-in's processing took. With one instance the file's channels go to the
// plug-in's first inputs; with one instance per channel (for a mono
// plug-in on a stereo file) channel c goes to instance c. Further inputs
// (side-chains) receive silence. Parameters are set by their names.
//
// Output, one line: "URI frames=N cpu_ns_per_frame=X x_real_time=Y"; the
// fastest of several passes over the file is reported.
//
// "brimel_lv2_host_bench --write-pink FILE.wav" writes the test file: 20 s of
// stereo pink noise at 48 kHz with strong resonances at 315 Hz and 2.52 kHz.
#include "support/TestNoise.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <ctime>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
constexpr int kBlock = 512;
constexpr int kPasses = 5;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1e-9 * static_cast<double> (t.tv_nsec);
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::LV2PluginFormat& format, const juce::String& uri, double rate)
{
    // lilv reads the bundles on LV2_PATH (or the standard folders) when asked to search.
    const auto path = juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {}).replaceCharacter (':', ';');
    format.searchPathsForPlugins (juce::FileSearchPath (path), true, false);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, uri);
    if (types.isEmpty())
    {
        std::cerr << "no LV2 plug-in " << uri << " on LV2_PATH" << std::endl;
        return nullptr;
    }
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types.getFirst(), rate, kBlock, error);
    if (plugin == nullptr)
        std::cerr << "cannot load " << uri << ": " << error << std::endl;
    return plugin;
}

bool setParameter (juce::AudioPluginInstance& plugin, const juce::String& name, float value)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                p->setValueNotifyingHost (ranged->convertTo0to1 (value));
            else if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                p->setValueNotifyingHost (hosted->getValueForText (juce::String (value)));
            else
                p->setValueNotifyingHost (value);
            std::cerr << "  " << name << " = " << p->getText (p->getValue(), 32) << std::endl;
            return true;
        }
    std::cerr << "no parameter named " << name << std::endl;
    return false;
}

// Pink noise (summed first-order filtered white noise) at about -28 dBFS RMS
// with two resonances, channel by channel from its own seed.
int writePinkNoise (const juce::File& file)
{
    constexpr double rate = 48000.0;
    constexpr int channels = 2;
    const int frames = static_cast<int> (20.0 * rate);
    juce::AudioBuffer<float> signal (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
    {
        XorshiftNoise noise;
        noise.state = 0x1357u + 0x1111u * static_cast<uint32_t> (ch);
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        for (int i = 0; i < frames; ++i)
        {
            const double w = noise.nextDouble();
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            double x = 0.03 * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362);
            b6 = w * 0.115926;
            const double t = i / rate;
            x += 0.08 * std::sin (2.0 * juce::MathConstants<double>::pi * 315.0 * t)
               + 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 2520.0 * t);
            signal.setSample (ch, i, static_cast<float> (x));
        }
    }

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                          channels, 24, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (signal, 0, frames))
    {
        std::cerr << "cannot write " << file.getFullPathName() << std::endl;
        return 1;
    }
    return 0;
}

struct Instance
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> buffer;
    int firstChannel = 0; // the file channel its first input receives
};
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--write-pink")
        return writePinkNoise (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (argc < 3)
    {
        std::cerr << "usage: brimel_lv2_host_bench FILE.wav URI [instances] [name=value ...]" << std::endl;
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (argv[1])));
    if (reader == nullptr)
    {
        std::cerr << "cannot read " << argv[1] << std::endl;
        return 2;
    }
    const int fileChannels = static_cast<int> (reader->numChannels);
    const int frames = static_cast<int> (reader->lengthInSamples) / kBlock * kBlock;
    const double rate = reader->sampleRate;
    juce::AudioBuffer<float> source (fileChannels, frames);
    reader->read (&source, 0, frames, 0, true, true);

    const juce::String uri (argv[2]);
    int argIndex = 3;
    int instanceCount = 1;
    if (argc > argIndex && juce::String (argv[argIndex]).containsOnly ("0123456789"))
        instanceCount = juce::jlimit (1, fileChannels, juce::String (argv[argIndex++]).getIntValue());

    juce::LV2PluginFormat format;
    std::vector<Instance> instances (static_cast<size_t> (instanceCount));
    for (int k = 0; k < instanceCount; ++k)
    {
        auto& inst = instances[static_cast<size_t> (k)];
        inst.plugin = load (format, uri, rate);
        if (inst.plugin == nullptr)
            return 1;
        inst.firstChannel = k;
        inst.plugin->prepareToPlay (rate, kBlock);
        for (int a = argIndex; a < argc; ++a)
        {
            const juce::String setting (argv[a]);
            if (! setParameter (*inst.plugin, setting.upToFirstOccurrenceOf ("=", false, false),
                                setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue()))
                return 1;
        }
        const int channels = juce::jmax (inst.plugin->getTotalNumInputChannels(), inst.plugin->getTotalNumOutputChannels());
        inst.buffer.setSize (channels, kBlock);
    }

    const int channelsFed = instanceCount > 1 ? 1 : fileChannels;
    juce::MidiBuffer midi;
    double best = 1e300;
    for (int pass = 0; pass < kPasses; ++pass)
    {
        double cpu = 0.0;
        for (int pos = 0; pos < frames; pos += kBlock)
            for (auto& inst : instances)
            {
                inst.buffer.clear();
                for (int ch = 0; ch < juce::jmin (channelsFed, inst.plugin->getTotalNumInputChannels()); ++ch)
                    inst.buffer.copyFrom (ch, 0, source, inst.firstChannel + ch, pos, kBlock);
                midi.clear();
                const double start = threadCpuSeconds();
                inst.plugin->processBlock (inst.buffer, midi);
                cpu += threadCpuSeconds() - start;
            }
        if (pass > 0) // the first pass settles the plug-ins (and loads their code)
            best = juce::jmin (best, cpu);
    }

    std::cout << uri << " instances=" << instanceCount << " frames=" << frames
              << " cpu_ns_per_frame=" << 1e9 * best / frames << " x_real_time=" << frames / rate / best << std::endl;
    for (auto& inst : instances)
        inst.plugin->releaseResources();
    return 0;
}
