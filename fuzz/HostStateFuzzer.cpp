// Fuzz target: arbitrary bytes handed to the plug-in as a host state blob.
// A blob may apply a state or nothing; either way the parameters stay sound,
// nothing is left to undo, and whatever was applied survives a save and a
// restore unchanged.
#include "StateFuzzHost.h"

#include <limits>

namespace
{
    StateFuzzHost& host (int index)
    {
        static StateFuzzHost* hosts[2] { nullptr, nullptr };
        if (hosts[index] == nullptr)
            hosts[index] = new StateFuzzHost();
        return *hosts[index];
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuceForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& restored = host (0);
    restored.resetForNextInput();
    restored.setStateInformation (data, (int) size);

    if (restored.undoManager.canUndo() || restored.undoManager.canRedo())
        fuzzFailure ("a restored state left undo history");
    restored.checkParametersAreSound();

    juce::MemoryBlock saved;
    restored.getStateInformation (saved);

    auto& again = host (1);
    again.resetForNextInput();
    again.setStateInformation (saved.getData(), (int) saved.getSize());

    juce::MemoryBlock savedAgain;
    again.getStateInformation (savedAgain);
    if (saved != savedAgain)
        fuzzFailure ("a restored state did not survive a save and restore");
    return 0;
}
