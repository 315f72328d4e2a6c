#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace brimelrender
{
    enum class ContainerKind { unknown, wav, aiff, flac };

    // What a look at an input's own bytes found, before any decoder trusts
    // its header: the container (by content, not by file name), whether it
    // can be rendered, and how many sample frames its audio data really holds.
    struct Inspection
    {
        ContainerKind kind = ContainerKind::unknown;
        juce::String problem;        // why it cannot be rendered, following "it": "is damaged (...)"; empty when it can
        bool unreadable = false;     // the problem is damage or an encoding that cannot be decoded
        juce::String warning;        // renderable, but the user should know (no file name in it)
        juce::int64 framesHeld = -1;      // frames the data delivers; -1 when the reader's count stands
        juce::int64 framesAnnounced = -1; // what the header claims (a decoder may cut it down silently)
        bool cancelled = false;
    };

    // Walks the file's chunks (WAV, AIFF) or decodes it once (FLAC) and checks
    // what the header claims against what follows. A FLAC scan stops early
    // when "cancel" becomes true.
    Inspection inspectAudioFile (const juce::File& file, const std::atomic<bool>* cancel);

    // The container the first bytes announce.
    ContainerKind containerOf (const void* head, size_t numBytes);
}
