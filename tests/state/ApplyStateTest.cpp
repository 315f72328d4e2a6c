/*
 * Checks applyState(), the path by which a tree of settings reaches the parameters. Its flag
 * decides the rest: true takes the tree's name, renews the snapshot savedStateXml and names the
 * undo step "Load preset"; false leaves name and snapshot alone and names the step "A/B switch".
 * The tests build a tree with stateTree(), apply it, and compare the parameters, the undo
 * descriptions and the counter changes. resetToDefault() is held to the same rule of a single
 * step.
 */
#include "StateTestSupport.h"

#include "ParameterTable.h"

using namespace statetest;

namespace
{
    class ApplyState : public PresetManagerTest
    {
    protected:
        // The mark comes from comparing the XML text of the live state with the snapshot, so two
        // states count as equal only if their values print alike.
        bool showsModifiedMark() const { return presets.currentStateTree().toXmlString() != presets.savedStateXml; }
    };
} // namespace

TEST_F (ApplyState, PresetLoadIsOneUndoStepThatRestoresEveryParameter)
{
    presets.applyState (stateTree ({ { "threshold", -20 }, { "attack", 50 }, { "detMode", 1 }, { "autoGain", 1 } }), true);

    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), -20.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "attack"), 50.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "detMode"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "autoGain"), 1.0f);
    EXPECT_EQ (undoDescriptions (undo), juce::StringArray { "Load preset" });

    // One undo must take the four values back to 0, 10, 0 and 0; canUndo() being false afterwards
    // shows that no parameter had opened a step of its own.
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "attack"), 10.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "detMode"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "autoGain"), 0.0f);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (ApplyState, SlotStateIsNamedAbSwitch)
{
    presets.applyState (stateTree ({ { "output", 6 } }), false);
    EXPECT_EQ (undoDescriptions (undo), juce::StringArray { "A/B switch" });
}

TEST_F (ApplyState, TheNextEditOpensItsOwnStep)
{
    presets.applyState (stateTree ({ { "output", 6 } }), true);
    // Were the load's undo step still open, this edit would join it and the undo below would take
    // the output back from 6 as well.
    setValue (*processor, "threshold", -10.0f);

    EXPECT_EQ (undo.getUndoDescriptions().size(), 2);
    undo.undo();
    EXPECT_FLOAT_EQ (valueOf (*processor, "output"), 6.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), 0.0f);
}

TEST_F (ApplyState, IdenticalStateRecordsNoStep)
{
    const auto state = stateTree ({ { "threshold", -20 }, { "tilt", 1.5 } });
    presets.applyState (state, true);
    undo.clearUndoHistory();

    presets.applyState (state, true);
    EXPECT_FALSE (undo.canUndo());

    presets.applyState (presets.currentStateTree(), true);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (ApplyState, PresetTakesItsNameAndClearsTheModifiedMark)
{
    setValue (*processor, "threshold", -5.0f);
    ASSERT_TRUE (showsModifiedMark());

    presets.applyState (stateTree ({ { "threshold", -20 } }, { { "presetName", "Vocals" } }), true);

    EXPECT_EQ (presets.currentName, "Vocals");
    EXPECT_FALSE (showsModifiedMark());
    EXPECT_EQ (changes, 1);
}

TEST_F (ApplyState, SlotStateLeavesNameAndSnapshotAlone)
{
    presets.currentName = "Drums";
    const auto snapshot = presets.savedStateXml;

    presets.applyState (stateTree ({ { "threshold", -20 } }, { { "presetName", "Other" } }), false);

    EXPECT_EQ (presets.currentName, "Drums");
    EXPECT_EQ (presets.savedStateXml, snapshot);
    EXPECT_EQ (changes, 1);
}

TEST_F (ApplyState, PresetWithoutNameKeepsTheCurrentName)
{
    presets.currentName = "Drums";
    presets.applyState (stateTree ({ { "threshold", -20 } }), true);
    EXPECT_EQ (presets.currentName, "Drums");
}

TEST_F (ApplyState, InvalidTreeDoesNothing)
{
    // An invalid tree is turned away before anything is reported: changes stays 0, whereas the
    // foreign tree in the next test counts as one change.
    presets.applyState (juce::ValueTree(), true);
    EXPECT_EQ (changes, 0);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (ApplyState, ForeignTreeAppliesNothingButTakesTheName)
{
    const auto before = presets.currentStateTree().toXmlString();
    presets.applyState (stateTree ({ { "gain", 3 }, { "cutoff", 900 } }, { { "presetName", "Elsewhere" } }, "OtherPlugin"), true);

    EXPECT_EQ (presets.currentStateTree().toXmlString(), before);
    EXPECT_EQ (presets.currentName, "Elsewhere");
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (ApplyState, TreePassedInIsNotModified)
{
    const auto state = stateTree ({ { "resolution", 1 }, { "mix", 80 } }, { { "presetName", "Old" } });
    // A plain copy of a ValueTree refers to the same node and would change along with it, so the
    // comparison needs a deep copy. The ids resolution and mix are older ones that are converted
    // on loading, and that must not happen in the caller's tree.
    const auto original = state.createCopy();
    presets.applyState (state, true);
    EXPECT_TRUE (state.isEquivalentTo (original));
}

TEST_F (ApplyState, MissingParametersKeepTheirValues)
{
    setValue (*processor, "release", 300.0f);
    presets.applyState (stateTree ({ { "threshold", -20 } }), true);
    EXPECT_FLOAT_EQ (valueOf (*processor, "release"), 300.0f);
}

// Values JUCE would change on its own (outside the range, between steps) are
// written as the parameter holds them, so nothing is corrected later in an
// extra, nameless undo step and the preset bar does not turn modified.
TEST_F (ApplyState, OutOfRangeAndUnsnappedValuesSettleInsideTheStep)
{
    // The threshold stops at its upper limit 0, the attack at 250 and detMode at 1; -12.345 goes
    // to the nearest step, -12.3, and 0.7 goes to 1.
    presets.applyState (stateTree ({ { "threshold", 12 }, { "attack", 1e6 }, { "output", -12.345 }, { "detMode", 7 }, { "delta", 0.7 } }), true);

    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "attack"), 250.0f);
    EXPECT_NEAR (valueOf (*processor, "output"), -12.3f, 1e-5f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "detMode"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "delta"), 1.0f);

    processor->apvts.copyState(); // JUCE's own write-back of parameter values
    EXPECT_EQ (undoDescriptions (undo), juce::StringArray { "Load preset" });
    EXPECT_FALSE (showsModifiedMark());
}

