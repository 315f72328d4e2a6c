#pragma once

#include <juce_core/juce_core.h>

namespace fuzzscratch
{
    // The one scratch file of this fuzz process, in a folder of its own that
    // is removed at exit. Its path has the same length in every run.
    const juce::File& scratchFile (const char* fileName);

    // Replaces the file's bytes in place. Unlike File::replaceWithData it
    // makes no temporary file with a random name, so the work an input
    // causes, and the coverage the fuzzer sees, depend on the input alone.
    bool writeScratchFile (const juce::File& file, const void* data, size_t size);
}
