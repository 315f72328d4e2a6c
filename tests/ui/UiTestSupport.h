#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <dlfcn.h>

namespace juce
{
    // The framework's own "dispatch one message" step (defined in juce_events);
    // the modal loops that would wrap it are compiled out.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace uitest
{
    // Runs the message loop for a while (timers and repaints included).
    inline void pumpMessages (int milliseconds = 40)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // Runs the message loop until a condition holds (false if it never did).
    template <typename Condition>
    bool pumpUntil (Condition condition, int timeoutMilliseconds = 2000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
    }

    // A JUCE application installs X error handlers that ignore the errors a bare
    // X server without a window manager provokes (missing WM atoms); a test
    // binary is no JUCE application, so it installs the same kind of handler.
    inline void ignoreXErrors()
    {
        static const bool installed = []
        {
            using Handler = int (*) (void*, void*);
            using SetHandler = Handler (*) (Handler);
            if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
                if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                    setHandler ([] (void*, void*) { return 0; });
            return true;
        }();
        juce::ignoreUnused (installed);
    }

    // A real window on the X server. Mouse input goes through the window's peer
    // and the framework's mouse source, and the system pointer is warped along,
    // so hover tests, hit tests and the live pointer position all agree.
    class TestWindow
    {
    public:
        explicit TestWindow (juce::Component& contentToShow, juce::Rectangle<int> screenBounds = { 60, 60, 640, 400 })
            : content (contentToShow)
        {
            ignoreXErrors();
            content.setBounds (screenBounds);
            content.setOpaque (true);
            content.addToDesktop (0);
            content.setVisible (true);
            pumpMessages();

            // Paint once now, so whatever a paint records (knob ring squares) is in place.
            juce::Image image (juce::Image::ARGB, juce::jmax (1, content.getWidth()), juce::jmax (1, content.getHeight()), true);
            juce::Graphics g (image);
            content.paintEntireComponent (g, true);

            // Start with the pointer outside the window, so the first move is a real move.
            park();
        }

        // Moves the pointer off the window.
        void park()
        {
            const auto outside = content.getLocalPoint (nullptr, juce::Point<float> (2.0f, 2.0f));
            send (content, outside, {});
        }

        ~TestWindow()
        {
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
            content.removeFromDesktop();
            pumpMessages();
        }

        // Positions are in the coordinates of the given component.
        void move (juce::Component& c, juce::Point<float> p)                 { send (c, p, {}); }
        void press (juce::Component& c, juce::Point<float> p, juce::ModifierKeys b = left()) { send (c, p, b); }
        void drag (juce::Component& c, juce::Point<float> p, juce::ModifierKeys b = left())  { send (c, p, b); }
        void release (juce::Component& c, juce::Point<float> p)              { send (c, p, {}); }

        void click (juce::Component& c, juce::Point<float> p, juce::ModifierKeys b = left())
        {
            timeMs += 1000; // never part of a double click with the previous one
            move (c, p);
            press (c, p, b);
            release (c, p);
        }

        void doubleClick (juce::Component& c, juce::Point<float> p)
        {
            click (c, p);
            timeMs += 40;
            press (c, p);
            release (c, p);
        }

        static juce::ModifierKeys left()  { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
        static juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

        juce::Component& content;

    private:
        void send (juce::Component& c, juce::Point<float> p, juce::ModifierKeys buttons)
        {
            auto* peer = content.getPeer();
            if (peer == nullptr)
                return;

            const auto inWindow = content.getLocalPoint (&c, p);
            juce::ModifierKeys::currentModifiers = buttons;
            juce::Desktop::setMousePosition (content.localPointToGlobal (inWindow).roundToInt());
            pumpMessages (5);

            timeMs += 20;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, timeMs);
        }

        std::int64_t timeMs = juce::Time::currentTimeMillis();
    };

    // A plain component that counts the presses it receives.
    struct ClickCounter : juce::Component
    {
        int presses = 0;
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
    };

    // Draws a component (and its children) into an ARGB image at its own size.
    inline juce::Image snapshot (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    inline int colourDistance (juce::Colour a, juce::Colour b)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed())
             + std::abs ((int) a.getGreen() - (int) b.getGreen())
             + std::abs ((int) a.getBlue() - (int) b.getBlue());
    }

    // Bounds of the pixels within the tolerance of a colour (opaque enough to count).
    inline juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, int tolerance = 24,
                                                juce::Rectangle<int> region = {})
    {
        if (region.isEmpty())
            region = image.getBounds();
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
            {
                const auto px = image.getPixelAt (x, y);
                if (px.getAlpha() > 200 && colourDistance (px, colour) <= tolerance)
                {
                    x0 = juce::jmin (x0, x); y0 = juce::jmin (y0, y);
                    x1 = juce::jmax (x1, x); y1 = juce::jmax (y1, y);
                }
            }
        return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    inline int countColour (const juce::Image& image, juce::Colour colour, int tolerance = 24)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto px = image.getPixelAt (x, y);
                if (px.getAlpha() > 200 && colourDistance (px, colour) <= tolerance)
                    ++count;
            }
        return count;
    }

    // Bounds of every pixel with any coverage.
    inline juce::Rectangle<int> inkBounds (const juce::Image& image)
    {
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    x0 = juce::jmin (x0, x); y0 = juce::jmin (y0, y);
                    x1 = juce::jmax (x1, x); y1 = juce::jmax (y1, y);
                }
        return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    inline double sumAlpha (const juce::Image& image)
    {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getAlpha();
        return sum;
    }
}
