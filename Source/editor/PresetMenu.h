#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The preset menu's items, in order, with their enabled and ticked states.
namespace presetmenu
{
    enum ItemId
    {
        save = 1,
        saveAs = 2,
        deletePreset = 3,
        copySlot = 4,
        resetToDefault = 6,
        noPresets = 999,
        firstPreset = 1000
    };

    struct Entry
    {
        enum class Kind { item, separator, header };
        Kind kind = Kind::item;
        int id = 0;
        juce::String text;
        bool enabled = true;
        bool ticked = false;
    };

    std::vector<Entry> build (const juce::String& currentName, int activeSlot, const juce::StringArray& presetNames);
    juce::PopupMenu toPopupMenu (const std::vector<Entry>& entries);

    // The names shown for preset files: their names without extension, in order.
    juce::StringArray namesOf (const juce::Array<juce::File>& presetFiles);

    // The preset chosen by a menu result, or -1 when the result names none.
    int presetIndexFor (int result, int presetCount) noexcept;
}
