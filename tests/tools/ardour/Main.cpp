// Helpers for scripts/checks/ardour.sh, which drives Ardour's own command-line
// tools; everything Ardour cannot do headless, or that must not depend on
// Ardour to be judged, is done here.
//
//   brimel_ardour_tool signals FOLDER
//   brimel_ardour_tool import SESSION.ardour PLAYLIST=FILE.wav ...
//   brimel_ardour_tool parameters [ID=VALUE ...]
//   brimel_ardour_tool saved-state SESSION.ardour ROUTE EXPECTED.txt
//   brimel_ardour_tool same A.wav B.wav
//   brimel_ardour_tool compare NAME:control|plugin:EXPORT.wav:REFERENCE.wav ...
//
// compare exits with 0 when every export is as expected, 3 when a control
// export is damaged (Ardour's fault: the export may be repeated) and 1 when
// only plug-in exports differ.

#include "CheckParameters.h"
#include "ExportComparison.h"
#include "SavedPluginState.h"
#include "SessionImport.h"
#include "TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
    // Kept apart from 1, which stands for a failed command or check, so that a calling script can
    // tell a wrong call from a wrong result.
    constexpr int kUsageError = 2;
    constexpr int kArdourDamaged = 3;

    bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
    {
        // JUCE's output stream continues at the end of a file that exists, so old content has to
        // go first.
        file.deleteFile();
        juce::WavAudioFormat wav;
        // At 32 bits JUCE's WAV writer stores floats, so the samples reach the file without being
        // rounded to integers. The writer owns the stream and completes the header when it is
        // destroyed, on leaving this function.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            file.createOutputStream().release(), ardourcheck::kSampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    int writeSignals (const juce::File& folder)
    {
        // The result is not looked at here: a folder that could not be made shows up when the
        // first file fails to be written.
        folder.createDirectory();
        // The chain stops at the first file that fails, and the later ones are then not written.
        const bool ok = writeFloatWav (folder.getChildFile ("program-stereo.wav"), ardourcheck::makeProgram (2))
                        && writeFloatWav (folder.getChildFile ("program-mono.wav"), ardourcheck::makeProgram (1))
                        && writeFloatWav (folder.getChildFile ("key.wav"), ardourcheck::makeKey());
        if (! ok)
            std::cerr << "cannot write the test signals into " << folder.getFullPathName() << std::endl;
        return ok ? 0 : 1;
    }

    // Each pair is split at its first "=", so "Audio 1=in.wav" puts in.wav on the playlist "Audio
    // 1". A file name may contain further "=" signs, a playlist name may not. A pair without "="
    // leaves the working directory itself as the file, which importIntoSession refuses as
    // unreadable.
    int import (const juce::File& session, const juce::StringArray& pairs)
    {
        std::vector<ardourcheck::TrackImport> imports;
        for (const auto& pair : pairs)
            imports.push_back ({ pair.upToFirstOccurrenceOf ("=", false, false),
                                 juce::File::getCurrentWorkingDirectory().getChildFile (
                                     pair.fromFirstOccurrenceOf ("=", false, false)) });
        const auto error = ardourcheck::importIntoSession (session, imports);
        if (error.isNotEmpty())
            std::cerr << error << std::endl;
        return error.isEmpty() ? 0 : 1;
    }

    int compare (const juce::StringArray& items)
    {
        std::vector<ardourcheck::ChannelExpectation> expectations;
        for (const auto& item : items)
        {
            juce::StringArray fields;
            // Since ":" separates the fields, none of the four may contain one:
            // "kick:control:out.wav:in.wav" is valid, a path with a colon gives five fields and is
            // turned down.
            fields.addTokens (item, ":", "");
            if (fields.size() != 4 || (fields[1] != "control" && fields[1] != "plugin"))
            {
                std::cerr << "not NAME:control|plugin:EXPORT:REFERENCE: " << item << std::endl;
                // Returned before compareExports runs, so one malformed item means that nothing is
                // compared.
                return kUsageError;
            }
            expectations.push_back ({ fields[0],
                                      fields[1] == "control" ? ardourcheck::Role::control : ardourcheck::Role::plugin,
                                      juce::File::getCurrentWorkingDirectory().getChildFile (fields[2]),
                                      juce::File::getCurrentWorkingDirectory().getChildFile (fields[3]) });
        }
        switch (ardourcheck::compareExports (expectations))
        {
            case ardourcheck::Verdict::identical: return 0;
            case ardourcheck::Verdict::ardourDamaged: return kArdourDamaged;
            case ardourcheck::Verdict::pluginDiffers: return 1;
        }
        // The three verdicts have returned above; this ends the function for a value outside the
        // enumerators.
        return 1;
    }

    // Compares the parameters in the LV2 state Ardour saved for a track with a
    // parameter table written by `parameters`.
    int compareSavedState (const juce::File& session, const juce::String& route, const juce::File& expected)
    {
        juce::String error;
        const auto saved = ardourcheck::savedLv2Parameters (session, route, error);
        // The error text decides, not the table, which is empty on failure. The message goes to
        // standard output, where countDifferences prints its results too.
        if (error.isNotEmpty())
        {
            std::cout << "  FAIL  " << route << ": " << error << std::endl;
            return 1;
        }
        // The expected table has to come first: its rows are the ones looked up and counted, and
        // parameters found only in the saved state are ignored.
        return ardourcheck::countDifferences (expected.loadFileAsString(), saved, "LV2 state saved for " + route) == 0 ? 0 : 1;
    }

    // Takes the arguments from index `first` on: 2 skips the program and the command, 3 the
    // session as well. If there are none left the list is empty, which makes describeParameters
    // move the parameters away from their defaults.
    juce::StringArray argumentsFrom (int argc, char** argv, int first)
    {
        juce::StringArray result;
        for (int i = first; i < argc; ++i)
            result.add (juce::String::fromUTF8 (argv[i]));
        return result;
    }
} // namespace

int main (int argc, char** argv)
{
    const juce::String command = argc > 1 ? argv[1] : "";
    // juce::File wants absolute paths, so relative arguments are resolved against the working
    // directory; getChildFile takes an absolute one as it is.
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    // A known command with the wrong number of arguments matches none of these tests and ends at
    // the usage text.
    if (command == "signals" && argc == 3)
        return writeSignals (cwd.getChildFile (argv[2]));
    if (command == "import" && argc >= 4)
        return import (cwd.getChildFile (argv[2]), argumentsFrom (argc, argv, 3));
    if (command == "parameters")
    {
        // Standard output carries nothing but the table, so it can be redirected to the file that
        // saved-state reads as EXPECTED.
        std::cout << ardourcheck::describeParameters (argumentsFrom (argc, argv, 2)) << std::endl;
        return 0;
    }
    if (command == "saved-state" && argc == 5)
        return compareSavedState (cwd.getChildFile (argv[2]), argv[3], cwd.getChildFile (argv[4]));
    // Prints nothing; the exit code is the answer, and 1 also covers a file that cannot be read.
    if (command == "same" && argc == 4)
        return ardourcheck::sameSamples (cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3])) ? 0 : 1;
    if (command == "compare" && argc >= 3)
        return compare (argumentsFrom (argc, argv, 2));

    std::cerr << "usage: brimel_ardour_tool signals FOLDER | import SESSION PLAYLIST=FILE... | "
                 "parameters [ID=VALUE...] | same A B | saved-state SESSION ROUTE EXPECTED | compare NAME:ROLE:EXPORT:REFERENCE..."
              << std::endl;
    return kUsageError;
}
