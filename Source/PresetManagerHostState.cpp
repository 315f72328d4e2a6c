/*
 * Packs the live settings and the current preset's name into a host blob, and feeds such a blob
 * back through applyState, the path preset loads take.
 */
#include "PresetManager.h"

#include "state/StateXml.h"

void PresetManager::writeHostState (juce::MemoryBlock& destination) const
{
    auto tree = currentStateTree();
    tree.setProperty (statenames::presetName, currentName, nullptr);

    destination.reset();
    if (auto xml = tree.createXml())
        statexml::writeHostBlob (*xml, destination);
}

void PresetManager::restoreHostState (const void* data, int sizeInBytes)
{
    // No XML, or a root tag unlike the live tree's, leaves settings unchanged.
    if (auto xml = statexml::parseHostBlob (data, sizeInBytes))
        if (xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
            applyState (juce::ValueTree::fromXml (*xml), true);

    // A restored project starts a fresh history: nothing before it can be undone.
    if (apvts.undoManager != nullptr)
        apvts.undoManager->clearUndoHistory();
}
