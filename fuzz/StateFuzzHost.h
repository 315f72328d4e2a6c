#pragma once

#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>

// The smallest processor that owns the state machinery as the plug-in does:
// an undo manager, the parameter state built from the parameter table and a
// preset manager, in that order. The fuzz targets drive it with untrusted
// bytes and check afterwards that nothing left the rules.
class StateFuzzHost : public juce::AudioProcessor
{
public:
    StateFuzzHost();

    // Defaults, no name, empty history: every input starts from the same place.
    void resetForNextInput();

    // Aborts unless every parameter holds a finite value inside its range,
    // the tree and the parameters agree, and the children keep their order.
    void checkParametersAreSound() const;

    juce::String stateText() const { return presetManager.currentStateTree().toXmlString(); }

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;

    // juce::AudioProcessor
    const juce::String getName() const override { return "StateFuzzHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override { presetManager.writeHostState (destData); }
    void setStateInformation (const void* data, int size) override { presetManager.restoreHostState (data, size); }
};

// Prints the reason and aborts, so the fuzzer records the input.
[[noreturn]] void fuzzFailure (const char* what);

// JUCE's message manager for the whole run (parameters and timers need it).
void initialiseJuceForFuzzing();
