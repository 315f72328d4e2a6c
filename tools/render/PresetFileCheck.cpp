#include "PresetFileCheck.h"

#include "state/StateNames.h"
#include "state/StateXml.h"

namespace brimelrender
{
namespace
{
    // True when the document is a parameter tree of this plug-in: some parameter
    // child names one of its parameters.
    bool namesOurParameters (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
    {
        for (const auto& child : tree)
            if (child.hasType (statenames::parameter) && state.getParameter (child.getProperty (statenames::id).toString()) != nullptr)
                return true;
        return false;
    }
} // namespace

juce::String checkPresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& state)
{
    const auto name = file.getFullPathName();

    // The plug-in's own guarded reader: size, tag and nesting limits, no DTD,
    // no processing instructions, strict UTF-8.
    const auto xml = statexml::parseFile (file);
    if (xml == nullptr)
        return "preset '" + name + "' is not a readable preset file (no XML inside, or larger or deeper than any preset)";

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || ! namesOurParameters (tree, state))
        return "preset '" + name + "' holds no Brimel Rurev Test parameters";
    return {};
}
} // namespace brimelrender
