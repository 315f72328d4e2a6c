#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brimelrender
{
    // Writes a software RGB image (Image::RGB) as an 8-bit RGB PNG with fast compression (zlib level 1,
    // one fixed row filter): for the report's large flat areas that is about
    // a fifth of the time of JUCE's own writer at nearly the same size. The
    // file is written beside the target and moved into place when complete.
    // Returns an error text, empty on success.
    juce::String writePngFile (const juce::Image& image, const juce::File& file);
}