// A value that is not a finite number never reaches a parameter.
TEST_F (ApplyState, NonNumericAndNonFiniteValuesAreSkipped)
{
    setValue (*processor, "threshold", -6.0f);
    setValue (*processor, "tilt", 2.0f);
    setValue (*processor, "release", 400.0f);
    setValue (*processor, "output", 3.0f);

    // 1e999 is beyond the range of a double and reads as infinity. The attack comes last and its
    // 20 must still arrive: a bad value skips its own parameter and does not end the load.
    presets.applyState (stateTree ({ { "threshold", "nan" }, { "tilt", "inf" }, { "release", "loud" }, { "output", "1e999" }, { "attack", 20 } }), true);

    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), -6.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "tilt"), 2.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "release"), 400.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "output"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "attack"), 20.0f);
}

TEST_F (ApplyState, DuplicateIdsApplyInOrder)
{
    // The later value wins, and both belong to one step, so a single undo goes back to 0 and not
    // to -10.
    presets.applyState (stateTree ({ { "threshold", -10 }, { "threshold", -30 } }), true);
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), -30.0f);
    undo.undo();
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), 0.0f);
}

TEST_F (ApplyState, ResetReturnsEveryParameterToItsDefaultInOneStep)
{
    presets.applyState (stateTree ({ { "threshold", -20 }, { "bandsPerOct", 9 }, { "extSc", 1 }, { "scHpfSlope", 0 } },
                                   { { "presetName", "Loud" } }),
                        true);
    // The load above left an undo step and counted as a change; both are cleared so that the
    // figures below belong to the reset.
    undo.clearUndoHistory();
    changes = 0;

    presets.resetToDefault();

    for (const auto& row : parametertable::rows())
        EXPECT_FLOAT_EQ (valueOf (*processor, row.id), row.defaultValue) << row.id;
    EXPECT_TRUE (presets.currentName.isEmpty());
    EXPECT_FALSE (showsModifiedMark());
    EXPECT_EQ (undoDescriptions (undo), juce::StringArray { "Reset" });
    EXPECT_EQ (changes, 1);

    undo.undo();
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), -20.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "bandsPerOct"), 9.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "extSc"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "scHpfSlope"), 0.0f);
}

TEST_F (ApplyState, FreshInstanceShowsNoModifiedMark)
{
    // The snapshot has to match the default state from construction on, or an untouched plug-in
    // would look edited.
    EXPECT_FALSE (showsModifiedMark());
}
