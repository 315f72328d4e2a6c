/*
 * Provides the surroundings for the state tests: a temporary home folder, permission bits that
 * count even for root, processors, and hand-built state trees and blobs. The two scoped classes
 * save the environment or the thread's capabilities in the constructor and put them back in the
 * destructor, so such an object must outlive the code that relies on it. The free functions reach
 * parameters through the processor's apvts and build their input with JUCE alone.
 */
#include "StateTestSupport.h"

#include <cstdlib>

#if JUCE_LINUX
 #include <linux/capability.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace statetest
{

namespace
{
    void setEnvironment (const char* name, const juce::String& value)
    {
        ::setenv (name, value.toRawUTF8(), 1);
    }

    // A variable that was not set before is removed, not set to an empty text, because getenv
    // tells the two apart.
    void restoreEnvironment (const char* name, bool had, const juce::String& value)
    {
        if (had)
            setEnvironment (name, value);
        else
            ::unsetenv (name);
    }
} // namespace

ScopedTemporaryHome::ScopedTemporaryHome()
{
    home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brimel-state-home-" + juce::Uuid().toString());
    home.createDirectory();

    // The old values are copied into strings before setenv runs, since the pointers from getenv
    // may not outlive a change. The flags record whether there was a value at all.
    hadHome = std::getenv ("HOME") != nullptr;
    hadConfigHome = std::getenv ("XDG_CONFIG_HOME") != nullptr;
    previousHome = hadHome ? std::getenv ("HOME") : "";
    previousConfigHome = hadConfigHome ? std::getenv ("XDG_CONFIG_HOME") : "";

    setEnvironment ("HOME", home.getFullPathName());
    setEnvironment ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());

    // The home of a user who already has a (still empty) preset folder; the
    // factory presets written into a new folder are tested on their own.
    home.getChildFile (".config/Brimel Rurev Test/Presets").createDirectory();
}

ScopedTemporaryHome::~ScopedTemporaryHome()
{
    // The environment is process-wide, so nested objects have to be destroyed in reverse order or
    // an outer value is lost.
    restoreEnvironment ("HOME", hadHome, previousHome);
    restoreEnvironment ("XDG_CONFIG_HOME", hadConfigHome, previousConfigHome);
    home.deleteRecursively();
}

#if JUCE_LINUX
struct ScopedFilePermissionsEnforced::Saved
{
    // A pid of 0 means the calling thread. Version 3 of the interface spreads the capability bits
    // over two 32-bit words, which is why data has two elements.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    bool changed = false;
};

ScopedFilePermissionsEnforced::ScopedFilePermissionsEnforced()
    : saved (std::make_unique<Saved>())
{
    if (::syscall (SYS_capget, &saved->header, saved->data) != 0)
        return;

    auto header = saved->header;
    __user_cap_data_struct reduced[2] { saved->data[0], saved->data[1] };
    // Only the effective bits are cleared. The permitted bits stay, and they are what lets the
    // destructor raise the same capabilities again.
    for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
        reduced[CAP_TO_INDEX (capability)].effective &= ~CAP_TO_MASK (capability);

    // Stays false when either call fails, and the destructor then leaves the thread alone.
    saved->changed = ::syscall (SYS_capset, &header, reduced) == 0;
}

ScopedFilePermissionsEnforced::~ScopedFilePermissionsEnforced()
{
    if (saved->changed)
        ::syscall (SYS_capset, &saved->header, saved->data);
}
#else
// Elsewhere the class does nothing, but Saved still has to be a complete type before the
// destructor, which deletes it through the unique_ptr.
struct ScopedFilePermissionsEnforced::Saved {};
ScopedFilePermissionsEnforced::ScopedFilePermissionsEnforced() = default;
ScopedFilePermissionsEnforced::~ScopedFilePermissionsEnforced() = default;
#endif

std::unique_ptr<DUVodADAudioProcessor> makeProcessor()
{
    return std::make_unique<DUVodADAudioProcessor>();
}

float valueOf (DUVodADAudioProcessor& processor, const char* parameterId)
{
    // Gives the value in the parameter's own range, not 0 to 1. The id must exist, because the
    // lookup returns null for an unknown one.
    return processor.apvts.getRawParameterValue (parameterId)->load();
}

// Writes through the parameter as a host or an attachment does, inside its
// own undo transaction.
void setValue (DUVodADAudioProcessor& processor, const char* parameterId, float value)
{
    auto* parameter = processor.apvts.getParameter (parameterId);
    processor.undoManager.beginNewTransaction();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
    processor.apvts.copyState(); // lets JUCE write the change into the tree now
    // Must come after copyState, or the change would be written into the next transaction instead
    // of its own.
    processor.undoManager.beginNewTransaction();
}

juce::ValueTree stateTree (std::initializer_list<IdValue> params,
                           std::initializer_list<std::pair<const char*, juce::var>> rootProperties,
                           const char* rootType)
{
    juce::ValueTree tree (rootType);
    for (const auto& [name, value] : rootProperties)
        tree.setProperty (name, value, nullptr);
    for (const auto& [id, value] : params)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        if (! value.isVoid())
            child.setProperty ("value", value, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

// Two little-endian ints come first, the second being the UTF-8 byte count without the closing
// zero. "<a/>" gives a count of 4 and a blob of 4 + 4 + 4 + 1 = 13 bytes.
juce::MemoryBlock blobWithText (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::StringArray undoDescriptions (juce::UndoManager& undoManager)
{
    return undoManager.getUndoDescriptions();
}

} // namespace statetest
