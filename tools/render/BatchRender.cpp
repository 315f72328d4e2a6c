/*
 * Turns the parsed options into a checked list of renders and then runs that list on worker
 * threads. planBatch opens the side-chain and the inputs, settles where the outputs go and gathers
 * problems in the plan's errors instead of stopping at the first. runBatch lets its workers draw
 * requests through one shared atomic index while the calling thread stays in JUCE's dispatch loop,
 * which the last worker to finish stops. Frame counters, results and statuses share the index of
 * the plan's requests, so that order must not change between the two calls.
 */
#include "BatchRender.h"

#include "Progress.h"

#include <map>
#include <thread>

namespace brimelrender
{
namespace
{
    // The typed text is tested as well because juce::File drops a trailing slash: with one input,
    // "-o out/" means a folder even when "out" does not exist yet, while "-o out" would then name
    // a file.
    bool wantsFolder (const RenderOptions& options)
    {
        return options.inputs.size() > 1 || options.output.isDirectory()
               || options.outputText.endsWithChar ('/');
    }

    // The first three refusals hold whatever "overwrite" says, since they come before the
    // existence test: --overwrite lets a render replace an older output, not a file it reads from.
    juce::String checkOutputTarget (const juce::File& output, const RenderRequest& request, bool overwrite)
    {
        const auto path = output.getFullPathName();
        if (output == request.input)
            return "output '" + path + "' is the input itself; choose another name or folder";
        if (request.sidechain.has_value() && output == *request.sidechain)
            return "output '" + path + "' is the side-chain file; choose another name or folder";
        if (output.isDirectory())
            return "output '" + path + "' is a folder";
        if (output.existsAsFile() && ! overwrite)
            return "output '" + path + "' already exists (add --overwrite to replace it)";
        return {};
    }

    // A folder that cannot take files is found before the first render, not
    // once per file after rendering: a hidden probe file is created and
    // removed again in the folder (or in its nearest existing parent when it
    // is still to be made). Permissions alone do not tell (read-only mounts).
    juce::String checkFolderTakesFiles (const juce::File& folder)
    {
        // Climbs to the nearest folder that exists: for "out/a/b" with just "out" present, the
        // probe goes into "out". The root is its own parent, which ends the loop.
        auto existing = folder;
        while (! existing.isDirectory() && existing.getParentDirectory() != existing)
            existing = existing.getParentDirectory();

        // An unused name is picked so that neither opening nor deleting the probe can touch a file
        // that is already there.
        const auto probe = existing.getNonexistentChildFile (".brimel-render-write-check", {}, false);
        bool writable = false;
        {
            // The inner scope closes the stream before the probe is deleted; Windows refuses to
            // delete a file that is still open.
            juce::FileOutputStream stream (probe);
            writable = stream.openedOk();
        }
        probe.deleteFile();
        if (! writable)
            return "cannot write into the output folder '" + existing.getFullPathName() + "' (no permission or a read-only disk)";
        return {};
    }
} // namespace

// Apart from the short-lived probe file, planning changes nothing on disk. An input that cannot be
// opened gets no request, but one with a later problem, such as a taken output name, still does,
// so a plan is fit to run only when its errors are empty.
BatchPlan planBatch (const RenderOptions& options, AudioFileFormats& formats, double tailSeconds)
{
    BatchPlan plan;
    const bool folderMode = wantsFolder (options);
    const auto folder = options.output;

    if (folderMode && folder.existsAsFile())
        plan.errors.add ("output '" + folder.getFullPathName() + "' is a file; several inputs need an output folder");
    const auto outputFolder = folderMode ? folder : options.output.getParentDirectory();
    // A missing folder is just noted in the plan here; it has to exist before the outputs are
    // written.
    if (! outputFolder.isDirectory() && ! outputFolder.existsAsFile())
        plan.foldersToCreate.add (outputFolder);
    if (! outputFolder.existsAsFile())
        if (auto error = checkFolderTakesFiles (outputFolder); error.isNotEmpty())
            plan.errors.add (error);

    std::optional<InputFile> sidechain;
    if (options.sidechain.has_value())
    {
        // Opened once for all inputs. When this fails the optional stays empty, which skips the
        // sample rate comparison below and leaves the one error about the side-chain itself.
        auto opened = openAudioFile (formats, *options.sidechain, "side-chain");
        if (opened.error.isNotEmpty())
            plan.errors.add (opened.error);
        else
            sidechain = std::move (opened.input);
    }

    std::map<juce::String, juce::File> outputsTaken;
    for (const auto& inputFile : options.inputs)
    {
        auto opened = openAudioFile (formats, inputFile, "input");
        if (opened.error.isNotEmpty())
        {
            plan.errors.add (opened.error);
            continue;
        }
        const auto& input = opened.input;

        if (sidechain.has_value() && sidechain->sampleRate() != input.sampleRate())
            plan.errors.add ("side-chain '" + options.sidechain->getFullPathName() + "' is at "
                             + juce::String (sidechain->sampleRate()) + " Hz but input '" + inputFile.getFullPathName()
                             + "' is at " + juce::String (input.sampleRate()) + " Hz; resample one of them first");

        RenderRequest request;
        request.input = inputFile;
        request.sidechain = options.sidechain;
        request.floatOutput = options.floatOutput;
        request.tailSeconds = tailSeconds;

        // The format comes before the name, because in a folder the output's name depends on what
        // it is written as.
        const auto outputFormat = chooseOutputFormat (formats, input, options.floatOutput);
        request.output = folderMode ? folder.getChildFile (outputFileName (inputFile, outputFormat)) : options.output;
        if (! folderMode && ! hasExtensionOf (request.output, *outputFormat.format))
            plan.errors.add ("'" + inputFile.getFileName() + "' is written as " + describeFormat (outputFormat)
                             + ", so its output needs the extension " + outputFormat.format->getFileExtensions()[0]
                             + " (not '" + request.output.getFileName() + "')");

        if (auto error = checkOutputTarget (request.output, request, options.overwrite); error.isNotEmpty())
            plan.errors.add (error);

        const auto key = request.output.getFullPathName();
        // Catches inputs from different folders that share a name: "a/x.wav" and "b/x.wav" sent to
        // "out" would both become "out/x.wav". The first one keeps the entry, so a third is
        // reported against the first as well.
        if (auto taken = outputsTaken.find (key); taken != outputsTaken.end())
            plan.errors.add ("'" + taken->second.getFullPathName() + "' and '" + inputFile.getFullPathName()
                             + "' would both be written to '" + key + "'");
        else
            outputsTaken.emplace (key, inputFile);

        // Counts the samples really present, not the length the header announces, so a truncated
        // file does not hold the progress bar back.
        request.frames = framesToProcess (input.presentSamples, input.sampleRate(), tailSeconds);
        plan.totalFrames += request.frames;
        plan.requests.push_back (request);
    }
    return plan;
}

namespace
{
    // Redraws the progress bar from the message thread while workers render.
    class ProgressTicker final : private juce::Timer
    {
    public:
        ProgressTicker (Console& out, const BatchProgress& batchProgress)
            : console (out), progress (batchProgress), startMs (juce::Time::getMillisecondCounterHiRes())
        {
            if (console.showsProgress())
                startTimerHz (10);
        }

