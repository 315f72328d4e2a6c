// brimel-render: renders audio files offline through the plug-in's processor.

#include "BatchRender.h"
#include "CommandLine.h"
#include "ParameterValues.h"
#include "PluginProcessor.h"
#include "PresetLoading.h"
#include "ReportQueue.h"
#include "ReportWriter.h"

#include <csignal>
#include <cstdio>

namespace
{
    using namespace brimelrender;

    // Covers presets, batch planning, folders, rendering and reports.
    constexpr int kExitFileProblem = 1;
    constexpr int kExitUsage = 2;
    // 128 plus SIGINT's number 2, the shell convention; returned for whichever of the handled
    // signals stopped the batch.
    constexpr int kExitInterrupted = 130;

    // Set by the signal handler and handed to runBatch() by reference. Nothing here clears it, so
    // one request holds for the rest of the run.
    std::atomic<bool> gCancelRequested { false };

    // Only stores a flag, because very little else may be done inside a signal handler. Printing
    // and choosing the exit code wait until runBatch() has returned.
    extern "C" void requestCancel (int)
    {
        gCancelRequested.store (true);
    }

    void printOut (const juce::String& text)
    {
        std::fputs (text.toRawUTF8(), stdout);
        std::fflush (stdout);
    }

    // Creates, sets up and prepares one processor per file on the message
    // thread, as a host does; the audio itself runs on the worker threads.
    class MessageThreadProcessors final : public ProcessorSource
    {
    public:
        // Takes normalised values in the processor's parameter order, as captureParameterValues()
        // returns them.
        explicit MessageThreadProcessors (std::vector<float> parameterValues)
            : values (std::move (parameterValues)) {}

        // Blocks the calling thread until the message thread has built the processor. Returns
        // null, with the reason in "error", when prepareForStream() refuses the shape.
        std::unique_ptr<juce::AudioProcessor> acquire (const StreamShape& shape, juce::String& error) override
        {
            std::unique_ptr<juce::AudioProcessor> prepared;
            onMessageThread ([&]
            {
                auto processor = std::make_unique<DUVodADAudioProcessor>();
                // Restored before preparation, so that the processor is prepared with its final
                // settings.
                restoreParameterValues (*processor, values);
                error = prepareForStream (*processor, shape);
                // On an error the processor is not moved out, so it is destroyed at the end of
                // this lambda, still on the message thread.
                if (error.isEmpty())
                    prepared = std::move (processor);
            });
            return prepared;
        }

        // The reset belongs inside the lambda: left to the by-value parameter, the destructor
        // would run on the calling thread instead.
        void release (std::unique_ptr<juce::AudioProcessor> processor) override
        {
            onMessageThread ([&]
            {
                processor->releaseResources();
                processor.reset();
            });
        }

    private:
        // Waits until the function has run, which is why a pointer to it and captures by reference
        // stay valid. The message thread must keep dispatching while workers wait here, or they
        // would never return. Pass a temporary lambda: an lvalue would make Function a reference
        // type, and Function* would not compile.
        template <typename Function>
        static void onMessageThread (Function&& function)
        {
            juce::MessageManager::getInstance()->callFunctionOnMessageThread (
                [] (void* context) -> void*
                {
                    (*static_cast<Function*> (context))();
                    return nullptr;
                },
                &function);
        }

        const std::vector<float> values;
    };

    struct Settings
    {
        std::vector<float> parameterValues;
        double tailSeconds = 0.0; // the plug-in's own tail
        // The other two fields are filled in only when this stays 0.
        int exitCode = 0; // non-zero: stop with this code
    };

