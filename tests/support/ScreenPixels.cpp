/*
 * Copies a rectangle of the X root window into a JUCE image. The Xlib functions are looked up at
 * run time with dlopen and dlsym, so a missing library or symbol gives an empty image, as do an
 * empty area and a display that cannot be opened. Each call opens its own connection and closes it
 * once the pixels are copied.
 */
#include "ScreenPixels.h"

#include <dlfcn.h>

// Xlib's own headers stay in this file: their macros clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace screenpixels
{
    juce::Image grab (juce::Rectangle<int> area)
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);
        if (x11 == nullptr || area.isEmpty())
            return {};

        auto openDisplay = reinterpret_cast<Display* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
        auto closeDisplay = reinterpret_cast<int (*) (Display*)> (dlsym (x11, "XCloseDisplay"));
        auto getImage = reinterpret_cast<XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int)> (dlsym (x11, "XGetImage"));
        auto sync = reinterpret_cast<int (*) (Display*, Bool)> (dlsym (x11, "XSync"));
        if (openDisplay == nullptr || closeDisplay == nullptr || getImage == nullptr || sync == nullptr)
            return {};

        // A null name makes Xlib use the DISPLAY environment variable.
        auto* display = openDisplay (nullptr);
        if (display == nullptr)
            return {};
        sync (display, False);

        juce::Image result;
        const auto root = RootWindow (display, DefaultScreen (display));
        if (auto* image = getImage (display, root, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                    (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
        {
            result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    // XGetPixel and XDestroyImage are macros that call through pointers held in
                    // the XImage, so neither needs a dlsym lookup.
                    const auto pixel = XGetPixel (image, x, y);
                    // The shifts fit a layout with red in bits 16 to 23, green in 8 to 15 and blue
                    // in 0 to 7: 0xFF8040 becomes 255, 128, 64.
                    result.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & image->red_mask) >> 16),
                                                           (juce::uint8) ((pixel & image->green_mask) >> 8),
                                                           (juce::uint8) (pixel & image->blue_mask)));
                }
            XDestroyImage (image);
        }
        closeDisplay (display);
        return result;
    }
}
