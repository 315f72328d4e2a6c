// The factory presets: installed once into a new preset folder, and each one
// does the job its name promises on a signal made for that job.

#include "RenderTestSupport.h"

#include "ParameterTable.h"
#include "PresetManager.h"
#include "PluginProcessor.h"
#include "state/FactoryPresets.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rendertest;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr double kSeconds = 2.0;

    // A sine component; with a period it is struck again every period and
    // rings down with the decay time (a drum's ring), each strike starting
    // with a short noise click.
    struct Tone
    {
        double hz, peakDbfs;
        double startS = 0.0, endS = kSeconds;
        double periodS = 0.0, decayS = 0.0;
    };

    // How much of one component the preset takes off in a time window.
    struct CutCheck
    {
        double hz, fromS, toS;
        double minCutDb, maxCutDb;
    };

    struct PresetJob
    {
        const char* preset;
        std::vector<Tone> tones;
        std::vector<CutCheck> checks;
    };

    juce::AudioBuffer<float> synthesize (const std::vector<Tone>& tones)
    {
        const int frames = (int) (kSeconds * kRate);
        juce::AudioBuffer<float> buffer (1, frames);
        buffer.clear();
        juce::Random random (7);
        for (const auto& tone : tones)
        {
            const double amplitude = juce::Decibels::decibelsToGain (tone.peakDbfs);
            for (int i = (int) (tone.startS * kRate); i < juce::jmin (frames, (int) (tone.endS * kRate)); ++i)
            {
                const double t = i / kRate;
                double envelope = 1.0, click = 0.0;
                if (tone.periodS > 0.0)
                {
                    const double sinceHit = std::fmod (t - tone.startS, tone.periodS);
                    envelope = std::exp (-sinceHit / tone.decayS);
                    click = sinceHit < 0.004 ? 0.5 * amplitude * (random.nextDouble() * 2.0 - 1.0) : 0.0;
                }
                const double sample = amplitude * envelope * std::sin (juce::MathConstants<double>::twoPi * tone.hz * t) + click;
                buffer.addSample (0, i, (float) sample);
            }
        }
        return buffer;
    }

    // Amplitude of the component at hz within the window (projection on sine and cosine).
    double componentLevel (const juce::AudioBuffer<float>& signal, double hz, double fromS, double toS)
    {
        const int from = (int) (fromS * kRate), to = juce::jmin (signal.getNumSamples(), (int) (toS * kRate));
        double sinSum = 0.0, cosSum = 0.0;
        for (int i = from; i < to; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * hz * i / kRate;
            sinSum += signal.getSample (0, i) * std::sin (phase);
            cosSum += signal.getSample (0, i) * std::cos (phase);
        }
        return 2.0 * std::sqrt (sinSum * sinSum + cosSum * cosSum) / juce::jmax (1, to - from);
    }

    std::map<juce::String, float> settingsOf (const factorypresets::Preset& preset)
    {
        std::map<juce::String, float> settings;
        for (const auto& setting : preset.settings)
            settings[setting.id] = setting.value;
        return settings;
    }

    const std::vector<PresetJob>& jobs()
    {
        // Speech-band tones at a talking level, and a 7 kHz "s" in the middle.
        static const std::vector<PresetJob> table {
            { "Sibilance",
              { { 250.0, -18.0 }, { 500.0, -20.0 }, { 1000.0, -22.0 }, { 2000.0, -26.0 }, { 7000.0, -16.0, 0.8, 1.6 } },
              { { 7000.0, 0.9, 1.6, 4.0, 40.0 },
                { 250.0, 0.1, 2.0, -0.5, 0.5 }, { 500.0, 0.1, 2.0, -0.5, 0.5 },
                { 1000.0, 0.1, 2.0, -0.5, 0.5 }, { 2000.0, 0.1, 2.0, -0.5, 0.5 } } },
            // A vocal's body, and an edge at 3.2 kHz that sticks out.
            { "Harsh Vocal",
              { { 200.0, -14.0 }, { 500.0, -16.0 }, { 3200.0, -16.0 } },
              { { 3200.0, 0.3, 2.0, 3.0, 40.0 }, { 200.0, 0.1, 2.0, -0.5, 0.5 }, { 500.0, 0.1, 2.0, -0.5, 0.5 } } },
            // A boomy bass note under mid and high content.
            { "Boomy Low End",
              { { 110.0, -10.0 }, { 1000.0, -18.0 }, { 4000.0, -22.0 } },
              { { 110.0, 0.3, 2.0, 4.0, 40.0 }, { 1000.0, 0.1, 2.0, -0.5, 0.5 }, { 4000.0, 0.1, 2.0, -0.5, 0.5 } } },
            // A snare struck four times a second, ringing at 190 Hz, over a steady hi-hat-like tone.
            { "Ringing Snare",
              { { 190.0, -8.0, 0.0, kSeconds, 0.25, 0.15 }, { 3000.0, -24.0 } },
              { { 190.0, 0.5, 2.0, 3.0, 40.0 }, { 3000.0, 0.1, 2.0, -0.5, 0.5 } } },
            // Body boom of a guitar at 150 Hz and its strings above.
            { "Acoustic Guitar",
              { { 150.0, -10.0 }, { 700.0, -18.0 }, { 2500.0, -22.0 } },
              { { 150.0, 0.3, 2.0, 3.0, 40.0 }, { 700.0, 0.1, 2.0, -0.5, 0.5 }, { 2500.0, 0.1, 2.0, -0.5, 0.5 } } },
            // A mix with one loud resonance at 900 Hz: gentle, so some of it but never much.
            { "Gentle Mix Bus",
              { { 100.0, -30.0 }, { 900.0, -8.0 }, { 3000.0, -32.0 }, { 8000.0, -36.0 } },
              { { 900.0, 0.5, 2.0, 1.0, 6.0 }, { 100.0, 0.1, 2.0, -0.5, 0.5 },
                { 3000.0, 0.1, 2.0, -0.5, 0.5 }, { 8000.0, 0.1, 2.0, -0.5, 0.5 } } },
            // A master with a narrow resonance at 1.3 kHz: shallow cut there, the rest untouched.
            { "Transparent Mastering",
              { { 60.0, -20.0 }, { 1300.0, -6.0 }, { 5000.0, -28.0 } },
              { { 1300.0, 0.5, 2.0, 1.0, 5.0 }, { 60.0, 0.1, 2.0, -0.3, 0.3 }, { 5000.0, 0.1, 2.0, -0.3, 0.3 } } },
        };
        return table;
    }
} // namespace