    // Preset first, then --set values, then the side-chain switch; the result
    // is captured once and given to every file's processor.
    Settings resolveSettings (const RenderOptions& options, Console& console)
    {
        Settings settings;
        // Used only to work out the settings and destroyed on return; what lives on is the
        // captured values and the tail length.
        auto processor = std::make_unique<DUVodADAudioProcessor>();

        if (options.preset.has_value())
        {
            const auto lookup = findPreset (*options.preset);
            // A failed lookup comes first, then a factory name; the file is used only when neither
            // is set.
            auto error = lookup.error.isNotEmpty()         ? lookup.error
                         : lookup.factoryName.isNotEmpty() ? loadFactoryPreset (*processor, lookup.factoryName)
                                                           : loadPresetFile (*processor, lookup.file);
            if (error.isNotEmpty())
            {
                console.error (error);
                settings.exitCode = kExitFileProblem;
                return settings;
            }
        }

        bool extScSetByUser = false;
        for (const auto& assignment : options.assignments)
        {
            const auto resolved = resolveAssignment (processor->apvts, assignment);
            if (resolved.error.isNotEmpty())
            {
                console.error (resolved.error);
                settings.exitCode = kExitUsage;
                // Carries on so that one run reports every bad assignment; the exit code is
                // checked after the loop.
                continue;
            }
            if (resolved.warning.isNotEmpty())
                console.warning (resolved.warning);
            applyAssignment (resolved);
            // Remembers that the user named extSc, whatever the value: --sidechain together with
            // --set extSc=off leaves it off.
            extScSetByUser = extScSetByUser || assignment.id == "extSc";
        }
        if (settings.exitCode != 0)
            return settings;

        // Relies on the processor having a parameter with exactly this ID.
        auto* extSc = processor->apvts.getParameter ("extSc");
        if (options.sidechain.has_value() && ! extScSetByUser)
            extSc->setValueNotifyingHost (1.0f);
        // Reads the value back instead of tracking who set it, so an extSc switched on by the
        // preset is noticed too. The value is normalised, hence the split at 0.5.
        if (extSc->getValue() > 0.5f && ! options.sidechain.has_value())
            console.warning ("extSc is on but no --sidechain file was given: the detector hears silence, "
                             "so nothing is reduced (leave extSc off to let it listen to the input)");

        // Must come after the preset, the assignments and the switch above, or the files would be
        // rendered without the later ones.
        settings.parameterValues = captureParameterValues (*processor);
        settings.tailSeconds = processor->getTailLengthSeconds();
        return settings;
    }

    // One recorder per file when a report is asked for; each tells the report
    // queue what it knows after the first block and hands it the history as
    // soon as its file's audio is processed.
    std::vector<std::unique_ptr<ReductionRecorder>> attachRecorders (BatchPlan& plan, ReportQueue* reports)
    {
        std::vector<std::unique_ptr<ReductionRecorder>> recorders;
        if (reports == nullptr)
            return recorders;
        for (auto& request : plan.requests)
        {
            // The position in plan.requests is also the file's index in the report queue, and
            // writeReports() commits by the same number. Skipping a request here would shift every
            // later report.
            const auto index = recorders.size();
            ReductionSink sink;
            // The index is captured by value because the sink is called long after this loop has
            // ended.
            sink.outlined = [reports, index] (const ReductionHistory& firstBlock, size_t blockCount) { reports->outline (index, firstBlock, blockCount); };
            sink.completed = [reports, index] (ReductionHistory history) { reports->add (index, std::move (history)); };
            recorders.push_back (std::make_unique<ReductionRecorder> (request.input, request.frames, std::move (sink)));
            // The request keeps a bare pointer, so the returned vector must outlive the batch.
            // Growing the vector moves only the unique_ptrs, not the recorders they own.
            request.observer = recorders.back().get();
        }
        return recorders;
    }

    // A report for every file that was rendered; false when one could not be written.
    bool writeReports (const RenderOptions& options, const BatchPlan& plan, const BatchOutcome& outcome,
                       ReportQueue& reports, Console& console)
    {
        bool allWritten = true;
        for (size_t i = 0; i < plan.requests.size(); ++i)
        {
            // Statuses are matched to requests by position; a file that was not rendered gets no
            // report and does not count as a failure here.
            if (outcome.statuses[i] != RenderResult::Status::rendered)
                continue;
            const auto file = reportFileFor (*options.report, plan.requests[i].input, plan.requests.size() > 1);
            if (const auto error = reports.commit (i, file); error.isNotEmpty())
            {
                console.error (error);
                // One failed report does not keep the others from being written.
                allWritten = false;
            }
            else if (console.showsProgress())
                console.note ("report: " + file.getFullPathName());
        }
        return allWritten;
    }