        ~ProgressTicker() override { stopTimer(); }

    private:
        void timerCallback() override
        {
            const double elapsed = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
            console.showProgress (progressLine (progress.snapshot (elapsed)));
        }

        Console& console;
        const BatchProgress& progress;
        const double startMs;
    };

    // Runs on the worker that rendered the file, so several calls can be under way at once. A
    // cancelled result prints its notes and warnings but no error.
    void report (Console& console, const RenderResult& result)
    {
        for (const auto& note : result.notes)
            console.note (note);
        for (const auto& warning : result.warnings)
            console.warning (warning);
        if (result.status == RenderResult::Status::failed)
            console.error (result.error);
    }
} // namespace

BatchOutcome runBatch (const BatchPlan& plan, ProcessorSource& processors, AudioFileFormats& formats,
                       int jobs, Console& console, const std::atomic<bool>& cancelRequested)
{
    const int fileCount = (int) plan.requests.size();
    // Eight jobs for three files give three workers. An empty plan still gets one, because a
    // worker has to stop the dispatch loop or the calling thread would wait forever.
    const int workerCount = juce::jlimit (1, juce::jmax (1, fileCount), jobs);

    // A file never started because of an interruption counts as cancelled.
    RenderResult notStarted;
    notStarted.status = RenderResult::Status::cancelled;
    // Sized in full before any thread starts, so the vector never moves and each worker writes to
    // its own element without a lock.
    std::vector<RenderResult> results ((size_t) fileCount, notStarted);
    std::atomic<int> nextFile { 0 }, workersRunning { workerCount };
    std::vector<juce::int64> framesPerFile;
    for (const auto& request : plan.requests)
        framesPerFile.push_back (request.frames);
    BatchProgress progress (framesPerFile);

    auto work = [&]
    {
        // The atomic increment hands out each index once. The flag is tested before a file starts;
        // stopping in the middle of one is up to renderFile, which gets the same flag.
        for (int index = nextFile++; index < fileCount && ! cancelRequested.load(); index = nextFile++)
        {
            auto& result = results[(size_t) index];
            result = renderFile (plan.requests[(size_t) index], formats, processors, progress.framesCounter (index), cancelRequested);
            progress.finished (index, result.status);
            report (console, result);
        }
        // The counter starts at the full worker count, so just one worker sees zero, even if some
        // finish before others have been launched.
        if (--workersRunning == 0)
            juce::MessageManager::getInstance()->stopDispatchLoop();
    };

    {
        // Lives in this block so that the timer is gone before clearProgress below; a later tick
        // would draw the bar again.
        ProgressTicker ticker (console, progress);
        std::vector<std::thread> workers;
        for (int i = 0; i < workerCount; ++i)
            workers.emplace_back (work);
        juce::MessageManager::getInstance()->runDispatchLoop();
        // The results may be read once all workers are joined.
        for (auto& worker : workers)
            worker.join();
    }
    console.clearProgress();

    BatchOutcome outcome;
    for (const auto& result : results)
    {
        outcome.statuses.push_back (result.status);
        if (result.status == RenderResult::Status::rendered)
            ++outcome.rendered;
        else if (result.status == RenderResult::Status::failed)
            ++outcome.failed;
        else
            outcome.cancelled = true;
    }
    return outcome;
}
} // namespace brimelrender
