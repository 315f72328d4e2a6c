#include "PresetManager.h"

void PresetManager::setSlot (int slot)
{
    // Only slots 0 and 1 exist; anything else would index past the array.
    if (slot == activeSlot || slot < 0 || slot > 1)
        return;

    slots[activeSlot] = apvts.copyState();

    if (slots[slot].isValid())
        applyState (slots[slot], false);
    else
        slots[slot] = apvts.copyState();

    activeSlot = slot;
    announceChange();
}

void PresetManager::copyToOtherSlot()
{
    slots[1 - activeSlot] = apvts.copyState();
    announceChange();
}
