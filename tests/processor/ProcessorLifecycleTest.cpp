/*
 * Checks what a host learns from the processor and what preparing it leaves behind. Each test
 * builds its own processor, so no state carries over from one to the next. The first three ask
 * about bus layouts, fixed answers and undo history without calling prepareToPlay; the last two
 * call it and then read the dry buffer and the engine grid.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    // The order of the adds sets the bus index: the main input is 0 and the sidechain is 1. A
    // disabled set still takes its place, so the layout has two input buses either way.
    juce::AudioProcessor::BusesLayout layoutOf (Set in, Set out, Set sidechain)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.inputBuses.add (sidechain);
        layout.outputBuses.add (out);
        return layout;
    }
} // namespace

TEST (ProcessorLifecycle, BusLayoutsAcceptedAndRefused)
{
    auto processor = std::make_unique<DUVodADAudioProcessor>();

    struct Case { Set in, out, sidechain; bool accepted; };
    // The rows pin these rules: main input and output must match and be mono or stereo, while the
    // sidechain may be off, mono or stereo whatever the main width. Mono to mono with a stereo
    // sidechain passes; stereo to mono does not.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::mono(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), Set::disabled(), false },
        { Set::mono(), Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
        { Set::stereo(), Set::stereo(), Set::create5point1(), false },
        { Set::disabled(), Set::disabled(), Set::disabled(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor->checkBusesLayoutSupported (layoutOf (c.in, c.out, c.sidechain)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription() << " sc " << c.sidechain.getDescription();
}

TEST (ProcessorLifecycle, BusesAndFixedAnswers)
{
    auto processor = std::make_unique<DUVodADAudioProcessor>();

    // Asserted rather than expected, because getBus gives a null pointer for an index out of range
    // and the lines below dereference it.
    ASSERT_EQ (processor->getBusCount (true), 2);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_TRUE (processor->getBus (true, 0)->isEnabled());
    EXPECT_FALSE (processor->getBus (true, 1)->isEnabled());
    EXPECT_EQ (processor->getBus (true, 1)->getDefaultLayout(), Set::stereo());

    EXPECT_EQ (processor->getName(), "Brimel Rurev Test");
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 4.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_FALSE (processor->getProgramName (0).isEmpty());
    EXPECT_EQ (processor->getLatencySamples(), 0);
}

TEST (ProcessorLifecycle, UndoHistoryIsEmptyAfterConstruction)
{
    auto processor = std::make_unique<DUVodADAudioProcessor>();
    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_FALSE (processor->undoManager.canRedo());
}

TEST (ProcessorLifecycle, DryBufferIsSizedFromTheBlockSizeAndNotReallocatedOnSecondPrepare)
{
    auto processor = std::make_unique<DUVodADAudioProcessor>();

    processor->prepareToPlay (48000.0, 16);
    EXPECT_EQ (processor->dryBufferCapacity(), 64);

    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor->dryBufferCapacity(), 1024);
    // Taken after the buffer has grown, since growing may move it; the third call repeats the same
    // size and must keep this address.
    const float* memory = processor->dryBufferData();

    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor->dryBufferCapacity(), 1024);
    EXPECT_EQ (processor->dryBufferData(), memory);
}

TEST (ProcessorLifecycle, PrepareBuildsTheEngineGridForTheSampleRate)
{
    auto processor = std::make_unique<DUVodADAudioProcessor>();
    processor->prepareToPlay (96000.0, 256);

    const auto& engine = processor->engine;
    EXPECT_DOUBLE_EQ (engine.sampleRate, 96000.0);
    EXPECT_EQ (engine.gridBandCount, 30);
    EXPECT_EQ (engine.pubBandCount.load(), 30);
    // An even count means no grid update is under way; a display reader drops its copy when it
    // finds an odd one.
    EXPECT_EQ (engine.gridSeq.load() % 2, 0);
    EXPECT_DOUBLE_EQ (engine.pubFs.load(), 96000.0);
    EXPECT_FALSE (engine.autoGainOn); // cleared after the warm-up
}
