/*
 * Compares two JUCE images and puts the result into words. compare scans row by row and gathers a
 * Difference, in which zero pixels means identical; describe formats that struct for a message.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

// Pixel-for-pixel comparison of two renders of the same size.
namespace imagecompare
{
    struct Difference
    {
        int pixels = 0;   // pixels with any channel differing
        int maxLevel = 0; // largest difference of one channel, 0..255
        juce::Point<int> first { -1, -1 };
    };

    inline Difference compare (const juce::Image& a, const juce::Image& b)
    {
        Difference d;
        // Images of different size are not scanned. They are marked by pixels = -1, so a caller
        // should test for zero rather than for a positive count.
        if (a.getBounds() != b.getBounds())
        {
            d.pixels = -1;
            return d;
        }

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto pa = da.getPixelColour (x, y).getARGB();
                const auto pb = db.getPixelColour (x, y).getARGB();
                if (pa == pb)
                    continue;
                int level = 0;
                // Alpha counts as a channel too. The casts to int keep the subtraction signed:
                // 0x20 against 0x25 gives -5, hence a level of 5, instead of an unsigned wrap.
                for (int shift = 0; shift < 32; shift += 8)
                    level = std::max (level, std::abs (static_cast<int> ((pa >> shift) & 0xff) - static_cast<int> ((pb >> shift) & 0xff)));
                if (d.pixels++ == 0)
                    d.first = { x, y };
                d.maxLevel = std::max (d.maxLevel, level);
            }
        return d;
    }

    inline std::string describe (const Difference& d)
    {
        return std::to_string (d.pixels) + " pixels differ, by up to " + std::to_string (d.maxLevel)
               + " levels, first at " + std::to_string (d.first.x) + ", " + std::to_string (d.first.y);
    }
} // namespace imagecompare
