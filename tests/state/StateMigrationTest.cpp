/*
 * Feeds state trees with old ids and values to statemigration::migrate and checks which ids,
 * values and resVer come out. Rows of a table are turned into trees, migrated in place and read
 * back as numbers. The same table is then run a second time to show that a repeated migration adds
 * nothing. The last two tests go through applyState of a real processor and read its parameters,
 * so they also cover the way from the tree to the values in use.
 */
#include "StateTestSupport.h"

#include "state/StateMigration.h"
#include "state/StateValue.h"

#include <optional>
#include <ostream>
#include <vector>

using namespace statetest;

namespace
{
    // One row of the table. treeFor builds the tree from input and version, and the table test
    // holds the migrated tree against expected and absent. An id named in neither list is not
    // checked, so a row proves only what it lists.
    struct MigrationCase
    {
        const char* name;
        std::vector<IdValue> input;
        juce::var version;                    // void: no "resVer"
        std::vector<std::pair<const char*, double>> expected; // first child with the id holds the value
        std::vector<const char*> absent;      // ids no child may carry afterwards
    };

    // Readable test names in the test list.
    void PrintTo (const MigrationCase& c, std::ostream* os) { *os << c.name; }

    // Builds the tree by hand so that a row can leave things out. A void version gives a root
    // without resVer, and a void value gives a child that has an id but no value property, which
    // is a different input from a value that can't be read as a number.
    juce::ValueTree treeFor (const MigrationCase& c)
    {
        juce::ValueTree tree ("PARAMETERS");
        if (! c.version.isVoid())
            tree.setProperty ("resVer", c.version, nullptr);
        for (const auto& [id, value] : c.input)
        {
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", id, nullptr);
            if (! value.isVoid())
                child.setProperty ("value", value, nullptr);
            tree.appendChild (child, nullptr);
        }
        return tree;
    }

    // Empty both when no child has the id and when its value isn't numeric, so the caller's check
    // fails in either case. The lookup stops at the first match, so a second child with the same
    // id would go unnoticed.
    std::optional<double> valueOfChild (const juce::ValueTree& tree, const char* id)
    {
        const auto child = tree.getChildWithProperty ("id", juce::String (id));
        if (! child.isValid())
            return std::nullopt;
        return statevalue::number (child["value"]);
    }

    // Stands for a missing version as well as a missing value. It has to be defined above
    // migrationCases: objects at namespace scope are initialised in the order they appear in a
    // file, and the table copies this one while it is built.
    const juce::var none;

