/*
 * Parses the arguments with the help of one option table, which also feeds the help text. An entry
 * in that table joins an option's names, value placeholder and description with a handler that
 * stores the value in RenderOptions or returns an error text. parseCommandLine goes through the
 * arguments from left to right, looks options up with findOption, calls their handlers and stops
 * at the first error; what depends on the whole line, such as a missing input or output, is
 * checked after that. helpText prints the same table in its order, so a new entry is accepted and
 * documented at once.
 */
#include "CommandLine.h"

#include <functional>

namespace brimelrender
{
namespace
{
    using Handler = std::function<juce::String (RenderOptions&, const juce::String& value)>;

    // An empty valueName does more than shape the help: parseCommandLine then refuses
    // "--name=value", leaves the following argument alone and calls the handler with an empty
    // text.
    struct OptionSpec
    {
        const char* shortName; // "" when there is none
        const char* longName;
        const char* valueName; // "" for a switch
        const char* help;
        Handler apply;         // returns an error text, empty on success
    };

    juce::String parseTail (RenderOptions& options, const juce::String& text)
    {
        // Digits with at most one decimal point among them: "2", "0.5", ".5", "3.".
        const auto trimmed = text.trim();
        // Taking out the points and comparing lengths counts them: "1.5" loses one character and
        // passes, "1..5" loses two and fails. A lone "." leaves no digits, and "-1" or "1e3" keep
        // a character that is not a digit, so those are refused too.
        const auto digits = trimmed.removeCharacters (".");
        if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || trimmed.length() - digits.length() > 1)
            return "--tail needs a number of seconds (0 or more), not '" + text + "'";
        const double seconds = trimmed.getDoubleValue();
        // Exactly 60 is still accepted. The option is stored after this test, so a refused value
        // leaves the tail unset or as an earlier --tail set it.
        if (seconds > 60.0)
            return "--tail is limited to 60 seconds";
        options.tailSeconds = seconds;
        return {};
    }

