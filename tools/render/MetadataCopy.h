#pragma once

#include <juce_core/juce_core.h>

namespace brimelrender
{
    // The most markers, loops, labels and notes an output carries over (JUCE's
    // AIFF writer pairs every marker with every label, so the bound also bounds its time).
    constexpr int kMaxCopiedEntries = 256;

    // The input's metadata as it may be handed to a writer of the same format.
    // JUCE's writers trust the counts ("NumCuePoints" and the like) and size
    // their chunks from them, so every count is recomputed from the entries
    // the reader really found, and bounded; entries beyond it are dropped.
    juce::StringPairArray boundedMetadata (const juce::StringPairArray& readerMetadata);
}