TEST (FactoryPresetJobs, EachPresetCutsWhatItsNameSaysAndLeavesTheRest)
{
    ASSERT_EQ (jobs().size(), factorypresets::all().size()) << "every factory preset has a job here";
    for (const auto& job : jobs())
    {
        SCOPED_TRACE (job.preset);
        const auto* preset = factorypresets::find (job.preset);
        ASSERT_NE (preset, nullptr);

        Reference settings;
        settings.parameters = settingsOf (*preset);
        settings.tailSeconds = 0.0;
        const auto input = synthesize (job.tones);
        const auto output = processInProcess (input, kRate, settings);

        for (const auto& check : job.checks)
        {
            const double cutDb = juce::Decibels::gainToDecibels (componentLevel (input, check.hz, check.fromS, check.toS))
                                 - juce::Decibels::gainToDecibels (componentLevel (output, check.hz, check.fromS, check.toS));
            EXPECT_GE (cutDb, check.minCutDb) << check.hz << " Hz";
            EXPECT_LE (cutDb, check.maxCutDb) << check.hz << " Hz";
        }
    }
}

namespace
{
    // A scratch home whose user has never had a preset folder.
    struct NewUserHome
    {
        statetest::ScopedTemporaryHome home;
        NewUserHome() { appFolder().deleteRecursively(); }
        juce::File appFolder() const { return home.folder().getChildFile (".config/Brimel Rurev Test"); }
        juce::File presetFolder() const { return appFolder().getChildFile ("Presets"); }
    };

    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.brpreset"))
            names.add (file.getFileNameWithoutExtension());
        names.sort (true);
        return names;
    }

    juce::StringArray factoryNames()
    {
        juce::StringArray names;
        for (const auto& preset : factorypresets::all())
            names.add (preset.name);
        names.sort (true);
        return names;
    }
} // namespace

