#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brimelrender
{
    // The report's text font: the framework's default sans-serif typeface in
    // bold at a height in pixels, drawing exactly as juce::Font (height,
    // juce::Font::bold) does. Its face is found the way the framework finds
    // it, but without building the framework's font list, and its glyphs load
    // far faster: the framework looks up the kerning of every glyph it loads
    // against every character of the font (about 0.4 ms a glyph with a large
    // font), this one only against partners up to the end of the extended
    // Latin letters. (Kerning with characters beyond them is left out.)
    // Glyphs load on first use: draw with it on one thread at a time.
    juce::Font reportFont (float height);
}
