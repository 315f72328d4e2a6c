/*
 * Keeps the built-in presets as short lists of settings and expands them to complete XML
 * documents. Lookup, listing and writing all read the same table. For a document, toXml walks the
 * plug-in's parameter rows and asks valueFor about each, so the rows, not the preset, decide which
 * parameters appear. writeInto builds a document only for files that do not exist yet.
 */
#include "state/FactoryPresets.h"

#include "ParameterTable.h"
#include "state/StateMigration.h"
#include "state/StateNames.h"

namespace factorypresets
{
namespace
{
    // Each preset is tuned with the signal its test plays (tests/render/FactoryPresetTest.cpp):
    // the detector filter keeps the job's region in view and the rest out of it, so the
    // cut lands where the name says and nowhere else.
    const std::vector<Preset>& table()
    {
        using namespace paramids;
        // Built on the first call and kept until the program ends, so the reference from all() and
        // the pointers from find() stay valid meanwhile. Callers do not own them.
        static const std::vector<Preset> presets {
            { "Gentle Mix Bus", "light smoothing of whatever sticks out on a full mix",
              { { threshold, -20.0f }, { attack, 20.0f }, { release, 250.0f }, { depthAmt, 50.0f } } },
            { "Transparent Mastering", "fine resolution, slow and shallow: only real resonances move",
              { { threshold, -18.0f }, { attack, 30.0f }, { release, 300.0f }, { depthAmt, 40.0f },
                { bandsPerOct, 6.0f } } },
            { "Harsh Vocal", "tames the 2-5 kHz edge of a vocal and leaves its body alone",
              { { threshold, -30.0f }, { attack, 5.0f }, { release, 80.0f },
                { scHpfFreq, 1800.0f }, { scHpfSlope, 3.0f }, { scLpfFreq, 7000.0f }, { scLpfSlope, 1.0f },
                { scBellFreq, 3200.0f }, { scBellGain, 4.0f }, { scBellQ, 0.8f } } },
            { "Sibilance", "a de-esser: fast cuts of 5-10 kHz bursts only",
              { { threshold, -36.0f }, { attack, 1.0f }, { release, 60.0f },
                { scHpfFreq, 4500.0f }, { scHpfSlope, 3.0f } } },
            { "Boomy Low End", "holds back boomy bass notes below about 250 Hz",
              { { threshold, -24.0f }, { attack, 15.0f }, { release, 150.0f },
                { scLpfFreq, 300.0f }, { scLpfSlope, 3.0f } } },
            { "Ringing Snare", "catches the ring of a snare or tom between 150 and 400 Hz",
              { { threshold, -30.0f }, { attack, 2.0f }, { release, 50.0f },
                { scHpfFreq, 140.0f }, { scHpfSlope, 3.0f }, { scLpfFreq, 500.0f }, { scLpfSlope, 3.0f } } },
            { "Acoustic Guitar", "evens out body boom and string resonances of a miked guitar",
              { { threshold, -28.0f }, { attack, 10.0f }, { release, 120.0f }, { depthAmt, 80.0f },
                { scHpfFreq, 90.0f }, { scHpfSlope, 1.0f }, { scLpfFreq, 400.0f }, { scLpfSlope, 2.0f } } },
        };
        return presets;
    }

    float valueFor (const Preset& preset, const parametertable::Row& row)
    {
        // Ids are compared as text, and the first match wins if one is listed twice. "Gentle Mix
        // Bus" sets attack to 20, so that row gets 20, while its bandsPerOct row falls through to
        // the default. A setting whose id matches no row is never asked for and has no effect, so
        // ids here must agree with the parameter table.
        for (const auto& setting : preset.settings)
            if (juce::String (setting.id) == row.id)
                return setting.value;
        return row.defaultValue;
    }
} // namespace

const std::vector<Preset>& all()
{
    return table();
}

const Preset* find (const juce::String& name)
{
    for (const auto& preset : table())
        if (name.trim().equalsIgnoreCase (preset.name))
            return &preset;
    return nullptr;
}

std::unique_ptr<juce::XmlElement> toXml (const Preset& preset)
{
    auto xml = std::make_unique<juce::XmlElement> (statenames::root);
    // The ids and values written below are in the current format. A document without this
    // attribute would be read by the migration as version 0.
    xml->setAttribute (statenames::version, statemigration::currentVersion);
    xml->setAttribute (statenames::presetName, preset.name);
    for (const auto& row : parametertable::rows())
    {
        auto* param = xml->createNewChildElement (statenames::parameter);
        param->setAttribute (statenames::id, row.id);
        param->setAttribute (statenames::value, (double) valueFor (preset, row));
    }
    return xml;
}

bool writeInto (const juce::File& folder)
{
    bool allWritten = true;
    for (const auto& preset : table())
    {
        // The preset's name becomes the file name as it stands, so names in the table must avoid
        // characters a file system refuses, such as a slash.
        const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + preset.name + ".brpreset");
        // An existing file does not count as a failure, so a folder that already holds them all
        // gives true.
        if (file.exists())
            continue;
        // The write stands before allWritten on purpose: the other way round, one failure would
        // short-circuit the && and skip all later presets. This way each missing file is tried and
        // a single failure still makes the result false.
        allWritten = toXml (preset)->writeTo (file) && allWritten;
    }
    return allWritten;
}
} // namespace factorypresets
