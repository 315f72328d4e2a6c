/*
 * Loads an LV2 bundle through lilv and checks its parameters in two ways, passing each result to a
 * report callback. The metadata check compares the bundle's statements with a table of expected
 * parameters. The exchange check instantiates the plug-in in a small host, sends patch:Get and
 * patch:Set messages, loads a preset and compares the answers with the declared defaults. Both
 * start from a World, which owns the lilv nodes they use. The host borrows that World, so the
 * World must be created first and outlive it.
 */
#include "Lv2Checks.h"

// The LV2 headers' iteration macros declare variables in parentheses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
    const juce::String lv2Core = "http://lv2plug.in/ns/lv2core#";
    const juce::String rdfsRange = "http://www.w3.org/2000/01/rdf-schema#range";

    //==========================================================================
    // lilv's view of the bundle: its plug-in and the statements about it.
    class World
    {
    public:
        // The trailing slash marks the path as a directory, which lilv requires of a bundle URI.
        // The plug-in pointer stays null when the bundle does not hold this URI, so callers test
        // it before anything else.
        World (const juce::File& bundle, const juce::String& uri)
        {
            auto* bundleNode = lilv_new_file_uri (world, nullptr, (bundle.getFullPathName() + "/").toRawUTF8());
            lilv_world_load_bundle (world, bundleNode);
            lilv_node_free (bundleNode);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node (uri));
            // Loading a bundle reads just its manifest. The plug-in's own data files have to be
            // pulled into the model here, or later queries for parameters and their ranges could
            // find nothing.
            if (plugin != nullptr)
                lilv_world_load_resource (world, lilv_plugin_get_uri (plugin));
        }

        ~World()
        {
            // Nodes belong to the world they were made in, so they go before it.
            for (auto* owned : nodes)
                lilv_node_free (owned);
            lilv_world_free (world);
        }

        World (const World&) = delete;
        World& operator= (const World&) = delete;

        // Makes a new node at each call, even for a URI asked for before, and keeps it until the
        // World is destroyed. Callers may hold the pointer that long and must not free it.
        const LilvNode* node (const juce::String& uri)
        {
            nodes.push_back (lilv_new_uri (world, uri.toRawUTF8()));
            return nodes.back();
        }

        // Every object of (subject, predicate); the caller does not free them.
        std::vector<const LilvNode*> objects (const LilvNode* subject, const juce::String& predicate)
        {
            std::vector<const LilvNode*> result;
            auto* found = lilv_world_find_nodes (world, subject, node (predicate), nullptr);
            // Here "nodes" is the collection name that the macro pastes into lilv_nodes_begin and
            // its siblings, not the member vector used in the body.
            LILV_FOREACH (nodes, i, found)
            {
                // The collection owns its nodes and is freed below, so the results are copies,
                // held by this World like those from node().
                nodes.push_back (lilv_node_duplicate (lilv_nodes_get (found, i)));
                result.push_back (nodes.back());
            }
            lilv_nodes_free (found);
            return result;
        }

        // Gives NaN when the statement is missing or appears more than once. NaN equals nothing,
        // itself included, so a comparison with it counts as a mismatch.
        float number (const LilvNode* subject, const juce::String& predicate)
        {
            const auto found = objects (subject, predicate);
            return found.size() == 1 ? lilv_node_as_float (found.front()) : NAN;
        }

        // Set by its initialiser, so it exists before the constructor body loads the bundle.
        LilvWorld* const world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;

    private:
        std::vector<LilvNode*> nodes;
    };

    juce::String symbolOf (const LilvNode* property)
    {
        // Property URIs end in a colon and the parameter's id: a URI ending in ":threshold" gives
        // "threshold".
        return juce::String::fromUTF8 (lilv_node_as_uri (property)).fromLastOccurrenceOf (":", false, false);
    }

    //==========================================================================
    enum class Kind
    {
        continuous,
        toggle,
        choice,
        whole
    };

    struct ExpectedParameter
    {
        // Compared with the part of the property URI after its last colon, so case and spelling
        // must match exactly.
        const char* id;
        Kind kind;
        // How many options a choice has; it is read for Kind::choice alone and left at 0 for the
        // others.
        int choices;
    };

    // What each parameter is; hosts must be able to tell from the metadata.
    const std::vector<ExpectedParameter>& expectedParameters()
    {
        // The number of rows is checked against the bundle as well, so a parameter added to or
        // removed from the plug-in needs the same change here.
        static const std::vector<ExpectedParameter> all {
            { "threshold", Kind::continuous, 0 },   { "attack", Kind::continuous, 0 },
            { "release", Kind::continuous, 0 },     { "autoGain", Kind::toggle, 0 },
            { "detMode", Kind::choice, 2 },         { "delta", Kind::toggle, 0 },
            { "depthAmt", Kind::continuous, 0 },    { "stereoLink", Kind::whole, 0 },
            { "msBalance", Kind::continuous, 0 },   { "linkMode", Kind::choice, 2 },
            { "scHpfFreq", Kind::whole, 0 },        { "scHpfSlope", Kind::choice, 4 },
            { "scLpfFreq", Kind::whole, 0 },        { "scLpfSlope", Kind::choice, 4 },
            { "scBellFreq", Kind::whole, 0 },       { "scBellGain", Kind::continuous, 0 },
            { "scBellQ", Kind::continuous, 0 },     { "extSc", Kind::toggle, 0 },
            { "tilt", Kind::continuous, 0 },        { "agSpeedAmt", Kind::continuous, 0 },
            { "output", Kind::continuous, 0 },      { "agAnchor", Kind::toggle, 0 },
            { "agAttackMs", Kind::whole, 0 },       { "agReleaseMs", Kind::whole, 0 },
            { "bandsPerOct", Kind::continuous, 0 }, { "detDirect", Kind::toggle, 0 },
            { "hugThreshold", Kind::toggle, 0 },
        };
        return all;
    }

    // Hosts tell a switch or a whole number by the range's type (Ardour 7.3
    // reads nothing else), a choice by lv2:enumeration too (JUCE's hosting).
    juce::String rangeOf (Kind kind)
    {
        switch (kind)
        {
            case Kind::toggle: return LV2_ATOM__Bool;
            case Kind::choice:
            case Kind::whole: return LV2_ATOM__Int;
            case Kind::continuous: break;
        }
        return LV2_ATOM__Float;
    }

    // The result is compared as a whole set, so a port property beyond those listed here fails the
    // check just as a missing one does.
    std::set<juce::String> portPropertiesOf (Kind kind)
    {
        if (kind == Kind::choice)
            return { lv2Core + "enumeration" };
        return {};
    }

    const char* describe (Kind kind)
    {
        switch (kind)
        {
            case Kind::toggle: return "a switch (atom:Bool)";
            case Kind::choice: return "a choice (atom:Int, lv2:enumeration)";
            case Kind::whole: return "a whole number (atom:Int)";
            case Kind::continuous: break;
        }
        return "continuous (atom:Float)";
    }

    // The scale points a parameter of this kind must have: none for
    // continuous values and whole numbers, 0 and 1 for a switch, 0 to n - 1
    // for a choice of n.
    std::vector<float> scalePointsOf (const ExpectedParameter& expected)
    {
        // A toggle gives 2 and so the points 0 and 1. A choice such as scHpfSlope, with 4 options,
        // gives 0, 1, 2 and 3. The other kinds give an empty list, which also tells the metadata
        // check not to test minimum and maximum.
        const int count = expected.kind == Kind::toggle ? 2 : (expected.kind == Kind::choice ? expected.choices : 0);
        std::vector<float> values;
        for (int i = 0; i < count; ++i)
            values.push_back ((float) i);
        return values;
    }

    juce::String join (const std::vector<float>& values)
    {
        juce::StringArray texts;
        for (auto value : values)
            texts.add (juce::String (value));
        return texts.isEmpty() ? juce::String ("none") : texts.joinIntoString (" ");
    }

    //==========================================================================
    // A host as small as the plug-in allows: URID map, options, fixed-size
    // blocks, audio and control ports on buffers, atom messages both ways.
    class MiniHost
    {
    public:
        // Frames per run. The audio buffers have this length and the options announce it as the
        // longest block, so the three must stay in step.
        static constexpr uint32_t kBlock = 64;

        // Needs a World whose plug-in was found. If instantiation fails, the object still exists
        // but isRunning() is false, and then neither run() nor loadPreset() may be called.
        MiniHost (World& worldIn) : world (worldIn)
        {
            lv2_atom_forge_init (&forge, &map);
            const auto* plugin = world.plugin;
            const auto ports = lilv_plugin_get_num_ports (plugin);
            // Controls and audio get their final size before any port is connected. The plug-in
            // keeps the raw addresses, and a later resize could move the values away from them.
            controls.resize (ports, 0.0f);
            std::vector<float> defaults (ports);
            lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
            audio.resize (ports);

            instance = lilv_plugin_instantiate (plugin, 48000.0, features);
            if (instance == nullptr)
                return;
            for (uint32_t index = 0; index < ports; ++index)
            {
                const auto* port = lilv_plugin_get_port_by_index (plugin, index);
                const bool isInput = lilv_port_is_a (plugin, port, world.node (lv2Core + "InputPort"));
                if (lilv_port_is_a (plugin, port, world.node (lv2Core + "AudioPort")))
                {
                    // Each audio port has its own silent buffer.
                    audio[index].assign (kBlock, 0.0f);
                    lilv_instance_connect_port (instance, index, audio[index].data());
                }
                else if (lilv_port_is_a (plugin, port, world.node (LV2_ATOM__AtomPort)))
                {
                    // Atom ports share one buffer per direction. Its contents do not matter yet,
                    // because run() fills in both before the plug-in reads or writes them.
                    lilv_instance_connect_port (instance, index, isInput ? (void*) input.data() : (void*) output.data());
                }
                else
                {
                    // lilv reports NaN for a port that declares no default, and such a port starts
                    // at 0.
                    controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                    lilv_instance_connect_port (instance, index, &controls[index]);
                }
            }
            lilv_instance_activate (instance);
        }

        ~MiniHost()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        // The URID map holds this object's address, and the options, features and connected ports
        // point into its members, so a copy would refer back to the original.
        MiniHost (const MiniHost&) = delete;
        MiniHost& operator= (const MiniHost&) = delete;

        bool isRunning() const { return instance != nullptr; }

        // An id is the URI's position in the list plus one, because LV2 reserves 0 for "no URID".
        // Entries are never removed or reordered, so an id stays valid for the host's lifetime.
        LV2_URID urid (const juce::String& uri)
        {
            const auto text = uri.toStdString();
            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == text)
                    return (LV2_URID) (i + 1);
            uris.push_back (text);
            return (LV2_URID) uris.size();
        }

        juce::String unmap (LV2_URID id) const
        {
            // The reverse of urid(): id 1 is the first entry. Zero or an id never handed out gives
            // an empty string.
            return id >= 1 && id <= uris.size() ? juce::String (uris[id - 1]) : juce::String();
        }

        // One block with these messages in; the patch:Set messages that come
        // out, by property URI.
        struct Message
        {
            // Left empty in a Get, it asks for all parameters; in a Set it names the one to
            // change. The value is ignored for a Get.
            juce::String property;
            bool isSet;
            float value;
        };

        std::map<juce::String, float> run (const std::vector<Message>& messages)
        {
            // Resetting the forge to the start of the buffer drops the previous block's messages,
            // so each call sends just its own. With no messages the plug-in still receives a
            // valid, empty sequence.
            lv2_atom_forge_set_buffer (&forge, (uint8_t*) input.data(), input.size() * sizeof (input[0]));
            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            for (const auto& message : messages)
                write (message);
            lv2_atom_forge_pop (&forge, &sequence);

            auto* out = reinterpret_cast<LV2_Atom*> (output.data());
            // By LV2 convention an output atom port is handed over as a Chunk whose size is the
            // room after the header: 8192 * 8 - 8 = 65528 bytes. The plug-in overwrites this
            // header with its sequence, so it has to be set again before every run.
            out->type = urid (LV2_ATOM__Chunk);
            out->size = (uint32_t) (output.size() * sizeof (output[0]) - sizeof (LV2_Atom));
            lilv_instance_run (instance, kBlock);
            // Only what the plug-in wrote during this block is read, so an answer has to come in
            // the same block as its question.
            return patchSetsIn (reinterpret_cast<const LV2_Atom_Sequence*> (out));
        }

        // What a host does to load a preset: lilv restores its state.
        bool loadPreset (const LilvNode* preset)
        {
            // The preset's data must already be in the world, which findPreset() sees to.
            auto* state = lilv_state_new_from_world (world.world, &map, preset);
            if (state == nullptr)
                return false;
            // Without a callback for port values, just the plug-in's own state is restored. The
            // call returns nothing, so true means that the preset could be read; whether its
            // values took effect shows in the next patch:Get.
            lilv_state_restore (state, instance, nullptr, nullptr, 0, features);
            lilv_state_free (state);
            return true;
        }

    private:
        void write (const Message& message)
        {
            // In a sequence each event starts with its time stamp, so this has to come before the
            // object. All messages fall on frame 0 of the block.
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, urid (message.isSet ? LV2_PATCH__Set : LV2_PATCH__Get));
            // A patch:Get without a property asks for every parameter, so the key is left out
            // rather than sent empty.
            if (message.property.isNotEmpty())
            {
                lv2_atom_forge_key (&forge, urid (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, urid (message.property));
            }
            if (message.isSet)
            {
                // In the type the metadata declares, as hosts send it.
                lv2_atom_forge_key (&forge, urid (LV2_PATCH__value));
                // Looks up the declared range for each message. With detMode declared as atom:Int,
                // 1.0 goes out as the integer 1; threshold declared as atom:Float goes out as
                // -20.0. A missing or ambiguous range falls back to a float.
                const auto ranges = world.objects (world.node (message.property), rdfsRange);
                const auto range = ranges.size() == 1 ? juce::String (lilv_node_as_uri (ranges[0])) : juce::String();
                if (range == LV2_ATOM__Bool)
                    lv2_atom_forge_bool (&forge, message.value >= 0.5f);
                else if (range == LV2_ATOM__Int)
                    lv2_atom_forge_int (&forge, (int32_t) std::lround (message.value));
                else
                    lv2_atom_forge_float (&forge, message.value);
            }
            lv2_atom_forge_pop (&forge, &object);
        }

        std::map<juce::String, float> patchSetsIn (const LV2_Atom_Sequence* sequence)
        {
            // Keyed by URI, so if a property is set twice in one block the later value remains.
            std::map<juce::String, float> values;
            for (auto* event = lv2_atom_sequence_begin (&sequence->body);
                 ! lv2_atom_sequence_is_end (&sequence->body, sequence->atom.size, event);
                 event = lv2_atom_sequence_next (event))
            {
                if (event->body.type != urid (LV2_ATOM__Object))
                    continue;
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
                if (object->body.otype != urid (LV2_PATCH__Set))
                    continue;
                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                // The trailing 0 ends the list of keys. A key the object lacks leaves its pointer
                // null, which is why both are tested before use.
                lv2_atom_object_get (object, urid (LV2_PATCH__property), &property, urid (LV2_PATCH__value), &value, 0);
                // The type is checked before the cast to a URID atom, and values that are not
                // numbers are skipped. A parameter answered in another type therefore shows up as
                // missing.
                if (property != nullptr && property->type == urid (LV2_ATOM__URID) && value != nullptr)
                    if (const auto number = numberIn (value); ! std::isnan (number))
                        values[unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body)] = number;
            }
            return values;
        }

        // A Float, Int or Bool atom's value; NaN for any other.
        float numberIn (const LV2_Atom* atom)
        {
            if (atom->type == urid (LV2_ATOM__Float))
                return reinterpret_cast<const LV2_Atom_Float*> (atom)->body;
            if (atom->type == urid (LV2_ATOM__Int))
                return (float) reinterpret_cast<const LV2_Atom_Int*> (atom)->body;
            if (atom->type == urid (LV2_ATOM__Bool))
                return reinterpret_cast<const LV2_Atom_Bool*> (atom)->body != 0 ? 1.0f : 0.0f;
            return NAN;
        }

        // A plain C callback: the handle is the pointer to this host stored in the map below.
        static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
        {
            return static_cast<MiniHost*> (handle)->urid (juce::String::fromUTF8 (uri));
        }

        World& world;
        // Must stay declared before the options, whose initialisers already call urid() and add to
        // this list. The first ids are therefore maxBlockLength 1, atom:Int 2 and minBlockLength
        // 3.
        std::vector<std::string> uris;
        LV2_URID_Map map { this, &MiniHost::mapUri };
        // The options hold the addresses of these members, so they must live as long as the
        // instance. The sequence size, 65536 bytes, equals the output buffer's 8192 words of 8
        // bytes.
        const int32_t maxBlock = (int32_t) kBlock, minBlock = 0, sequenceSize = 1 << 16;
        const float sampleRate = 48000.0f;
        // The entry with key 0 and a null value ends the array, as the options extension requires.
        const LV2_Options_Option options[5] {
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urid (LV2_ATOM__Int), &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), urid (LV2_ATOM__Int), &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), urid (LV2_ATOM__Int), &sequenceSize },
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_PARAMETERS__sampleRate), sizeof (float), urid (LV2_ATOM__Float), &sampleRate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
        };
        const LV2_Feature mapFeature { LV2_URID__map, &map };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // Passed both at instantiation and when a preset is restored; the null pointer ends the
        // list.
        const LV2_Feature* const features[4] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

        LV2_Atom_Forge forge {};
        // Words of 64 bits give the 8-byte alignment that atoms need.
        std::vector<uint64_t> input = std::vector<uint64_t> (1024), output = std::vector<uint64_t> (8192);
        std::vector<std::vector<float>> audio;
        std::vector<float> controls;
        LilvInstance* instance = nullptr;
    };

    // The parameters' defaults as the metadata states them, by property URI.
    std::map<juce::String, float> declaredDefaults (World& world)
    {
        std::map<juce::String, float> defaults;
        // A parameter without exactly one default enters the map as NaN. It then differs from any
        // answer, so the gap in the metadata is reported.
        for (const auto* property : world.objects (lilv_plugin_get_uri (world.plugin), LV2_PATCH__writable))
            defaults[lilv_node_as_uri (property)] = world.number (property, lv2Core + "default");
        return defaults;
    }

    // Which of the expected values the answer lacks or has wrong; empty when all match.
    juce::String differences (const std::map<juce::String, float>& expected, const std::map<juce::String, float>& answer)
    {
        juce::StringArray wrong;
        for (const auto& [uri, value] : expected)
        {
            const auto found = answer.find (uri);
            // Values are compared exactly, without a tolerance, so the plug-in has to return the
            // very float that was declared or sent.
            if (found == answer.end())
                wrong.add (uri.fromLastOccurrenceOf (":", false, false) + " missing");
            else if (found->second != value)
                wrong.add (uri.fromLastOccurrenceOf (":", false, false) + " " + juce::String (found->second)
                           + " instead of " + juce::String (value));
        }
        // Surplus answers are counted, not named: one value expected and three received gives "2
        // more than asked for".
        if (answer.size() > expected.size())
            wrong.add (juce::String ((int) (answer.size() - expected.size())) + " more than asked for");
        constexpr int shown = 4;
        if (wrong.size() > shown)
        {
            // Taken before the range is removed, since that changes the size. With 27 entries the
            // first 4 stay and the last line reads "and 23 more".
            const int more = wrong.size() - shown;
            wrong.removeRange (shown, more);
            wrong.add ("and " + juce::String (more) + " more");
        }
        return wrong.joinIntoString (", ");
    }

    const LilvNode* findPreset (World& world, const juce::String& label)
    {
        auto* presets = lilv_plugin_get_related (world.plugin, world.node (LV2_PRESETS__Preset));
        const LilvNode* found = nullptr;
        LILV_FOREACH (nodes, i, presets)
        {
            const auto* preset = lilv_nodes_get (presets, i);
            // The label may sit in the preset's own file, so that is loaded before the label is
            // looked up.
            lilv_world_load_resource (world.world, preset);
            const auto labels = world.objects (preset, "http://www.w3.org/2000/01/rdf-schema#label");
            // The first preset with this label wins, and one with several labels is passed over.
            // The result is a new node owned by the World, because the collection's nodes are
            // freed below.
            if (found == nullptr && labels.size() == 1 && juce::String::fromUTF8 (lilv_node_as_string (labels[0])) == label)
                found = world.node (lilv_node_as_uri (preset));
        }
        lilv_nodes_free (presets);
        return found;
    }
} // namespace

