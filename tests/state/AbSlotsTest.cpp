/*
 * Checks how the preset manager's A/B slots keep and apply the plug-in's settings. setSlot()
 * stores the live state in the slot it leaves, then applies the slot it enters or, if that is
 * empty, copies the live state into it. Edits made with setValue() therefore reach a slot at the
 * next switch, and the tests switch, edit, switch again and compare the parameters, the undo
 * history and the counter changes.
 */
#include "StateTestSupport.h"

using namespace statetest;

namespace
{
    class AbSlots : public PresetManagerTest
    {
    protected:
        void SetUp() override
        {
            PresetManagerTest::SetUp();
            // -10 differs from the default 0, so a fall back to defaults would show. Clearing the
            // history keeps this edit from passing for a switch's undo step.
            setValue (*processor, "threshold", -10.0f);
            undo.clearUndoHistory();
        }

        float threshold() { return valueOf (*processor, "threshold"); }
    };
} // namespace

TEST_F (AbSlots, BothSlotsStartEmptyOnA)
{
    auto fresh = makeProcessor();
    EXPECT_EQ (fresh->presetManager.activeSlot, 0);
    EXPECT_FALSE (fresh->presetManager.slots[0].isValid());
    EXPECT_FALSE (fresh->presetManager.slots[1].isValid());
}

TEST_F (AbSlots, FirstVisitToBCopiesAWithoutAnUndoStep)
{
    // B is still empty, so no parameter moves and there is nothing to undo; the new active slot
    // still counts as one change.
    presets.setSlot (1);

    EXPECT_EQ (presets.activeSlot, 1);
    EXPECT_FLOAT_EQ (threshold(), -10.0f);
    ASSERT_TRUE (presets.slots[1].isValid());
    EXPECT_TRUE (presets.slots[1].isEquivalentTo (processor->apvts.copyState()));
    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (changes, 1);
}

TEST_F (AbSlots, SwitchingBackRestoresTheOtherSlotInOneNamedStep)
{
    presets.setSlot (1);
    setValue (*processor, "threshold", -25.0f);
    setValue (*processor, "tilt", 3.0f);

    changes = 0;
    // B must store -25 and 3 before A's -10 and 0 are applied; the other order would lose B's
    // edits.
    presets.setSlot (0);
    EXPECT_FLOAT_EQ (threshold(), -10.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "tilt"), 0.0f);
    EXPECT_EQ (undo.getUndoDescription(), "A/B switch");
    EXPECT_EQ (changes, 2); // once for the applied state, once for the switch

    presets.setSlot (1);
    EXPECT_FLOAT_EQ (threshold(), -25.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "tilt"), 3.0f);
    EXPECT_EQ (undo.getUndoDescription(), "A/B switch");
}

TEST_F (AbSlots, UndoAndRedoOfASwitchMoveTheLitSlotWithTheSettings)
{
    presets.setSlot (1);
    setValue (*processor, "threshold", -25.0f);
    presets.setSlot (0);

    // Undo has to take back the slot number together with the settings, or the -25 would show
    // under A.
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (threshold(), -25.0f);
    EXPECT_EQ (presets.activeSlot, 1);

    ASSERT_TRUE (undo.redo());
    EXPECT_FLOAT_EQ (threshold(), -10.0f);
    EXPECT_EQ (presets.activeSlot, 0);

    // The slots still hold what they held: B comes back with its own settings.
    presets.setSlot (1);
    EXPECT_FLOAT_EQ (threshold(), -25.0f);
}

TEST_F (AbSlots, PressingTheActiveSlotDoesNothing)
{
    presets.setSlot (0);
    EXPECT_EQ (changes, 0);
    EXPECT_FALSE (presets.slots[0].isValid());
}

TEST_F (AbSlots, SlotsOutsideAAndBAreIgnored)
{
    presets.setSlot (2);
    presets.setSlot (-1);
    EXPECT_EQ (presets.activeSlot, 0);
    EXPECT_EQ (changes, 0);
}

TEST_F (AbSlots, CopyToTheOtherSlotThenSwitch)
{
    presets.setSlot (1);
    presets.setSlot (0);
    setValue (*processor, "threshold", -33.0f);
    undo.clearUndoHistory();
    changes = 0;

    // B holds -10 from its first visit; the copy replaces that with -33 without touching a
    // parameter.
    presets.copyToOtherSlot();
    EXPECT_EQ (presets.activeSlot, 0);
    EXPECT_FLOAT_EQ (threshold(), -33.0f);
    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (changes, 1);

    presets.setSlot (1);
    EXPECT_FLOAT_EQ (threshold(), -33.0f);
}

TEST_F (AbSlots, SwitchLeavesPresetNameAndSnapshotAlone)
{
    presets.applyState (stateTree ({ { "threshold", -15 } }, { { "presetName", "Vocal" } }), true);
    const auto snapshot = presets.savedStateXml;
    presets.setSlot (1);
    setValue (*processor, "threshold", -40.0f);
    presets.setSlot (0);

    EXPECT_EQ (presets.currentName, "Vocal");
    EXPECT_EQ (presets.savedStateXml, snapshot);
}

// The loaded preset becomes the active slot's content only when leaving it.
TEST_F (AbSlots, PresetLoadFillsTheActiveSlotWhenItIsLeft)
{
    presets.setSlot (1);
    presets.setSlot (0);
    presets.applyState (stateTree ({ { "threshold", -44 } }), true);
    // A's stored -10 is out of date until this switch stores -44 over it.
    presets.setSlot (1);
    presets.setSlot (0);
    EXPECT_FLOAT_EQ (threshold(), -44.0f);
}
