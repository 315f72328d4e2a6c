/*
 * Gives the fuzz targets one processor whose state can be put back to a known start and checked
 * after each input. Construction and each reset end by clearing the undo history, so steps found
 * there afterwards come from the input itself. The check changes nothing, and the first broken
 * rule ends the process.
 */
#include "StateFuzzHost.h"

#include "ParameterTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

StateFuzzHost::StateFuzzHost()
    : apvts (*this, &undoManager, "PARAMETERS", parametertable::createLayout()),
      presetManager (apvts)
{
    undoManager.clearUndoHistory();
}

void StateFuzzHost::resetForNextInput()
{
    presetManager.resetToDefault();
    presetManager.currentName = {};
    presetManager.onChange = nullptr;
    undoManager.clearUndoHistory();
}

void StateFuzzHost::checkParametersAreSound() const
{
    const auto& parameters = getParameters();
    if (apvts.state.getNumChildren() != parameters.size())
        fuzzFailure ("the live tree gained or lost children");

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (parameters[i]);
        const auto child = apvts.state.getChild (i);
        if (parameter == nullptr || child["id"].toString() != parameter->paramID)
            fuzzFailure ("the live tree's children left parameter order");

        const float value = apvts.getRawParameterValue (parameter->paramID)->load();
        const auto& range = parameter->getNormalisableRange();
        // NaN compares false with both limits, so the range tests alone would let it through.
        if (! std::isfinite (value) || value < range.start || value > range.end)
            fuzzFailure ("a parameter holds a value outside its range");
        // The parameter holds a float and the tree's number is read as a double, so it is narrowed
        // first and can then be compared exactly.
        if ((float) (double) child["value"] != value)
            fuzzFailure ("the tree and the parameter disagree");
    }
}

void fuzzFailure (const char* what)
{
    std::fprintf (stderr, "state fuzz check failed: %s\n", what);
    std::abort();
}

void initialiseJuceForFuzzing()
{
    // Lives for the whole process; torn down by the operating system.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);
}
