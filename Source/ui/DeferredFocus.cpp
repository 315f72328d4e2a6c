#include "DeferredFocus.h"

namespace
{
    // Lives until its watch ends or its component is deleted, whichever comes
    // first, so it never outlives the editor (or the plug-in's code).
    class FocusRequest : private juce::Timer,
                         private juce::FocusChangeListener,
                         private juce::ComponentListener
    {
    public:
        explicit FocusRequest (juce::Component& c) : target (&c)
        {
            juce::Desktop::getInstance().addFocusChangeListener (this);
            c.addComponentListener (this);
            startTimer (kTickMs);
        }

        ~FocusRequest() override
        {
            if (target != nullptr)
                target->removeComponentListener (this);
            juce::Desktop::getInstance().removeFocusChangeListener (this);
        }

    private:
        static constexpr int kTickMs = 15;
        static constexpr int kWatchTicks = 40; // 0.6 s: the menu window is gone well before

        bool finished() const
        {
            return target == nullptr || ! target->isShowing() || mousePressedSinceRequest() || ticks > kWatchTicks;
        }

        void timerCallback() override
        {
            ++ticks;
            if (finished())
            {
                delete this;
                return;
            }

            auto* peer = target->getPeer();
            if (peer == nullptr || ! peer->isFocused() || ! target->hasKeyboardFocus (false))
                grabKeepingSelection();
        }

        void componentBeingDeleted (juce::Component&) override { delete this; }

        // The window handed the focus back to an earlier holder: take it at once.
        void globalFocusChanged (juce::Component* focused) override
        {
            if (focused != nullptr && ! finished() && focused != target.getComponent())
                grabKeepingSelection();
        }

        void grabKeepingSelection()
        {
            if (auto* textBox = dynamic_cast<juce::TextEditor*> (target.getComponent()))
                grabKeyboardFocusKeepingSelection (*textBox);
            else
                target->grabKeyboardFocus();
        }

        // The latest press of any pointer (event times follow the window system's clock).
        static juce::Time latestMouseDown()
        {
            juce::Time latest;
            for (auto& source : juce::Desktop::getInstance().getMouseSources())
                latest = juce::jmax (latest, source.getLastMouseDownTime());
            return latest;
        }

        bool mousePressedSinceRequest() const { return latestMouseDown() != downBeforeRequest; }

        juce::Component::SafePointer<juce::Component> target;
        const juce::Time downBeforeRequest = latestMouseDown();
        int ticks = 0;
    };
} // namespace

void grabKeyboardFocusKeepingSelection (juce::TextEditor& textBox)
{
    const auto selection = textBox.getHighlightedRegion();
    const auto caret = textBox.getCaretPosition();
    textBox.grabKeyboardFocus();
    if (selection.isEmpty())
        textBox.setCaretPosition (caret);
    else
        textBox.setHighlightedRegion (selection);
}

void grabKeyboardFocusWhenWindowActive (juce::Component& component)
{
    component.grabKeyboardFocus();
    new FocusRequest (component); // deletes itself
}