    // Signs and decimal points are refused because they are not digits: "+4" and "2.0" are errors,
    // as is "0". A large number is not an error but is lowered without a message, so 1000 becomes
    // 256; runBatch then lowers it further to the number of files.
    juce::String parseJobs (RenderOptions& options, const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.getIntValue() < 1)
            return "--jobs needs a whole number of 1 or more, not '" + text + "'";
        options.jobs = juce::jmin (trimmed.getIntValue(), 256);
        return {};
    }

    juce::String parseAssignment (RenderOptions& options, const juce::String& text)
    {
        // Splits at the first equals sign, so a value may contain more of them, and spaces around
        // either half are dropped: "threshold = -24" gives "threshold" and "-24". Without an
        // equals sign the index is -1; jmax keeps the substring's end at 0 and the test below
        // refuses the text.
        const int equals = text.indexOfChar ('=');
        const auto id = text.substring (0, juce::jmax (0, equals)).trim();
        const auto value = text.substring (equals + 1).trim();
        if (equals <= 0 || id.isEmpty() || value.isEmpty())
            return "--set needs ID=VALUE (for example --set threshold=-24), not '" + text + "'";
        // Assignments add up in the order given, and a repeated ID is kept twice. Whether the ID
        // exists or the value suits it is not checked here.
        options.assignments.push_back ({ id, value });
        return {};
    }

    const std::vector<OptionSpec>& optionTable()
    {
        // Built on the first call and kept until the program ends, so the pointers findOption
        // returns stay valid. File handlers resolve relative paths against the working directory
        // and leave absolute ones as they are. The output and side-chain handlers also keep the
        // typed text, since a trailing slash or an empty value can no longer be told from the
        // resolved path.
        static const std::vector<OptionSpec> table {
            { "-o", "--output", "PATH",
              "Where to write. With one input: the output file, or an existing folder to write "
              "into. With several inputs: a folder (created when missing); each output keeps its "
              "input's file name.",
              [] (RenderOptions& o, const juce::String& v) { o.output = juce::File::getCurrentWorkingDirectory().getChildFile (v); o.outputText = v; o.outputGiven = true; return juce::String(); } },
            { "-s", "--sidechain", "FILE",
              "Drive the detector from this file (mono or stereo, same sample rate as the input). "
              "Turns extSc on unless --set extSc=0 is given. A shorter side-chain continues as "
              "silence.",
              [] (RenderOptions& o, const juce::String& v) { o.sidechain = juce::File::getCurrentWorkingDirectory().getChildFile (v); o.sidechainText = v; return juce::String(); } },
            { "-p", "--preset", "FILE",
              "Load a preset file (.brpreset) first. A bare name without a folder is also looked "
              "up in the plug-in's own preset folder, then among the factory presets "
              "(see --list-presets), for example --preset Sibilance.",
              [] (RenderOptions& o, const juce::String& v) { o.preset = v; return juce::String(); } },
            { "", "--set", "ID=VALUE",
              "Set one parameter, after the preset. Repeat for more. VALUE is in the parameter's "
              "own units (dB, ms, %, Hz); switches take on/off, choices their name or index. "
              "Values outside the range are clamped with a warning. See --list-params.",
              parseAssignment },
            { "", "--float", "",
              "Write 32-bit float instead of the input's bit depth (as WAV when the input's "
              "format has no float samples).",
              [] (RenderOptions& o, const juce::String&) { o.floatOutput = true; return juce::String(); } },
            { "", "--tail", "SECONDS",
              "Render this long past the end of the input so ringing and release are not cut off "
              "(default: the plug-in's tail of 4 s). Silence at the end of the tail is trimmed; "
              "0 keeps the input's exact length.",
              parseTail },
            { "-j", "--jobs", "N",
              "Render up to N files at once (default: one per processor core).",
              parseJobs },
            { "", "--overwrite", "",
              "Replace output files that already exist (otherwise they are an error).",
              [] (RenderOptions& o, const juce::String&) { o.overwrite = true; return juce::String(); } },
            { "-r", "--report", "FILE",
              "Also write what was tamed: FILE.png draws every band's gain reduction over time as a "
              "heat map, with the average and maximum per band and the settings; FILE.csv lists the "
              "average and maximum per band. With several inputs each gets its own report, named "
              "FILE-INPUTNAME.png (or .csv).",
              [] (RenderOptions& o, const juce::String& v)
              {
                  // The path is stored before its ending is checked, but the error ends the
                  // parsing, so a report such as "tamed.pdf" is never left in options that come
                  // back without an error. The ending is compared without regard to case, so
                  // ".PNG" passes.
                  o.report = juce::File::getCurrentWorkingDirectory().getChildFile (v);
                  if (! o.report->hasFileExtension (".png") && ! o.report->hasFileExtension (".csv"))
                      return juce::String ("--report needs a file ending in .png or .csv, not '" + v + "'");
                  return juce::String();
              } },
            { "-q", "--quiet", "",
              "No progress bar and no notes; warnings and errors are still printed.",
              [] (RenderOptions& o, const juce::String&) { o.quiet = true; return juce::String(); } },
            { "", "--list-params", "",
              "Print every parameter ID with its range, default and unit, then exit.",
              [] (RenderOptions& o, const juce::String&) { o.listParameters = true; return juce::String(); } },
            { "", "--list-presets", "",
              "Print the factory presets with what each is for, then exit.",
              [] (RenderOptions& o, const juce::String&) { o.listPresets = true; return juce::String(); } },
            { "-h", "--help", "",
              "Print this help and exit.",
              [] (RenderOptions& o, const juce::String&) { o.showHelp = true; return juce::String(); } },
            { "", "--version", "",
              "Print the version and exit.",
              [] (RenderOptions& o, const juce::String&) { o.showVersion = true; return juce::String(); } },
        };
        return table;
    }

    // Names must match in full and in the same case. There are no abbreviations, bundled switches
    // or attached values: "-j4" is looked up as it stands and not found. An empty short name means
    // there is none and is left out of the comparison.
    const OptionSpec* findOption (const juce::String& name)
    {
        for (const auto& spec : optionTable())
            if (name == spec.longName || (spec.shortName[0] != 0 && name == spec.shortName))
                return &spec;
        return nullptr;
    }

    bool takesValue (const OptionSpec& spec) { return spec.valueName[0] != 0; }

    // Fills each line with as many words as fit. The width includes the indent, so an indent of 8
    // in 80 columns leaves 72 for text. A word longer than that is not cut but gets a line of its
    // own, since an empty line takes any word.
    juce::String wrap (const juce::String& text, int indent, int width)
    {
        juce::String result, line;
        const juce::String pad = juce::String::repeatedString (" ", indent);
        for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
        {
            if (line.isNotEmpty() && indent + line.length() + 1 + word.length() > width)
            {
                result << pad << line << "\n";
                line.clear();
            }
            line << (line.isEmpty() ? "" : " ") << word;
        }
        if (line.isNotEmpty())
            result << pad << line << "\n";
        return result;
    }
} // namespace

