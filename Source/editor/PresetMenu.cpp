/*
 * Describes the preset menu as a list of plain entries, then turns that list into a
 * juce::PopupMenu. A preset's position travels inside its item id: build adds firstPreset to the
 * index and presetIndexFor takes it off again. The index only means something for the list the
 * menu was built from, so the files must keep their order and number between building the menu and
 * reading its result.
 */
#include "PresetMenu.h"

namespace presetmenu
{
    namespace
    {
        Entry item (int id, const juce::String& text, bool enabled = true, bool ticked = false)
        {
            return { Entry::Kind::item, id, text, enabled, ticked };
        }

        Entry separator()
        {
            // Id 0 is what a JUCE menu returns when it is dismissed, so only entries that cannot
            // be chosen carry it.
            return { Entry::Kind::separator, 0, {}, false, false };
        }
    }

    std::vector<Entry> build (const juce::String& currentName, int activeSlot, const juce::StringArray& presetNames)
    {
        // Save and Delete need a current preset to act on; without a name they stay visible but
        // disabled.
        const bool named = currentName.isNotEmpty();
        std::vector<Entry> entries {
            item (save, "Save", named),
            item (saveAs, "Save As..."),
            item (deletePreset, "Delete", named),
            separator(),
            item (copySlot, activeSlot == 0 ? "Copy A -> B" : "Copy B -> A"),
            item (resetToDefault, "Reset to Default"),
            separator(),
        };

        if (presetNames.isEmpty())
        {
            // The placeholder is disabled, and its id lies just below firstPreset, so
            // presetIndexFor maps it to -1 too.
            entries.push_back (item (noPresets, "(no presets saved yet)", false));
            return entries;
        }

        entries.push_back ({ Entry::Kind::header, 0, "Presets", false, false });
        // The third preset gets id 1002. The tick compares names exactly, including case.
        for (int i = 0; i < presetNames.size(); ++i)
            entries.push_back (item (firstPreset + i, presetNames[i], true, presetNames[i] == currentName));
        return entries;
    }

    juce::PopupMenu toPopupMenu (const std::vector<Entry>& entries)
    {
        juce::PopupMenu menu;
        for (const auto& entry : entries)
        {
            switch (entry.kind)
            {
                case Entry::Kind::separator: menu.addSeparator(); break;
                case Entry::Kind::header:    menu.addSectionHeader (entry.text); break;
                case Entry::Kind::item:      menu.addItem (entry.id, entry.text, entry.enabled, entry.ticked); break;
            }
        }
        return menu;
    }

    juce::StringArray namesOf (const juce::Array<juce::File>& presetFiles)
    {
        juce::StringArray names;
        for (const auto& file : presetFiles)
            names.add (file.getFileNameWithoutExtension());
        return names;
    }

    int presetIndexFor (int result, int presetCount) noexcept
    {
        // With three presets, 1002 gives 2, while 1003 is past the end and gives -1. A dismissed
        // menu (0) and the fixed commands fall below zero and also give -1.
        const int index = result - firstPreset;
        return (index >= 0 && index < presetCount) ? index : -1;
    }
}