    // Values as the migration must produce them from old states.
    const std::vector<MigrationCase> migrationCases {
        { "resolution choice 1 without version", { { "resolution", 1 } }, none, { { "bandsPerOct", 3 } }, { "resolution" } },
        { "resolution choice 0", { { "resolution", 0 } }, none, { { "bandsPerOct", 2 } }, {} },
        { "resolution choice 2", { { "resolution", 2 } }, none, { { "bandsPerOct", 4 } }, {} },
        { "resolution choice above 2", { { "resolution", 5 } }, none, { { "bandsPerOct", 4 } }, {} },
        { "resolution negative choice", { { "resolution", -3 } }, none, { { "bandsPerOct", 2 } }, {} },
        { "resolution half rounds away from zero", { { "resolution", 0.5 } }, none, { { "bandsPerOct", 3 } }, {} },
        { "resolution 1.5 rounds to 2", { { "resolution", 1.5 } }, none, { { "bandsPerOct", 4 } }, {} },
        { "resolution as text", { { "resolution", "1" } }, none, { { "bandsPerOct", 3 } }, {} },
        { "resolution without value", { { "resolution", none } }, none, { { "bandsPerOct", 4 } }, {} },
        { "resolution not finite", { { "resolution", "nan" } }, none, { { "bandsPerOct", 4 } }, {} },
        { "resolution infinite", { { "resolution", "1e999" } }, none, { { "bandsPerOct", 4 } }, {} },
        { "resolution not a number", { { "resolution", "fine" } }, none, { { "bandsPerOct", 4 } }, {} },
        { "resolution version 1 is a choice", { { "resolution", 1 } }, 1, { { "bandsPerOct", 3 } }, {} },
        { "resolution version 2 is a count", { { "resolution", 1 } }, 2, { { "bandsPerOct", 2 } }, {} },
        { "resolution version 5 keeps 7.5", { { "resolution", 7.5 } }, 5, { { "bandsPerOct", 7.5 } }, {} },
        { "resolution version 5 limits 30", { { "resolution", 30 } }, 5, { { "bandsPerOct", 12 } }, {} },
        { "resolution version as text", { { "resolution", 7.5 } }, "5", { { "bandsPerOct", 7.5 } }, {} },
        { "resolution version not a number", { { "resolution", 1 } }, "new", { { "bandsPerOct", 3 } }, {} },
        { "resolution version huge", { { "resolution", 30 } }, "1e300", { { "bandsPerOct", 12 } }, {} },
        { "bandsPerOct wins over resolution", { { "resolution", 0 }, { "bandsPerOct", 6 } }, none,
          { { "bandsPerOct", 6 }, { "resolution", 0 } }, {} },
        { "agSpeed 2 becomes 100 %", { { "agSpeed", 2 } }, none, { { "agSpeedAmt", 100 } }, { "agSpeed" } },
        { "agSpeed 1 becomes 50 %", { { "agSpeed", 1 } }, none, { { "agSpeedAmt", 50 } }, {} },
        { "agSpeed 0.4 rounds to 0", { { "agSpeed", 0.4 } }, none, { { "agSpeedAmt", 0 } }, {} },
        { "agSpeed above the range is limited", { { "agSpeed", 3 } }, none, { { "agSpeedAmt", 100 } }, {} },
        { "agSpeed below the range is limited", { { "agSpeed", -1 } }, none, { { "agSpeedAmt", 0 } }, {} },
        { "agSpeed without value", { { "agSpeed", none } }, none, { { "agSpeedAmt", 0 } }, {} },
        { "agSpeed not finite", { { "agSpeed", "inf" } }, none, { { "agSpeedAmt", 0 } }, {} },
        { "agSpeedAmt wins over agSpeed", { { "agSpeed", 2 }, { "agSpeedAmt", 20 } }, none,
          { { "agSpeedAmt", 20 }, { "agSpeed", 2 } }, {} },
        { "channelMode on becomes a neutral balance", { { "channelMode", 1 } }, none, { { "msBalance", 50 } }, { "channelMode", "msAmount" } },
        { "channelMode off becomes a neutral balance", { { "channelMode", 0 } }, none, { { "msBalance", 50 } }, {} },
        { "msAmount becomes a neutral balance", { { "msAmount", 30 } }, none, { { "msBalance", 50 } }, { "msAmount" } },
        { "msBalance wins over msAmount", { { "msAmount", 30 }, { "msBalance", 20 } }, none,
          { { "msBalance", 20 }, { "msAmount", 30 } }, {} },
        { "msBalance wins over channelMode", { { "channelMode", 1 }, { "msBalance", 20 } }, none,
          { { "msBalance", 20 }, { "msAmount", 100 } }, {} },
        { "mix becomes depthAmt", { { "mix", 80 } }, none, { { "depthAmt", 80 } }, { "mix", "depth" } },
        { "depth becomes depthAmt", { { "depth", 70 } }, none, { { "depthAmt", 70 } }, { "depth" } },
        { "depthAmt wins over depth", { { "depth", 70 }, { "depthAmt", 40 } }, none,
          { { "depthAmt", 40 }, { "depth", 70 } }, {} },
        { "depthAmt wins over mix", { { "mix", 80 }, { "depthAmt", 40 } }, none,
          { { "depthAmt", 40 }, { "depth", 80 } }, { "mix" } },
        { "current ids pass unchanged", { { "bandsPerOct", 5 }, { "agSpeedAmt", 30 }, { "msBalance", 10 }, { "depthAmt", 150 } }, 6,
          { { "bandsPerOct", 5 }, { "agSpeedAmt", 30 }, { "msBalance", 10 }, { "depthAmt", 150 } }, {} },
    };
} // namespace

// Holds no state of its own. The row is the test parameter, so each row runs and fails as a
// separate test.
class StateMigrationTable : public ::testing::TestWithParam<MigrationCase> {};

