/*
 * Upgrades a saved tree in place through a fixed series of steps, each renaming one child and
 * converting its value where the scale changed. A step does nothing when the new id is already
 * present or the old one is missing, which lets current trees through. The version is read before
 * the steps and stamped after them, and only the resolution step depends on it. Some steps feed
 * later ones, so their order matters.
 */
#include "StateMigration.h"

#include "StateNames.h"
#include "StateValue.h"

#include <cmath>

namespace statemigration
{

namespace
{
    juce::ValueTree firstChildWithId (const juce::ValueTree& state, const char* id)
    {
        return state.getChildWithProperty (statenames::id, juce::String (id));
    }

    bool hasChildWithId (const juce::ValueTree& state, const char* id)
    {
        return firstChildWithId (state, id).isValid();
    }

    void rename (juce::ValueTree& child, const char* newId, double newValue)
    {
        // A ValueTree refers to shared data, so changing this child changes the tree it was found
        // in. The nullptr means no undo manager records the change.
        child.setProperty (statenames::id, juce::String (newId), nullptr);
        child.setProperty (statenames::value, newValue, nullptr);
    }

    // The old "resolution" was a three-way choice until version 2 and a
    // bands-per-octave count from then on.
    void migrateResolution (juce::ValueTree& state, int version)
    {
        if (hasChildWithId (state, "bandsPerOct"))
            return;

        auto child = firstChildWithId (state, "resolution");
        if (! child.isValid())
            return;

        // The fallback of 4 gives 4 bands on both paths: it is within the limits of the newer one,
        // and the older one caps it at choice 2, which becomes 4.
        const auto v = (float) statevalue::finiteOr (child[statenames::value], 4.0);
        float bandsPerOctave = 0.0f;
        if (version >= 2)
        {
            bandsPerOctave = juce::jlimit (2.0f, 12.0f, v);
        }
        else
        {
            const float choice = std::round (v);
            // Choices 0, 1 and 2 become 2, 3 and 4 bands; anything below or above is held at 2 or
            // 4.
            bandsPerOctave = choice < 0.0f ? 2.0f : juce::jmin (choice, 2.0f) + 2.0f;
        }
        rename (child, "bandsPerOct", bandsPerOctave);
    }

    // Old discrete choices (0, 1, 2 ...) become percentages.
    void renameAndScale (juce::ValueTree& state, const char* oldId, const char* newId, double factor)
    {
        if (hasChildWithId (state, newId))
            return;

        auto child = firstChildWithId (state, oldId);
        if (! child.isValid())
            return;

        const double choice = std::round (statevalue::finiteOr (child[statenames::value], 0.0));
        // With a factor of 50, choices 0, 1 and 2 become 0, 50 and 100 percent, and a 3 is held at
        // 100. An unreadable value counts as choice 0.
        rename (child, newId, juce::jlimit (0.0, 100.0, factor * choice));
    }

    // Whatever the old mid/side amount was, the new balance starts neutral ("OFF").
    void migrateMidSide (juce::ValueTree& state)
    {
        if (hasChildWithId (state, "msBalance"))
            return;

        auto child = firstChildWithId (state, "msAmount");
        if (child.isValid())
            rename (child, "msBalance", 50.0);
    }

    void renameKeepingValue (juce::ValueTree& state, const char* oldId, const char* newId)
    {
        if (hasChildWithId (state, newId))
            return;

        auto child = firstChildWithId (state, oldId);
        if (child.isValid())
            child.setProperty (statenames::id, juce::String (newId), nullptr);
    }
} // namespace

void migrate (juce::ValueTree& state)
{
    if (! state.isValid())
        return;

    // A tree without a readable version counts as 0, so its resolution is taken as the three-way
    // choice.
    const int version = statevalue::integerOr (state[statenames::version], 0);

    migrateResolution (state, version);
    renameAndScale (state, "agSpeed", "agSpeedAmt", 50.0);
    // Must run before migrateMidSide: channelMode becomes msAmount here, and the next step turns
    // that into msBalance at 50.
    renameAndScale (state, "channelMode", "msAmount", 100.0);
    migrateMidSide (state);
    // A tree with "mix" passes through "depth" to "depthAmt" in these two steps. Swapped, it would
    // stop at "depth".
    renameKeepingValue (state, "mix", "depth");
    renameKeepingValue (state, "depth", "depthAmt");

    state.setProperty (statenames::version, currentVersion, nullptr);
}

} // namespace statemigration
