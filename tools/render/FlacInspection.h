#pragma once

#include "InputInspection.h"

namespace brimelrender
{
    // Decodes the FLAC stream (after an ID3 tag, if any) once, without
    // keeping the audio, and checks every frame against the stream header:
    // channels, bit depth and rate must agree, every frame must decode, and
    // the frames that arrive are counted. Stops early when "cancel" turns true.
    Inspection inspectFlac (const juce::File& file, const std::atomic<bool>* cancel);
}