// The rows fix two readings of resolution. Without a version, or with version 1, it is a choice:
// 0, 1 and 2 give 2, 3 and 4 bands, after rounding and limiting, so 0.5 gives 3 and 5 gives 4.
// With version 2 or 5 it is the count itself, limited so that 1 gives 2 and 30 gives 12. agSpeed
// is a choice worth 50 % per step: 1 gives 50, and 3 is limited to 2 and gives 100.
TEST_P (StateMigrationTable, ProducesTheCurrentIdsAndValues)
{
    const auto& c = GetParam();
    auto tree = treeFor (c);
    statemigration::migrate (tree);

    // An old id may be listed here too. When the new id is already in the tree its value wins and
    // the old child stays: mix 80 next to depthAmt 40 leaves depthAmt at 40 and ends up as depth
    // 80.
    for (const auto& [id, expected] : c.expected)
    {
        const auto actual = valueOfChild (tree, id);
        // Has to be an ASSERT, because the next line dereferences the optional and that is
        // undefined when it is empty.
        ASSERT_TRUE (actual.has_value()) << id;
        EXPECT_NEAR (*actual, expected, 1e-6) << id;
    }
    for (const auto* id : c.absent)
        EXPECT_FALSE (tree.getChildWithProperty ("id", juce::String (id)).isValid()) << id;
    // Holds for every row, whatever version went in: none, 1, the text "new" or "1e300". A
    // migration that converted the values but left the old version would have them converted again
    // on the next load.
    EXPECT_EQ ((int) tree["resVer"], 6);
}

INSTANTIATE_TEST_SUITE_P (OldStates, StateMigrationTable, ::testing::ValuesIn (migrationCases),
                          [] (const auto& testCase)
                          {
                              // GoogleTest accepts only letters, digits and underscores in these
                              // names and needs them to be unique. "agSpeed 0.4 rounds to 0"
                              // becomes "agSpeed04roundsto0", so two rows must not differ in
                              // spaces or punctuation alone.
                              return juce::String (testCase.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                  .toStdString();
                          });

TEST (StateMigration, RunningTwiceChangesNothingMore)
{
    for (const auto& c : migrationCases)
    {
        auto once = treeFor (c);
        statemigration::migrate (once);
        // A ValueTree is a handle to shared data. A plain assignment would make both names refer
        // to one tree, and the comparison below would hold whatever the second migration did.
        auto twice = once.createCopy();
        statemigration::migrate (twice);
        EXPECT_TRUE (once.isEquivalentTo (twice)) << c.name;
    }
}

// A default-constructed ValueTree has no type and can't take properties or children. The check
// afterwards also shows that migrate doesn't put a new tree in its place.
TEST (StateMigration, InvalidTreeStaysInvalid)
{
    juce::ValueTree invalid;
    statemigration::migrate (invalid);
    EXPECT_FALSE (invalid.isValid());
}

// The migrated values reach the parameters when an old preset is applied.
TEST (StateMigration, OldPresetLoadsWithConvertedParameters)
{
    auto processor = makeProcessor();
    processor->presetManager.applyState (stateTree ({ { "resolution", 1 }, { "agSpeed", 2 }, { "channelMode", 1 }, { "mix", 80 } }), true);

    // The state carries no resVer, so the old readings apply: choice 1 gives 3 bands, speed 2
    // gives 100 %, channelMode gives the neutral 50, and mix keeps its 80 under the new id.
    EXPECT_FLOAT_EQ (valueOf (*processor, "bandsPerOct"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "agSpeedAmt"), 100.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "msBalance"), 50.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "depthAmt"), 80.0f);
}

// With resVer 5 the stored number is a count, so 7.5 arrives without rounding. Read as a choice it
// would be limited to the highest one and give 4.
TEST (StateMigration, VersionFiveResolutionKeepsItsCount)
{
    auto processor = makeProcessor();
    processor->presetManager.applyState (stateTree ({ { "resolution", 7.5 } }, { { "resVer", 5 } }), true);
    EXPECT_FLOAT_EQ (valueOf (*processor, "bandsPerOct"), 7.5f);

    // Uses the same processor on purpose: the parameter still holds 7.5 here, so reading 12 shows
    // that the second state was applied and that 30 was limited.
    processor->presetManager.applyState (stateTree ({ { "resolution", 30 } }, { { "resVer", 5 } }), true);
    EXPECT_FLOAT_EQ (valueOf (*processor, "bandsPerOct"), 12.0f);
}
