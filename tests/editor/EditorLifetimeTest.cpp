/*
 * Opens and closes the plug-in's editor twelve times on the test's thread while a second thread
 * keeps processing audio. Both threads share one processor, which must outlive the audio thread
 * and each editor. Every round announces a preset change, moves a parameter and runs the message
 * loop before closing, so that the editor is closed after real activity.
 */
#include "EditorTestSupport.h"

#include "ParameterTable.h"

#include <atomic>
#include <thread>

using namespace editortest;

namespace
{
    // Plays noise through the processor on its own thread, as a host's audio
    // callback would, until stopped.
    class AudioThread
    {
    public:
        // The thread starts last, because run() reads the channel count and processes at once.
        explicit AudioThread (DUVodADAudioProcessor& p) : processor (p)
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
            worker = std::thread ([this] { run(); });
        }

        // The order matters: the worker must have ended before the resources it uses are released.
        // This also runs when a failed assertion leaves the test early.
        ~AudioThread()
        {
            running = false;
            worker.join();
            processor.releaseResources();
        }

        int blocks() const { return blocksDone.load(); }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 512);
            juce::MidiBuffer midi;
            // A fixed seed gives the same noise in every run.
            juce::Random random (7);
            while (running)
            {
                // The buffer is processed in place, so fresh input between -0.25 and 0.25 is
                // written for each block.
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
                {
                    // Held just for the block, so code that takes the callback lock can get in
                    // between blocks.
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    processor.processBlock (buffer, midi);
                }
                ++blocksDone;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }

        DUVodADAudioProcessor& processor;
        std::atomic<bool> running { true };
        std::atomic<int> blocksDone { 0 };
        std::thread worker;
    };
}

TEST (EditorLifetime, OpeningAndClosingManyTimesWhileAudioRuns)
{
    const testscreen::Turn screenTurn;
    ScopedHome home;
    auto processor = std::make_unique<DUVodADAudioProcessor>();
    {
        AudioThread audio (*processor);
        for (int round = 0; round < 12; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (processor->getActiveEditor(), editor.get());
            editor->addToDesktop (0);
            editor->setVisible (true);

            // Something announced and a parameter moved while the window is up.
            processor->presetManager.onChange();
            // Steps from 0 down to -33 dB, so each round brings a new value.
            setPlainValue (*processor, paramids::threshold, -3.0f * (float) round);
            pumpMessages (40);

            editor.reset();
            // The callback must go with the editor, or the next announcement would call into a
            // deleted object.
            EXPECT_FALSE ((bool) processor->presetManager.onChange);
        }
        // Delivers messages still queued after the last close, while audio is running.
        pumpMessages (20);
        EXPECT_GT (audio.blocks(), 0);
    }
    EXPECT_EQ (processor->getActiveEditor(), nullptr);
}