namespace lv2checks
{
    void checkParameterMetadata (const juce::File& bundle, const juce::String& pluginUri, const Report& report)
    {
        World world (bundle, pluginUri);
        if (world.plugin == nullptr)
        {
            report (false, "lilv finds no plug-in " + pluginUri + " in " + bundle.getFileName());
            return;
        }
        const auto properties = world.objects (lilv_plugin_get_uri (world.plugin), LV2_PATCH__writable);
        // The text is the same whether the check passes or not; the first argument carries the
        // result.
        report (properties.size() == expectedParameters().size(),
                juce::String ((int) properties.size()) + " parameters, as many as the product has");

        for (const auto& expected : expectedParameters())
        {
            const LilvNode* property = nullptr;
            for (const auto* candidate : properties)
                if (symbolOf (candidate) == expected.id)
                    property = candidate;
            if (property == nullptr)
            {
                report (false, juce::String (expected.id) + " is not a parameter");
                continue;
            }

            // A set, because the order of the statements means nothing and the comparison must not
            // depend on it.
            std::set<juce::String> kinds;
            for (const auto* kind : world.objects (property, lv2Core + "portProperty"))
                kinds.insert (lilv_node_as_uri (kind));
            const auto ranges = world.objects (property, rdfsRange);
            const bool rangeIsRight = ranges.size() == 1 && juce::String (lilv_node_as_uri (ranges[0])) == rangeOf (expected.kind);
            std::vector<float> points;
            for (const auto* point : world.objects (property, lv2Core + "scalePoint"))
                points.push_back (world.number (point, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value"));
            // Scale points come from the graph in no fixed order, while the wanted ones ascend.
            std::sort (points.begin(), points.end());
            const float minimum = world.number (property, lv2Core + "minimum");
            const float maximum = world.number (property, lv2Core + "maximum");

            const auto wantedPoints = scalePointsOf (expected);
            // For a switch or choice the limits must be the first and last scale point: linkMode
            // with 2 options needs 0 to 1. For the other kinds the limits are shown in the report
            // but not judged.
            const bool rangeMatches = wantedPoints.empty()
                                      || (minimum == wantedPoints.front() && maximum == wantedPoints.back());
            report (rangeIsRight && kinds == portPropertiesOf (expected.kind) && points == wantedPoints && rangeMatches,
                    juce::String (expected.id) + " shows as " + describe (expected.kind) + ": range "
                        + juce::String (minimum) + " to " + juce::String (maximum) + ", scale points " + join (points));
        }
    }

    void checkParameterExchange (const juce::File& bundle, const juce::String& pluginUri, const Report& report)
    {
        World world (bundle, pluginUri);
        if (world.plugin == nullptr)
        {
            report (false, "lilv finds no plug-in " + pluginUri + " in " + bundle.getFileName());
            return;
        }
        // Declared after the World so that it is destroyed first, while the plug-in data it uses
        // still exists.
        MiniHost host (world);
        if (! host.isRunning())
        {
            report (false, "the plug-in cannot be instantiated through lilv");
            return;
        }
        const auto defaults = declaredDefaults (world);
        const auto threshold = pluginUri + ":threshold";
        const auto detection = pluginUri + ":detMode";

        // Has to be the first block: the parameters still have their initial values only until
        // something is set.
        auto answer = host.run ({ { {}, false, 0.0f } });
        auto wrong = differences (defaults, answer);
        report (wrong.isEmpty(), "patch:Get is answered with all " + juce::String ((int) defaults.size())
                                     + " parameters at their defaults" + (wrong.isEmpty() ? "" : ": " + wrong));

        // The Sets get a block of their own, and whatever comes back is dropped, so the next
        // answer belongs to the Get alone. Because one property is then asked for, a reply that
        // also contained detMode would fail as "1 more than asked for".
        host.run ({ { threshold, true, -20.0f }, { detection, true, 1.0f } });
        answer = host.run ({ { threshold, false, 0.0f } });
        wrong = differences ({ { threshold, -20.0f } }, answer);
        report (wrong.isEmpty(), "patch:Get for one parameter is answered with its value just set"
                                     + (wrong.isEmpty() ? juce::String() : ": " + wrong));

        const auto* preset = findPreset (world, "Default");
        // The null test comes first, so loadPreset() is not called without a preset.
        report (preset != nullptr && host.loadPreset (preset), "lilv loads the preset Default");
        // Threshold and detMode were changed above, so where those values differ from the
        // defaults, a preset that omits either parameter leaves the old value standing and fails
        // here.
        answer = host.run ({ { {}, false, 0.0f } });
        wrong = differences (defaults, answer);
        report (wrong.isEmpty(), "the preset Default sets every parameter to its default"
                                     + (wrong.isEmpty() ? juce::String() : ": " + wrong));
    }
} // namespace lv2checks
