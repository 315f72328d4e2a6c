#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Gives a component the keyboard, and keeps it there for a moment while the
// window system settles. A request made from a pop-up menu's result callback is
// otherwise lost on X11: the closing menu window still holds the focus, and
// when the focus comes back the window hands it to whatever had it before the
// menu opened. The request ends early when the component is hidden or deleted,
// or when a mouse button is pressed anywhere (the user chose something else).
void grabKeyboardFocusWhenWindowActive (juce::Component& component);

// A text box selects all when it gains the focus; taking the focus back must
// not select over what was typed already.
void grabKeyboardFocusKeepingSelection (juce::TextEditor& textBox);
