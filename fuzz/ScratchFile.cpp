#include "ScratchFile.h"

#include <cstdlib>
#include <unistd.h>

namespace fuzzscratch
{
const juce::File& scratchFile (const char* fileName)
{
    // Never destroyed, so the exit handler can still use it.
    static const auto* file = [fileName]
    {
        const auto processTag = juce::String::toHexString ((int) ::getpid()).paddedLeft ('0', 8);
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brimel-fuzz-" + processTag);
        folder.deleteRecursively(); // left by an earlier process of the same id
        folder.createDirectory();
        std::atexit ([] { scratchFile (nullptr).getParentDirectory().deleteRecursively(); });
        return new juce::File (folder.getChildFile (fileName));
    }();
    return *file;
}

bool writeScratchFile (const juce::File& file, const void* data, size_t size)
{
    juce::FileOutputStream out (file);
    if (out.failedToOpen() || ! out.setPosition (0) || ! out.truncate().wasOk())
        return false;
    return out.write (data, size) && (out.flush(), out.getStatus().wasOk());
}
} // namespace fuzzscratch