TEST (FactoryPresetInstall, ANewPresetFolderGetsEveryFactoryPresetOnce)
{
    NewUserHome user;
    ASSERT_FALSE (user.presetFolder().exists());

    EXPECT_EQ (PresetManager::presetDirectory(), user.presetFolder());
    EXPECT_EQ (namesIn (user.presetFolder()), factoryNames());

    // The user changes one and deletes another: neither comes back.
    const auto changed = user.presetFolder().getChildFile ("Sibilance.brpreset");
    ASSERT_TRUE (changed.replaceWithText ("<PARAMETERS><PARAM id=\"threshold\" value=\"-3\"/></PARAMETERS>"));
    ASSERT_TRUE (user.presetFolder().getChildFile ("Boomy Low End.brpreset").deleteFile());
    PresetManager::presetDirectory();
    auto expected = factoryNames();
    expected.removeString ("Boomy Low End");
    EXPECT_EQ (namesIn (user.presetFolder()), expected);
    EXPECT_TRUE (changed.loadFileAsString().contains ("-3"));
}

TEST (FactoryPresetInstall, AnExistingEmptyFolderStaysEmpty)
{
    NewUserHome user;
    ASSERT_TRUE (user.presetFolder().createDirectory());
    PresetManager::presetDirectory();
    EXPECT_TRUE (namesIn (user.presetFolder()).isEmpty());
}

TEST (FactoryPresetInstall, AnInstalledPresetLoadsExactlyTheTableSettings)
{
    NewUserHome user;
    auto processor = std::make_unique<DUVodADAudioProcessor>();
    for (const auto& preset : factorypresets::all())
    {
        SCOPED_TRACE (preset.name);
        processor->presetManager.resetToDefault();
        ASSERT_TRUE (processor->presetManager.loadPreset (PresetManager::presetFile (preset.name)));
        EXPECT_EQ (processor->presetManager.currentName, preset.name);
        for (const auto& row : parametertable::rows())
        {
            float expectedValue = row.defaultValue;
            for (const auto& setting : preset.settings)
                if (juce::String (setting.id) == row.id)
                    expectedValue = setting.value;
            auto* parameter = processor->apvts.getParameter (row.id);
            EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), expectedValue, 1.0e-3f) << row.id;
        }
    }
}

// The renderer finds a factory preset by name, installing the folder on its
// first look, and also when the user has deleted the file.
TEST (FactoryPresetInstall, RendererUsesFactoryPresetsByName)
{
    ScratchFolder scratch;
    const auto in = scratch.file ("in.wav").getFullPathName();
    writeAudio (scratch.file ("in.wav"), resonantSignal (1, 24000, kRate), kRate, 24);
    const auto home = scratch.file ("home");
    ASSERT_TRUE (home.createDirectory());
    const juce::StringArray environment { "HOME=" + home.getFullPathName(), "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName() };

    juce::StringArray viaSet { in, "-o", scratch.file ("set.wav").getFullPathName() };
    for (const auto& setting : factorypresets::find ("Harsh Vocal")->settings)
        viaSet.addArray ({ "--set", juce::String (setting.id) + "=" + juce::String (setting.value) });
    ASSERT_EQ (runRenderer (viaSet, environment).exitCode, 0);

    const auto byName = runRenderer ({ in, "-o", scratch.file ("by-name.wav").getFullPathName(), "--preset", "Harsh Vocal" }, environment);
    ASSERT_EQ (byName.exitCode, 0) << byName.output;
    EXPECT_TRUE (scratch.file ("by-name.wav").hasIdenticalContentTo (scratch.file ("set.wav")));
    const auto folder = home.getChildFile (".config/Brimel Rurev Test/Presets");
    EXPECT_EQ (namesIn (folder), factoryNames()) << "the renderer's first look installs the factory presets";

    ASSERT_TRUE (folder.getChildFile ("Harsh Vocal.brpreset").deleteFile());
    const auto afterDelete = runRenderer ({ in, "-o", scratch.file ("deleted.wav").getFullPathName(), "--preset", "harsh vocal" }, environment);
    ASSERT_EQ (afterDelete.exitCode, 0) << afterDelete.output;
    EXPECT_TRUE (scratch.file ("deleted.wav").hasIdenticalContentTo (scratch.file ("set.wav")));
    EXPECT_FALSE (folder.getChildFile ("Harsh Vocal.brpreset").exists()) << "a deleted preset is not written again";

    const auto unknown = runRenderer ({ in, "-o", scratch.file ("x.wav").getFullPathName(), "--preset", "No Such Preset" }, environment);
    EXPECT_EQ (unknown.exitCode, 1);
    EXPECT_TRUE (unknown.output.contains ("--list-presets")) << unknown.output;

    const auto listed = runRenderer ({ "--list-presets" }, environment);
    EXPECT_EQ (listed.exitCode, 0);
    for (const auto& preset : factorypresets::all())
        EXPECT_TRUE (listed.output.contains (preset.name)) << preset.name;
}
