/*
 * Recovers the parameter values that a saved Ardour session holds for a plug-in. The session XML
 * leads to a state file, that file to an encoded string, and the decoded bytes are loaded into a
 * fresh processor, whose values are returned as a table. If no LV2 processor or no state is found,
 * the error text is set and the table stays empty.
 */
#include "SavedPluginState.h"

#include "CheckParameters.h"
#include "PluginProcessor.h"

namespace ardourcheck
{
namespace
{
    // Gives the first LV2 processor on the route. The pointer leads into the session's tree, which
    // has to outlive it.
    const juce::XmlElement* lv2ProcessorOf (const juce::XmlElement& session, const juce::String& route)
    {
        if (const auto* routes = session.getChildByName ("Routes"))
            for (const auto* node : routes->getChildWithTagNameIterator ("Route"))
                if (node->getStringAttribute ("name") == route)
                    for (const auto* processor : node->getChildWithTagNameIterator ("Processor"))
                        if (processor->getStringAttribute ("type") == "lv2")
                            return processor;
        return nullptr;
    }

    // The value of the plug-in's state string in a Turtle state file.
    juce::String stateStringIn (const juce::String& turtle)
    {
        // A plain text search: `:StateString> "abc"` gives abc. Without the key the result is
        // empty.
        const auto afterKey = turtle.fromFirstOccurrenceOf (":StateString>", false, false);
        return afterKey.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    }
} // namespace

juce::String savedLv2Parameters (const juce::File& sessionFile, const juce::String& route, juce::String& error)
{
    const auto session = juce::XmlDocument::parse (sessionFile);
    const auto* processor = session != nullptr ? lv2ProcessorOf (*session, route) : nullptr;
    const auto* lv2 = processor != nullptr ? processor->getChildByName ("lv2") : nullptr;
    if (lv2 == nullptr)
    {
        error = "the session has no LV2 plug-in on '" + route + "'";
        return {};
    }

    // The path is plugins/ID/STATE-DIR/state.ttl beside the session file.
    const auto stateFile = sessionFile.getSiblingFile ("plugins")
                               .getChildFile (processor->getStringAttribute ("id"))
                               .getChildFile (lv2->getStringAttribute ("state-dir"))
                               .getChildFile ("state.ttl");
    juce::MemoryBlock state;
    // A missing file, a missing key and a text that does not decode all end here.
    if (! state.fromBase64Encoding (stateStringIn (stateFile.loadFileAsString())) || state.getSize() == 0)
    {
        error = "no plug-in state in " + stateFile.getFullPathName();
        return {};
    }

    DUVodADAudioProcessor plugin;
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    return describeCurrentParameters (plugin);
}
} // namespace ardourcheck
