#include "PresetManager.h"

#include "state/StateMigration.h"
#include "state/StateValue.h"

namespace
{
    // The value the parameter ends up holding once JUCE has limited and
    // snapped it. Writing exactly that keeps the tree and the parameter equal,
    // so JUCE never writes a corrected value later as an extra undo step.
    double settledValue (const juce::RangedAudioParameter& parameter, double value)
    {
        auto settled = (float) value;
        for (int pass = 0; pass < 4; ++pass)
        {
            const float next = parameter.convertFrom0to1 (parameter.convertTo0to1 (settled));
            if (next == settled)
                break;
            settled = next;
        }
        return settled;
    }
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : apvts (state)
{
    arrangeInParameterOrder();
    savedStateXml = currentStateTree().toXmlString();
    apvts.state.addListener (this);
}

PresetManager::~PresetManager()
{
    apvts.state.removeListener (this);
}

void PresetManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    if (! applyingState && onSettingsEdited != nullptr)
        onSettingsEdited();
}

// JUCE creates the children in the order of its ID map; stored states list
// them in the order the host sees the parameters.
void PresetManager::arrangeInParameterOrder()
{
    int position = 0;
    for (auto* parameter : apvts.processor.getParameters())
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr)
            continue;

        const auto child = apvts.state.getChildWithProperty (statenames::id, withId->paramID);
        if (child.isValid())
            apvts.state.moveChild (apvts.state.indexOf (child), position++, nullptr);
    }
}

juce::ValueTree PresetManager::currentStateTree() const
{
    auto tree = apvts.copyState();
    tree.setProperty (statenames::version, statemigration::currentVersion, nullptr);
    return tree;
}

void PresetManager::applyState (const juce::ValueTree& tree, bool fromPreset)
{
    if (! tree.isValid())
        return;

    auto state = tree.createCopy();
    statemigration::migrate (state);

    if (fromPreset && state.hasProperty (statenames::presetName))
        currentName = state[statenames::presetName].toString();
    state.removeProperty (statenames::presetName, nullptr);

    writeValues (state, fromPreset ? "Load preset" : "A/B switch");

    if (fromPreset)
        savedStateXml = currentStateTree().toXmlString();

    announceChange();
}

// Every value of state that names a parameter and holds a finite number goes
// into the live tree as one undo transaction. Anything else keeps its value.
void PresetManager::writeValues (const juce::ValueTree& state, const juce::String& transactionName,
                                 std::unique_ptr<juce::UndoableAction> alongside)
{
    flushPendingParameterChanges();
    const juce::ScopedValueSetter<bool> applying (applyingState, true);

    auto* undoManager = apvts.undoManager;
    if (undoManager != nullptr)
        undoManager->beginNewTransaction (transactionName);
    if (alongside != nullptr)
    {
        if (undoManager != nullptr)
            undoManager->perform (alongside.release());
        else
            alongside->perform();
    }

    for (const auto& child : state)
    {
        const auto id = child[statenames::id].toString();
        auto* parameter = id.isEmpty() ? nullptr : apvts.getParameter (id);
        auto live = apvts.state.getChildWithProperty (statenames::id, id);
        if (parameter == nullptr || ! live.isValid() || ! child.hasProperty (statenames::value))
            continue;

        const auto value = statevalue::number (child[statenames::value]);
        if (value && std::isfinite (*value))
            live.setProperty (statenames::value, settledValue (*parameter, *value), undoManager);
    }

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
}

void PresetManager::resetToDefault()
{
    flushPendingParameterChanges();
    const juce::ScopedValueSetter<bool> applying (applyingState, true);

    auto* undoManager = apvts.undoManager;
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("Reset");

    for (auto child : apvts.state)
        if (auto* parameter = apvts.getParameter (child[statenames::id].toString()))
            child.setProperty (statenames::value,
                               settledValue (*parameter, parameter->convertFrom0to1 (parameter->getDefaultValue())),
                               undoManager);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    currentName = {};
    savedStateXml = currentStateTree().toXmlString();
    announceChange();
}

// Parameter moves not yet written into the tree (JUCE writes them on a timer)
// belong to the edit that made them, not to the transaction about to open.
void PresetManager::flushPendingParameterChanges()
{
    apvts.copyState();
}

void PresetManager::announceChange()
{
    if (onChange != nullptr)
        onChange();
}
