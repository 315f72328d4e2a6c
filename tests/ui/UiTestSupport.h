#pragma once

#include "support/MessagePump.h"
#include "support/TestScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>

namespace uitest
{
    // Runs the message loop for a while (timers and repaints included).
    inline void pumpMessages (int milliseconds = 40) { messagepump::pumpFor (milliseconds); }

    using messagepump::pumpUntil;

    // A JUCE application installs X error handlers that ignore the errors a bare
    // X server without a window manager provokes (missing WM atoms); a test
    // binary is no JUCE application, so it installs the same kind of handler.
    inline void ignoreXErrors()
    {
        static bool installed = false;
        if (installed)
            return;

        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        juce::Desktop::getInstance().getDisplays(); // opens the display connection
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            {
                setHandler ([] (void*, void*) { return 0; });
                installed = true;
            }
    }

    // Test processes run in parallel against one X server with one pointer: only
    // one test at a time puts windows on it and moves the pointer.
    using ScreenLock = testscreen::Turn;

    // The X server's test extension on a connection of our own: it moves the one
    // system pointer and presses its buttons, so the window receives the same
    // events a user's mouse would produce. Loaded at run time; absent when the
    // libraries or the extension are missing.
    class XTestPointer
    {
    public:
        static XTestPointer& instance()
        {
            static XTestPointer pointer;
            return pointer;
        }

        bool available() const { return display != nullptr; }

        void moveTo (juce::Point<int> screen) { fakeMotion (display, -1, screen.x, screen.y, 0); sync (display, 0); }
        void button (unsigned int number, bool down) { fakeButton (display, number, down ? 1 : 0, 0); sync (display, 0); }
        void controlKey (bool down) { fakeKey (display, controlKeycode, down ? 1 : 0, 0); sync (display, 0); }

        // Presses and releases the key of an X keysym (Latin-1 characters are their own keysyms).
        void tapKey (unsigned long keysym)
        {
            const auto keycode = keysymToKeycode (display, keysym);
            fakeKey (display, keycode, 1, 0);
            fakeKey (display, keycode, 0, 0);
            sync (display, 0);
        }

        // One notch of the wheel: buttons 4 (up) and 5 (down) on X11.
        void wheelNotch (bool up)
        {
            const unsigned int number = up ? 4 : 5;
            fakeButton (display, number, 1, 0);
            fakeButton (display, number, 0, 0);
            sync (display, 0);
        }

        XTestPointer (const XTestPointer&) = delete;
        XTestPointer& operator= (const XTestPointer&) = delete;

    private:
        XTestPointer()
        {
            auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);
            auto* xtst = dlopen ("libXtst.so.6", RTLD_LAZY);
            if (x11 == nullptr || xtst == nullptr)
                return;