// On an error the options hold whatever was read before it and should not be used. When an option
// is repeated the last value wins, except for --set, which collects them.
ParseResult parseCommandLine (const juce::StringArray& arguments)
{
    ParseResult result;
    auto& options = result.options;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        juce::String argument = arguments[i];

        // A lone "-" counts as a file name, and after "--" everything does, which is how a file
        // called "-take.wav" can be given. Options and inputs may otherwise be mixed in any order.
        if (optionsEnded || ! argument.startsWithChar ('-') || argument == "-")
        {
            options.inputs.push_back (juce::File::getCurrentWorkingDirectory().getChildFile (argument));
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // --name=value is accepted as well as --name value.
        juce::String inlineValue;
        // Kept apart from the text so that "--output=" counts as a given but empty value, not as a
        // missing one.
        bool hasInlineValue = false;
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            // Cuts at the first equals sign, so "--set=threshold=-24" becomes the option "--set"
            // with the value "threshold=-24". Short options do not get this far: "-o=x" is looked
            // up whole and is unknown.
            inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        const auto* spec = findOption (argument);
        if (spec == nullptr)
        {
            result.error = "unknown option '" + argument + "' (see --help)";
            return result;
        }

        juce::String value;
        if (takesValue (*spec))
        {
            // The next argument is taken even when it starts with a dash, as negative values need:
            // "--tail -1" hands "-1" to parseTail, which refuses it with its own message. Moving
            // the index on keeps the value from being read again as an input.
            if (hasInlineValue)
                value = inlineValue;
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
            {
                result.error = juce::String (spec->longName) + " needs a value: " + spec->longName + " " + spec->valueName;
                return result;
            }
        }
        else if (hasInlineValue)
        {
            result.error = juce::String (spec->longName) + " takes no value";
            return result;
        }

        if (auto error = spec->apply (options, value); error.isNotEmpty())
        {
            result.error = error;
            return result;
        }
    }

    // These requests need neither input nor output, so "--help" alone is valid. They do not hide
    // an error met in the loop: "--bogus --help" still fails on the unknown option.
    if (options.showHelp || options.showVersion || options.listParameters || options.listPresets)
        return result;

    // An empty file name resolves to the working directory, so the side-chain is judged by its
    // typed text and not by its path.
    if (options.preset.has_value() && options.preset->trim().isEmpty())
        result.error = "--preset needs a preset file or name, not an empty text";
    else if (options.sidechain.has_value() && options.sidechainText.trim().isEmpty())
        result.error = "--sidechain needs a file name, not an empty text";
    if (result.error.isNotEmpty())
        return result;

    // Tests the flag and not the path, because an output given as "" still resolves to a folder.
    if (options.inputs.empty())
        result.error = "no input file given (see --help)";
    else if (! options.outputGiven)
        result.error = "no output given: add -o FILE, or -o FOLDER for several inputs";

    return result;
}

juce::String helpText()
{
    constexpr int width = 80;
    juce::String text;
    // The usage line and the examples are fixed text that is not wrapped, so they must be kept
    // within the width by hand.
    text << "Usage: brimel-render [options] INPUT... -o OUTPUT\n\n"
         << wrap ("Renders audio files offline through the Brimel Rurev Test plug-in. Each file "
                  "goes through a freshly prepared plug-in from its first sample on, so the output "
                  "equals a host's offline bounce that starts the plug-in at the file's first sample; "
                  "a host that has played audio or silence through it before the bounce gives a "
                  "different start (the 40 ms mid/side blend after preparation, auto gain's "
                  "measurement). Inputs are WAV, AIFF or FLAC (recognised by their content), mono or "
                  "stereo, at sample rates from 1000 Hz to 768000 Hz, with 8-, 16-, 24- or 32-bit "
                  "samples. Each output has the input's format, channel count, sample rate and "
                  "bit depth (or 32-bit float with --float). Several inputs are rendered in "
                  "parallel, each exactly as it would be on its own. Outputs are written to a "
                  "temporary file first and moved into place, so a failed or interrupted render "
                  "leaves nothing half-written.", 0, width)
         << "\nOptions:\n";

    for (const auto& spec : optionTable())
    {
        juce::String names = "  ";
        // "-o, " takes four characters, and options without a short name get four spaces instead,
        // so the long names all start in the same column.
        if (spec.shortName[0] != 0)
            names << spec.shortName << ", ";
        else
            names << "    ";
        names << spec.longName;
        if (takesValue (spec))
            names << " " << spec.valueName;
        text << names << "\n" << wrap (spec.help, 8, width);
    }

    // Nothing below is derived from the option table or from the code that sets the exit status,
    // so a renamed option or a changed status has to be updated here as well.
    text << "\nExamples:\n"
         << "  brimel-render vocal.wav -o vocal-tamed.wav --set threshold=-24 --set depthAmt=80\n"
         << "  brimel-render mix.flac -o mix-out.flac --preset \"Smooth Master.brpreset\"\n"
         << "  brimel-render --preset Sibilance --float -o rendered/ album/*.wav\n"
         << "  brimel-render kick-bus.wav -s bass.wav --set threshold=-30 -o kick-ducked.wav\n"
         << "  brimel-render vocal.wav -o vocal-tamed.wav --preset \"Harsh Vocal\" --report vocal-tamed.png\n"
         << "\nMessages:\n"
         << wrap ("Everything is printed on standard error. Problems start with 'brimel-render: error:' "
                  "(the file or option, what is wrong and what to do) and 'brimel-render: warning:' "
                  "(rendered, but look: clipped samples, a short file, a clamped value). On a terminal a "
                  "progress bar shows the share of the whole batch done, the files finished and failed, "
                  "and the time left at the pace so far; it reaches 100 % only when the last file is "
                  "done. Without a terminal, or with --quiet, only warnings and errors are printed.", 2, width)
         << "\nExit status:\n"
         << "  0  every file was rendered (warnings may have been printed)\n"
         << "  1  a file, preset or report could not be read or written, or a file is damaged; nothing half-written is left\n"
         << "  2  the command line is wrong (unknown option or parameter, bad value)\n"
         << "  130  interrupted (Ctrl-C, SIGTERM, SIGHUP or SIGPIPE); unfinished outputs are removed\n";
    return text;
}
} // namespace brimelrender
