#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace brimelrender
{
    // A software RGB image (Image::RGB) as the bytes of an 8-bit RGB PNG file.
    // Bands of rows are compressed at once on several threads (zlib level 1,
    // no row filter), each as its own run of the one compressed stream: the
    // report's large flat areas compress about as well that way and the
    // picture is ready in a fraction of the time of a single pass.
    std::vector<unsigned char> encodePng (const juce::Image& image);

    // Writes the image as PNG. The file is written beside the target and
    // moved into place when complete. Returns an error text, empty on success.
    juce::String writePngFile (const juce::Image& image, const juce::File& file);

    // Writes bytes into a file that already exists or is new; false on failure.
    bool writeBytes (const std::vector<unsigned char>& bytes, const juce::File& file);
}
