// Fuzz target: arbitrary bytes as a preset file. A file either loads as one
// "Load preset" undo step that restores everything it changed, or changes
// nothing at all; the parameters stay sound either way. The renderer's check
// of a preset file runs first: it changes nothing, and what it accepts loads.
#include "PresetFileCheck.h"
#include "ScratchFile.h"
#include "StateFuzzHost.h"

namespace
{
    StateFuzzHost& host()
    {
        static auto* instance = new StateFuzzHost();
        return *instance;
    }

    const juce::File& presetFile() { return fuzzscratch::scratchFile ("Fuzzed.brpreset"); }
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuceForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fuzzed = host();
    fuzzed.resetForNextInput();
    const auto defaults = fuzzed.stateText();

    if (! fuzzscratch::writeScratchFile (presetFile(), data, size))
        fuzzFailure ("could not write the preset file");

    const bool acceptedByRenderer = brimelrender::checkPresetFile (presetFile(), fuzzed.apvts).isEmpty();
    if (fuzzed.stateText() != defaults || ! fuzzed.undoManager.getUndoDescriptions().isEmpty())
        fuzzFailure ("the renderer's preset check changed something");

    const bool loaded = fuzzed.presetManager.loadPreset (presetFile());
    if (acceptedByRenderer && ! loaded)
        fuzzFailure ("a preset the renderer accepted did not load");
    fuzzed.checkParametersAreSound();
    fuzzed.apvts.copyState(); // JUCE's own write-back must find nothing left to correct

    auto& undo = fuzzed.undoManager;
    const auto steps = undo.getUndoDescriptions();
    if (! loaded)
    {
        if (! steps.isEmpty() || fuzzed.stateText() != defaults || fuzzed.presetManager.currentName.isNotEmpty())
            fuzzFailure ("a file that did not load changed something");
        return 0;
    }

    if (steps.size() > 1 || (steps.size() == 1 && steps[0] != "Load preset"))
        fuzzFailure ("a preset load took more than one undo step");
    if (steps.size() == 1)
        undo.undo();
    if (fuzzed.stateText() != defaults)
        fuzzFailure ("undoing a preset load did not restore every parameter");
    return 0;
}
