#pragma once

#include "support/MessagePump.h"
#include "support/TestScreen.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/NamePanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

// Reaches the editor's private parts for inspection and for driving its timers.
class EditorTestAccess
{
public:
    explicit EditorTestAccess (DUVodADAudioProcessorEditor& e) : editor (e) {}

    DUVodADAudioProcessorEditor& editor;

    auto& display() { return editor.display; }
    auto& presetButton() { return editor.presetButton; }
    auto& prevPresetButton() { return editor.prevPresetButton; }
    auto& nextPresetButton() { return editor.nextPresetButton; }
    auto& slotAButton() { return editor.slotAButton; }
    auto& slotBButton() { return editor.slotBButton; }
    auto& thresholdKnob() { return editor.thresholdKnob; }
    auto& attackKnob() { return editor.attackKnob; }
    auto& releaseKnob() { return editor.releaseKnob; }
    auto& thresholdLabel() { return editor.thresholdLabel; }
    auto& attackLabel() { return editor.attackLabel; }
    auto& releaseLabel() { return editor.releaseLabel; }
    auto& advancedPanel() { return editor.advancedPanel; }
    auto& advancedToggle() { return editor.advancedToggle; }
    auto& boxToggle() { return editor.boxToggle; }
    auto& knobPanel() { return editor.knobPanel; }
    auto& brandTab() { return editor.brandTab; }
    auto& depthCell() { return editor.depthCell; }
    auto& msCell() { return editor.msCell; }
    auto& outputCell() { return editor.outputCell; }
    auto& linkCell() { return editor.linkCell; }
    auto& autoGainButton() { return editor.autoGainButton; }
    auto& deltaButton() { return editor.deltaButton; }
    auto& sourceButton() { return editor.sourceButton; }
    auto& detectorModeButton() { return editor.detectorModeButton; }
    auto& helpButton() { return editor.helpButton; }
    auto& curveToggle() { return editor.curveToggle; }
    auto& undoButton() { return editor.undoButton; }
    auto& redoButton() { return editor.redoButton; }
    auto* cornerResizer() { return editor.cornerResizer.get(); }
    auto* namePanel() { return editor.namePanel.get(); }
    auto* tooltipWindow() { return editor.tooltipWindow.get(); }
    bool hoverHelpOn() const { return editor.hoverHelpOn; }
    bool controlsVisible() const { return editor.controlsVisible; }
    float knobAlpha() const { return editor.knobAlpha; }
    float panelAlpha() const { return editor.panelAlpha; }
    auto& panelFader() { return editor.panelFader; }

    const juce::Image& grainTile() const { return editor.grainTile; }

    bool revealTimerRunning() const { return editor.isTimerRunning(); }
    void revealTick() { editor.timerCallback(); }

    // Runs the Advanced panel's animation until it stops; returns the ticks taken.
    int settleReveal()
    {
        int ticks = 0;
        while (editor.isTimerRunning() && ticks < 1000)
        {
            editor.timerCallback();
            ++ticks;
        }
        return ticks;
    }

    void animationTick()
    {
        if (editor.display.onAnimationTick)
            editor.display.onAnimationTick();
    }
};

namespace editortest
{
    // HOME and XDG_CONFIG_HOME point at a fresh folder of this process for the
    // object's lifetime, so preset files never touch the user's folders and
    // tests running in parallel never share one.
    class ScopedHome
    {
    public:
        ScopedHome()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("brimel-editor-home-" + juce::Uuid().toString()))
        {
            folder.createDirectory();
            remember ("HOME", previousHome);
            remember ("XDG_CONFIG_HOME", previousConfigHome);
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedHome()
        {
            restore ("HOME", previousHome);
            restore ("XDG_CONFIG_HOME", previousConfigHome);
            folder.deleteRecursively();
        }

    private:
        static void remember (const char* name, std::optional<std::string>& slot)
        {
            if (const auto* value = std::getenv (name))
                slot = value;
        }

        static void restore (const char* name, const std::optional<std::string>& slot)
        {
            if (slot)
                setenv (name, slot->c_str(), 1);
            else
                unsetenv (name);
        }

        juce::File folder;
        std::optional<std::string> previousHome, previousConfigHome;
    };

    // Plays a tone in noise through the processor and ticks the graph after every
    // three blocks, so paint tests and screenshots show a live spectrum and reductions.
    template <typename Display>
    void playToneInNoise (juce::AudioProcessor& processor, Display& display, int ticks, int blockSize,
                          float toneHz, float& phase, juce::Random& random)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int tick = 0; tick < ticks; ++tick)
        {
            for (int block = 0; block < 3; ++block)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const float tone = 0.3f * std::sin (phase);
                    phase = std::fmod (phase + juce::MathConstants<float>::twoPi * toneHz / 48000.0f,
                                       juce::MathConstants<float>::twoPi);
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, tone + random.nextFloat() * 0.2f - 0.1f);
                }
                processor.processBlock (buffer, midi);
            }
            display.timerCallback();
        }
    }

    // A mouse event as the framework would deliver it to a component.
    inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                        juce::ModifierKeys mods = {}, juce::Point<float> downPosition = {},
                                        int clicks = 1, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, downPosition, now, clicks, dragged);
    }

    // A left click: press and release in the middle of the component.
    inline void click (juce::Component& target, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        target.mouseDown (mouseEvent (target, centre, buttons, centre));
        target.mouseUp (mouseEvent (target, centre, {}, centre));
    }

    // Lets queued asynchronous calls run.
    inline void pumpMessages (int milliseconds = 20) { messagepump::pumpFor (milliseconds); }

    inline juce::File outputFolder()
    {
        auto folder = juce::File (BRIMEL_TEST_OUTPUT_DIR);
        folder.createDirectory();
        return folder;
    }

    inline float plainValue (DUVodADAudioProcessor& processor, const char* id)
    {
        auto* parameter = processor.apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    inline void setPlainValue (DUVodADAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

// A processor with its editor, built the way a host builds them.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = std::make_unique<editortest::ScopedHome>();
        // A user who already has a (still empty) preset folder, so no factory presets appear.
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Brimel Rurev Test/Presets").createDirectory();
        processor = std::make_unique<DUVodADAudioProcessor>();
        editor = std::make_unique<DUVodADAudioProcessorEditor> (*processor);
        access = std::make_unique<EditorTestAccess> (*editor);
    }

    void TearDown() override
    {
        access.reset();
        editor.reset();
        editortest::pumpMessages (5);
        processor.reset();
        home.reset();
        screenTurn.reset();
    }

    // Takes this test's turn on the shared screen and pointer, held until the
    // test ends (other test processes share them).
    void holdScreen()
    {
        if (screenTurn == nullptr)
            screenTurn = std::make_unique<testscreen::Turn>();
    }

    // Puts the editor in a real window on the (virtual) screen.
    void showInWindow()
    {
        holdScreen();
        editor->addToDesktop (0);
        editor->setVisible (true);
        editortest::pumpMessages (30);
    }

    std::unique_ptr<testscreen::Turn> screenTurn; // first member: released last
    std::unique_ptr<editortest::ScopedHome> home;
    std::unique_ptr<DUVodADAudioProcessor> processor;
    std::unique_ptr<DUVodADAudioProcessorEditor> editor;
    std::unique_ptr<EditorTestAccess> access;
};
