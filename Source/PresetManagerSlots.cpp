#include "PresetManager.h"

namespace
{
    // Which slot is lit, as a step of the undo history: undoing an A/B switch
    // brings back the other slot's settings, so it lights that slot again.
    class SlotChange : public juce::UndoableAction
    {
    public:
        SlotChange (std::function<void (int)> lightSlot, int fromSlot, int toSlot)
            : light (std::move (lightSlot)), from (fromSlot), to (toSlot) {}

        bool perform() override { light (to); return true; }
        bool undo() override    { light (from); return true; }

    private:
        std::function<void (int)> light;
        int from, to;
    };
} // namespace

void PresetManager::setSlot (int slot)
{
    // Only slots 0 and 1 exist; anything else would index past the array.
    if (slot == activeSlot || slot < 0 || slot > 1)
        return;

    slots[activeSlot] = apvts.copyState();
    if (slots[slot].isValid())
    {
        changeActiveSlot (slots[slot], slot);
    }
    else
    {
        // A first visit copies the live settings: nothing changes, nothing to undo.
        slots[slot] = apvts.copyState();
        activeSlot = slot;
    }
    announceChange();
}

void PresetManager::changeActiveSlot (const juce::ValueTree& target, int slot)
{
    auto lightSlot = [this] (int s)
    {
        activeSlot = s;
        announceChange();
    };
    // The target's values and the lit slot change in one transaction.
    writeValues (target, "A/B switch", std::make_unique<SlotChange> (lightSlot, activeSlot, slot));
}

void PresetManager::copyToOtherSlot()
{
    slots[1 - activeSlot] = apvts.copyState();
    announceChange();
}