            auto openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
            keysymToKeycode = reinterpret_cast<unsigned char (*) (void*, unsigned long)> (dlsym (x11, "XKeysymToKeycode"));
            auto queryExtension = reinterpret_cast<int (*) (void*, int*, int*, int*, int*)> (dlsym (xtst, "XTestQueryExtension"));
            sync = reinterpret_cast<int (*) (void*, int)> (dlsym (x11, "XSync"));
            fakeMotion = reinterpret_cast<int (*) (void*, int, int, int, unsigned long)> (dlsym (xtst, "XTestFakeMotionEvent"));
            fakeButton = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtst, "XTestFakeButtonEvent"));
            fakeKey = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtst, "XTestFakeKeyEvent"));
            if (openDisplay == nullptr || keysymToKeycode == nullptr || queryExtension == nullptr || sync == nullptr
                || fakeMotion == nullptr || fakeButton == nullptr || fakeKey == nullptr)
                return;

            auto* connection = openDisplay (nullptr);
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;
            if (connection == nullptr || ! queryExtension (connection, &eventBase, &errorBase, &major, &minor))
                return;

            controlKeycode = keysymToKeycode (connection, 0xffe3); // Control_L
            display = connection;
        }

        void* display = nullptr;
        unsigned int controlKeycode = 0;
        unsigned char (*keysymToKeycode) (void*, unsigned long) = nullptr;
        int (*sync) (void*, int) = nullptr;
        int (*fakeMotion) (void*, int, int, int, unsigned long) = nullptr;
        int (*fakeButton) (void*, unsigned int, int, unsigned long) = nullptr;
        int (*fakeKey) (void*, unsigned int, int, unsigned long) = nullptr;
    };

    // A real window on the X server, driven by real pointer events from the X
    // server's test extension: they take the operating system's path through the
    // window's peer and the framework's mouse source, and the live pointer
    // position the framework queries agrees with them. Every action waits until
    // the window has received its event. (Without the extension, events are
    // handed to the peer directly.)
    class TestWindow
    {
    public:
        explicit TestWindow (juce::Component& contentToShow, juce::Rectangle<int> screenBounds = { 420, 240, 640, 400 })
            : content (contentToShow)
        {
            ignoreXErrors();
            content.setBounds (screenBounds);
            content.setOpaque (true);
            content.addToDesktop (0);
            content.setVisible (true);
            content.addMouseListener (&watcher, true);
            pumpMessages();

            // Paint once now, so whatever a paint records (knob ring squares) is in place.
            juce::Image image (juce::Image::ARGB, juce::jmax (1, content.getWidth()), juce::jmax (1, content.getHeight()), true);
            juce::Graphics g (image);
            content.paintEntireComponent (g, true);

            park();
        }

        ~TestWindow()
        {
            releaseButtons();
            content.removeMouseListener (&watcher);
            content.removeFromDesktop();
            pumpMessages();
        }

        // Puts the pointer in a screen corner no test window covers.
        void park()
        {
            const juce::Point<int> corner (1915, 1075);
            if (xtest.available())
                xtest.moveTo (corner);
            else
                inject (content.getLocalPoint (nullptr, corner.toFloat()), {});
            pumpMessages (10);
        }

        // Positions are in the coordinates of the given component.
        void move (juce::Component& c, juce::Point<float> p) { moveOrDrag (c, p, {}); }
        void drag (juce::Component& c, juce::Point<float> p, juce::ModifierKeys b = left()) { moveOrDrag (c, p, b); }

        void press (juce::Component& c, juce::Point<float> p, juce::ModifierKeys b = left())
        {
            if (! xtest.available())
                return inject (content.getLocalPoint (&c, p), b);

            const int downsBefore = watcher.downs;
            lastPress = { juce::Desktop::getMousePosition(), juce::Time::getMillisecondCounter() };
            if (b.isCtrlDown())
                xtest.controlKey (true);
            xtest.button (buttonNumber (b), true);
            heldButton = buttonNumber (b);
            heldControl = b.isCtrlDown();
            if (! pumpUntil ([&] { return watcher.downs > downsBefore; }, 500))
                ADD_FAILURE() << "the window never received the button press";
        }

        void release (juce::Component& c, juce::Point<float> p)
        {
            if (! xtest.available())
                return inject (content.getLocalPoint (&c, p), {});

            const int upsBefore = watcher.ups;
            releaseButtons();
            if (! pumpUntil ([&] { return watcher.ups > upsBefore; }, 500))
                ADD_FAILURE() << "the window never received the button release";
        }

        void click (juce::Component& c, juce::Point<float> p, juce::ModifierKeys b = left())
        {
            waitOutDoubleClick (content.localPointToGlobal (content.getLocalPoint (&c, p)).roundToInt());
            move (c, p);
            press (c, p, b);
            release (c, p);
        }

        void doubleClick (juce::Component& c, juce::Point<float> p)
        {
            click (c, p);
            press (c, p);
            release (c, p);
        }

        // Types plain characters (digits, lower-case letters, '.', '-', space) on the
        // real keyboard, then Return when asked; keys go wherever the window system
        // and the framework send them.
        void type (const juce::String& text, bool thenReturn = true)
        {
            if (! xtest.available())
                return;
            for (auto character : text)
            {
                xtest.tapKey ((unsigned long) character);
                pumpMessages (15);
            }
            if (thenReturn)
            {
                xtest.tapKey (0xff0d); // Return
                pumpMessages (30);
            }
        }

        // Turns the real wheel by notches (positive = up) where the pointer is now.
        void wheel (int notches)
        {
            if (! xtest.available())
                return;
            for (int i = 0; i < std::abs (notches); ++i)
            {
                const int wheelsBefore = watcher.wheels;
                xtest.wheelNotch (notches > 0);
                pumpUntil ([&] { return watcher.wheels > wheelsBefore; }, 500);
            }
        }

        static juce::ModifierKeys left()  { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
        static juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

        ScreenLock screenLock;
        juce::Component& content;

    private:
        // Sees every mouse event the window delivers.
        struct EventWatcher : juce::MouseListener
        {
            juce::Point<int> lastScreenPosition { INT32_MIN, INT32_MIN };
            int downs = 0, ups = 0, wheels = 0;
            void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { note (e); ++wheels; }
            void note (const juce::MouseEvent& e) { lastScreenPosition = e.getScreenPosition(); }
            void mouseMove (const juce::MouseEvent& e) override  { note (e); }
            void mouseEnter (const juce::MouseEvent& e) override { note (e); }
            void mouseDrag (const juce::MouseEvent& e) override  { note (e); }
            void mouseDown (const juce::MouseEvent& e) override  { note (e); ++downs; }
            void mouseUp (const juce::MouseEvent& e) override    { note (e); ++ups; }
        };

        // A press near the previous one within the double-click time would count as
        // its second click.
        void waitOutDoubleClick (juce::Point<int> nextPress)
        {
            constexpr juce::uint32 kDoubleClickMs = 450;
            const auto elapsed = juce::Time::getMillisecondCounter() - lastPress.second;
            if (lastPress.first.getDistanceFrom (nextPress) < 12 && elapsed < kDoubleClickMs)
                pumpMessages ((int) (kDoubleClickMs - elapsed));
        }

        static unsigned int buttonNumber (juce::ModifierKeys b)
        {
            if (b.isRightButtonDown())  return 3;
            if (b.isMiddleButtonDown()) return 2;
            return 1;
        }

        void releaseButtons()
        {
            if (! xtest.available())
                return;
            if (heldButton != 0)
                xtest.button (heldButton, false);
            if (heldControl)
                xtest.controlKey (false);
            heldButton = 0;
            heldControl = false;
        }

        void moveOrDrag (juce::Component& c, juce::Point<float> p, juce::ModifierKeys buttons)
        {
            const auto inWindow = content.getLocalPoint (&c, p);
            if (! xtest.available())
                return inject (inWindow, buttons);

            // Arrive from the neighbouring pixel, as a real pointer does, so the
            // target sees a motion and not only an enter.
            const auto onScreen = content.localPointToGlobal (inWindow).roundToInt();
            for (auto step : { onScreen.translated (-1, 0), onScreen })
            {
                if (juce::Desktop::getMousePosition() == step)
                    continue;
                xtest.moveTo (step);
                if (! pumpUntil ([&] { return watcher.lastScreenPosition == step; }, 500))
                    ADD_FAILURE() << "the window never saw the pointer arrive at " << step.toString()
                                  << " (last seen at " << watcher.lastScreenPosition.toString() << ")";
            }
        }

        // The fallback: events handed straight to the window's peer.
        void inject (juce::Point<float> inWindow, juce::ModifierKeys buttons)
        {
            auto* peer = content.getPeer();
            if (peer == nullptr)
                return;
            juce::ModifierKeys::currentModifiers = buttons;
            juce::Desktop::setMousePosition (content.localPointToGlobal (inWindow).roundToInt());
            timeMs = juce::jmax (timeMs + 20, juce::Time::currentTimeMillis());
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, timeMs);
        }

        XTestPointer& xtest = XTestPointer::instance();
        EventWatcher watcher;
        std::pair<juce::Point<int>, juce::uint32> lastPress { { INT32_MIN / 2, 0 }, 0 };
        unsigned int heldButton = 0;
        bool heldControl = false;
        juce::int64 timeMs = juce::Time::currentTimeMillis();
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
