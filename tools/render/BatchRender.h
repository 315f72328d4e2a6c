#pragma once

#include "Console.h"
#include "FileRenderer.h"
#include "RenderOptions.h"

#include <vector>

namespace brimelrender
{
    // Every file of one call, checked before anything is rendered.
    struct BatchPlan
    {
        std::vector<RenderRequest> requests;
        juce::int64 totalFrames = 0;
        juce::Array<juce::File> foldersToCreate;
        juce::StringArray errors;
    };

    BatchPlan planBatch (const RenderOptions& options, AudioFileFormats& formats, double tailSeconds);

    struct BatchOutcome
    {
        int rendered = 0;
        int failed = 0;
        bool cancelled = false;
        std::vector<RenderResult::Status> statuses; // per request, in the plan's order
    };

    // Renders the plan with up to "jobs" files at once, each on its own
    // worker thread and its own processor. Must be called on the message
    // thread, which it keeps serving (processors are created, prepared and
    // destroyed there) until every file is done. JUCE's dispatch loop runs
    // once per process, so this is called once.
    BatchOutcome runBatch (const BatchPlan& plan, ProcessorSource& processors, AudioFileFormats& formats,
                           int jobs, Console& console, const std::atomic<bool>& cancelRequested);
}
