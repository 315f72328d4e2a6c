#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace brimelrender
{
    // JUCE's FLAC reader and writer, running on the system's libFLAC.
    std::unique_ptr<juce::AudioFormat> createFlacFormat();
}
