// Runs fuzz inputs through a fuzz target without libFuzzer: every file named
// on the command line, or every file inside a folder named there. Used to
// replay the committed corpus in ordinary builds.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
    void addInputs (const juce::File& path, juce::Array<juce::File>& inputs)
    {
        if (path.isDirectory())
        {
            auto files = path.findChildFiles (juce::File::findFiles, true);
            files.sort();
            inputs.addArray (files);
        }
        else if (path.existsAsFile())
        {
            inputs.add (path);
        }
    }
} // namespace

int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);

    juce::Array<juce::File> inputs;
    for (int i = 1; i < argc; ++i)
        addInputs (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]), inputs);

    if (inputs.isEmpty())
    {
        std::fprintf (stderr, "no inputs found\n");
        return 1;
    }

    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        if (! input.loadFileAsData (bytes))
            return 1;
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }

    std::printf ("replayed %d inputs\n", inputs.size());
    return 0;
}
