#pragma once

#include "support/MessagePump.h"
#include "support/TestScreen.h"

#include "PluginProcessor.h"
#include "display/DetectorEqDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <map>
#include <memory>

// Small helpers shared by the display tests: a prepared processor, parameter
// access by ID, a desktop window that puts a display on screen, and a mouse
// that sends real events through the window's peer.
namespace displaytest
{
    // Runs the message loop until nothing is pending (posted callbacks included).
    inline void pumpMessages (int maxMessages = 200) { messagepump::pumpPending (maxMessages); }

    inline std::unique_ptr<DUVodADAudioProcessor> makePreparedProcessor (double sampleRate = 48000.0)
    {
        auto processor = std::make_unique<DUVodADAudioProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, 512);
        processor->prepareToPlay (sampleRate, 512);
        return processor;
    }

    inline void setPlain (DUVodADAudioProcessor& processor, const char* id, double plain)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (plain)));
    }

    inline double plain (DUVodADAudioProcessor& processor, const char* id)
    {
        auto* parameter = processor.apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // Counts the change gestures the host would see, per parameter index.
    struct GestureCounter : juce::AudioProcessorListener
    {
        explicit GestureCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~GestureCounter() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

        int begun (const juce::RangedAudioParameter* p) const { return count (begins, p); }
        int ended (const juce::RangedAudioParameter* p) const { return count (ends, p); }
        int totalBegun() const
        {
            int total = 0;
            for (auto& entry : begins)
                total += entry.second;
            return total;
        }

        juce::AudioProcessor& processor;
        std::map<int, int> begins, ends;

    private:
        static int count (const std::map<int, int>& counts, const juce::RangedAudioParameter* p)
        {
            const auto it = counts.find (p->getParameterIndex());
            return it == counts.end() ? 0 : it->second;
        }
    };

    // Parallel test processes share one virtual screen; a window that another
    // process has just closed can make a harmless X request fail, which the
    // default X error handler turns into an exit.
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

    // A top-level window holding one display, like an editor does.
    class HostWindow : public juce::Component
    {
    public:
        HostWindow (DetectorEqDisplay& displayToHost, int width, int height)
            : display (displayToHost)
        {
            ignoreXErrors();
            setSize (width, height);
            addAndMakeVisible (display);
            display.setBounds (getLocalBounds());
            addToDesktop (0);
            setVisible (true);
        }

        ~HostWindow() override
        {
            removeChildComponent (&display);
            removeFromDesktop();
        }

        // Wheel events the display passed on to its parent.
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelEventsReceived; }

    private:
        testscreen::Turn screenTurn; // declared first: held before the window appears

    public:
        DetectorEqDisplay& display;
        int wheelEventsReceived = 0;
    };

    // Mouse events delivered through the window's peer, so that JUCE routes
    // them, counts clicks and reports drags as it does for a real mouse. The
    // window is brought to the front first, as the windows of a test overlap.
    class Mouse
    {
    public:
        explicit Mouse (juce::Component& window) : peer (window.getPeer())
        {
            window.toFront (false);
        }

        void move (juce::Point<float> p) { send (p, juce::ModifierKeys (mods)); }

        void press (juce::Point<float> p, juce::ModifierKeys modifiers = {}, bool right = false)
        {
            mods = modifiers.getRawFlags();
            send (p, juce::ModifierKeys (mods)); // the pointer arrives before the button goes down
            send (p, juce::ModifierKeys (mods | (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier)));
            buttons = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        }

        void dragTo (juce::Point<float> p, juce::ModifierKeys modifiers = {})
        {
            mods = modifiers.getRawFlags();
            send (p, juce::ModifierKeys (mods | buttons));
        }

        void release (juce::Point<float> p)
        {
            buttons = 0;
            send (p, juce::ModifierKeys (mods));
            mods = 0;
        }

        void click (juce::Point<float> p, juce::ModifierKeys modifiers = {}, bool right = false)
        {
            press (p, modifiers, right);
            release (p);
        }

        void doubleClick (juce::Point<float> p)
        {
            click (p);
            click (p);
            time += 1000; // the next click starts a new count
        }

        void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys modifiers = {}, int steps = 8)
        {
            press (from, modifiers);
            for (int i = 1; i <= steps; ++i)
                dragTo (from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps)), modifiers);
            release (to);
            time += 1000;
        }

        void wheel (juce::Point<float> p, float deltaY, juce::ModifierKeys modifiers = {})
        {
            mods = modifiers.getRawFlags();
            send (p, juce::ModifierKeys (mods));
            juce::MouseWheelDetails details {};
            details.deltaX = 0.0f;
            details.deltaY = deltaY;
            details.isReversed = false;
            details.isSmooth = false;
            details.isInertial = false;
            time += 50;
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, time, details);
            mods = 0;
        }

    private:
        void send (juce::Point<float> p, juce::ModifierKeys m)
        {
            juce::ModifierKeys::currentModifiers = m;
            time += 20;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, m,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        }

        juce::ComponentPeer* peer = nullptr;
        int mods = 0;
        int buttons = 0;
        juce::int64 time = juce::Time::currentTimeMillis();
    };
} // namespace displaytest