    int defaultJobCount()
    {
        return juce::jmax (1, juce::SystemStats::getNumPhysicalCpus());
    }

    // The first matching case wins: a command-line error, then help, version, presets and
    // parameters. Only when none applies are settings resolved, the batch planned and files
    // rendered.
    int run (const juce::StringArray& arguments)
    {
        const auto parsed = parseCommandLine (arguments);
        const auto& options = parsed.options;
        Console console (options.quiet);

        if (parsed.error.isNotEmpty())
        {
            console.error (parsed.error);
            return kExitUsage;
        }
        if (options.showHelp)
        {
            printOut (helpText());
            return 0;
        }
        if (options.showVersion)
        {
            printOut (juce::String ("brimel-render ") + JucePlugin_VersionString + "\n");
            return 0;
        }
        if (options.listPresets)
        {
            printOut (describeFactoryPresets());
            return 0;
        }
        if (options.listParameters)
        {
            auto processor = std::make_unique<DUVodADAudioProcessor>();
            printOut (describeParameters (*processor));
            return 0;
        }

        // Started first so that the fonts load while the batch is set up.
        std::unique_ptr<ReportQueue> reports;
        if (options.report.has_value())
            reports = std::make_unique<ReportQueue> (options.report->hasFileExtension (".png"));

        const auto settings = resolveSettings (options, console);
        if (settings.exitCode != 0)
            return settings.exitCode;

        // An explicit tail of 0 still counts as given; the plug-in's own tail is used only when
        // the option is absent.
        const double tailSeconds = options.tailSeconds.value_or (settings.tailSeconds);

        AudioFileFormats formats;
        auto plan = planBatch (options, formats, tailSeconds);
        for (const auto& error : plan.errors)
            console.error (error);
        // A single planning error stops the whole batch, after all of them have been printed and
        // before any folder is created.
        if (! plan.errors.isEmpty())
        {
            console.error ("nothing was rendered");
            return kExitFileProblem;
        }

        for (const auto& folder : plan.foldersToCreate)
            if (const auto made = folder.createDirectory(); made.failed())
            {
                console.error ("cannot create the folder '" + folder.getFullPathName() + "': " + made.getErrorMessage());
                return kExitFileProblem;
            }

        // A closed terminal (SIGHUP) or a reader of our messages that went
        // away (SIGPIPE) stops the batch as Ctrl-C does, so no temporary file
        // is left half-written.
        for (const int signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
            std::signal (signalNumber, requestCancel);

        // The recorders and the processor source are locals of run(), so both are still alive when
        // runBatch() uses them.
        auto recorders = attachRecorders (plan, reports.get());
        MessageThreadProcessors processors (settings.parameterValues);
        const int jobs = options.jobs > 0 ? options.jobs : defaultJobCount();
        const auto startMs = juce::Time::getMillisecondCounterHiRes();
        const auto outcome = runBatch (plan, processors, formats, jobs, console, gCancelRequested);

        // Leaves before writeReports(), so an interrupted batch commits no report, not even for
        // files already finished.
        if (outcome.cancelled)
        {
            console.error ("interrupted; unfinished outputs were removed");
            return kExitInterrupted;
        }
        const bool reportsWritten = reports == nullptr || writeReports (options, plan, outcome, *reports, console);
        if (console.showsProgress())
            console.note ("rendered " + juce::String (outcome.rendered) + " of " + juce::String (plan.requests.size())
                          + (plan.requests.size() == 1 ? " file" : " files") + " in "
                          + juce::String ((juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0, 1) + " s");
        // One failed file or report is enough for a non-zero code, even if the rest of the batch
        // succeeded.
        return outcome.failed > 0 || ! reportsWritten ? kExitFileProblem : 0;
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser; // the message thread is this one
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return run (arguments);
}
