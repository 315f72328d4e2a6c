// The shared code is built without JUCE's FLAC codec because Debian's JUCE
// ships without the bundled libFLAC sources. This file alone compiles JUCE's
// FLAC reader and writer against the system libFLAC, so only the renderer
// depends on it and the plug-ins stay free of it.
#undef JUCE_USE_FLAC
#define JUCE_USE_FLAC 1
#define JUCE_INCLUDE_FLAC_CODE 0

#include "FlacFormat.h"

#include <juce_audio_formats/codecs/juce_FlacAudioFormat.cpp>

namespace brimelrender
{
    std::unique_ptr<juce::AudioFormat> createFlacFormat()
    {
        return std::make_unique<juce::FlacAudioFormat>();
    }
}
