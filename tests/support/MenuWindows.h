#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace menuwindows
{
    // The pop-up menu's own desktop window while one is showing, else nullptr.
    inline juce::Component* visibleMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
                return c;
        return nullptr;
    }

    // Waits for a pop-up menu's own desktop window to appear and returns it
    // (nullptr if none appeared in time).
    inline juce::Component* waitForMenuWindow (int timeoutMilliseconds = 2000)
    {
        juce::Component* menuWindow = nullptr;
        messagepump::pumpUntil ([&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (desktop.getComponent (i)->getName() == "menu")
                    menuWindow = desktop.getComponent (i);
            return menuWindow != nullptr;
        }, timeoutMilliseconds);
        return menuWindow;
    }
} // namespace menuwindows
