/*
 * Takes the place of the C allocators and operator new, and counts the calls made on a thread
 * while its Scope is open. Each definition passes its own return address to noteAllocation and
 * then lets glibc do the work. That address decides the total: calls from the executable's code go
 * to one, the others to a second, and the first 64 of those others also leave their address in a
 * table. The flag is per thread, but totals and table are shared, so reset() belongs before the
 * Scope whose calls are to be read.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <new>

// glibc's own allocator, which every definition below hands the work to; the
// memory it returns is released by the ordinary free().
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);

    // The bounds of the executable's own code, as the linker lays it out.
    extern const char __executable_start;
    // Only the addresses of these two symbols matter; their contents are not read.
    extern const char etext;
}

namespace
{
    constexpr int kCallersKept = 64;

    thread_local bool countingOnThisThread = false;
    std::atomic<long long> counted { 0 }, countedInHost { 0 };
    std::atomic<const void*> recentCallers[kCallersKept] {};

    // The range is half open: the start belongs to the executable's code, etext is the first
    // address past it. Libraries linked statically into the executable count as host code too.
    bool isHostCode (const void* caller)
    {
        return caller >= &__executable_start && caller < &etext;
    }

    // Runs inside the allocator: no allocation, no lock.
    inline void noteAllocation (const void* caller)
    {
        if (! countingOnThisThread)
            return;
        if (isHostCode (caller))
        {
            countedInHost.fetch_add (1, std::memory_order_relaxed);
            return;
        }
        // fetch_add returns the total before the addition, so each call gets an index of its own,
        // even across threads. Calls 0 to 63 fill the table; from index 64 on only the total
        // grows.
        const auto index = counted.fetch_add (1, std::memory_order_relaxed);
        if (index < kCallersKept)
            recentCallers[index].store (caller, std::memory_order_relaxed);
    }

    bool isPowerOfTwo (size_t n) { return n != 0 && (n & (n - 1)) == 0; }

    // Gives the throwing forms of operator new their contract on top of glibc's functions, which
    // report failure with null.
    void* allocateOrThrow (void* memory)
    {
        if (memory == nullptr)
            throw std::bad_alloc();
        return memory;
    }
} // namespace

//==============================================================================
// The C allocators.
extern "C"
{
    void* malloc (size_t size) noexcept
    {
        // The address has to be taken here, not in a shared helper: level 0 means the caller of
        // the function it is written in.
        noteAllocation (__builtin_return_address (0));
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, size_t size) noexcept
    {
        // One call counts once, whether the block moves, grows in place or shrinks.
        noteAllocation (__builtin_return_address (0));
        return __libc_realloc (memory, size);
    }

    void* memalign (size_t alignment, size_t size) noexcept
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        noteAllocation (__builtin_return_address (0));
        // Rejects an alignment that is not a power of two or not a multiple of the pointer size:
        // with 8-byte pointers 16 passes, while 4 and 24 give EINVAL. The call has been counted by
        // then.
        if (! isPowerOfTwo (alignment) || alignment % sizeof (void*) != 0)
            return EINVAL;
        void* memory = __libc_memalign (alignment, size);
        // On failure the caller's pointer is left untouched and the error is the return value.
        if (memory == nullptr)
            return ENOMEM;
        *result = memory;
        return 0;
    }

    void* valloc (size_t size) noexcept
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_valloc (size);
    }
}

//==============================================================================
// Every replaceable operator new; the matching deletes end in free().
void* operator new (size_t size)
{
    // Calls __libc_malloc rather than the malloc above, which would count the same request a
    // second time with this operator as its caller.
    noteAllocation (__builtin_return_address (0));
    return allocateOrThrow (__libc_malloc (size));
}

void* operator new[] (size_t size)
{
    noteAllocation (__builtin_return_address (0));
    return allocateOrThrow (__libc_malloc (size));
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation (__builtin_return_address (0));
    return __libc_malloc (size);
}

void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation (__builtin_return_address (0));
    return __libc_malloc (size);
}

void* operator new (size_t size, std::align_val_t alignment)
{
    noteAllocation (__builtin_return_address (0));
    return allocateOrThrow (__libc_memalign ((size_t) alignment, size));
}

void* operator new[] (size_t size, std::align_val_t alignment)
{
    noteAllocation (__builtin_return_address (0));
    return allocateOrThrow (__libc_memalign ((size_t) alignment, size));
}

void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteAllocation (__builtin_return_address (0));
    return __libc_memalign ((size_t) alignment, size);
}

void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteAllocation (__builtin_return_address (0));
    return __libc_memalign ((size_t) alignment, size);
}

//==============================================================================
namespace allocationcounter
{
    // The flag is a plain bool, not a depth: an inner Scope that ends would stop the counting of
    // the outer one.
    Scope::Scope() { countingOnThisThread = true; }
    Scope::~Scope() { countingOnThisThread = false; }

    // Clears the addresses as well as the totals, since callers() takes any address that is not
    // null as a recorded one.
    void reset()
    {
        for (auto& caller : recentCallers)
            caller.store (nullptr, std::memory_order_relaxed);
        counted.store (0);
        countedInHost.store (0);
    }

    long long count() { return counted.load(); }
    long long countInHost() { return countedInHost.load(); }

    // The addresses come in the order of their slots, and one that allocated repeatedly appears
    // repeatedly.
    std::vector<const void*> callers()
    {
        std::vector<const void*> result;
        for (const auto& caller : recentCallers)
            if (const auto* address = caller.load (std::memory_order_relaxed))
                result.push_back (address);
        return result;
    }

    juce::String describe (const void* caller)
    {
        Dl_info info {};
        if (dladdr (caller, &info) == 0 || info.dli_fname == nullptr)
            return "an unknown place";
        juce::String text = juce::File (juce::String::fromUTF8 (info.dli_fname)).getFileName();
        // The offset is counted from where the library is loaded, so it stays the same when the
        // library lands at another address: 0x7f0000001234 with base 0x7f0000000000 gives +0x1234.
        text << "+0x" << juce::String::toHexString ((juce::pointer_sized_int) ((const char*) caller - (const char*) info.dli_fbase));
        if (info.dli_sname != nullptr)
        {
            int status = 0;
            char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
            // A C function's name does not demangle; the status is then not 0 and the plain symbol
            // is used. free() accepts the null left by that case.
            text << ": " << juce::String::fromUTF8 (status == 0 ? demangled : info.dli_sname);
            std::free (demangled);
        }
        return text;
    }

    bool isInside (const void* caller, const juce::File& libraryPath)
    {
        Dl_info info {};
        if (dladdr (caller, &info) == 0 || info.dli_fname == nullptr)
            return false;
        // Both paths are resolved before they are compared, so a library loaded through a symbolic
        // link still matches. With a null buffer realpath allocates its result, which has to be
        // freed here; a path that cannot be resolved gives null and counts as no match.
        char* where = realpath (info.dli_fname, nullptr);
        char* library = realpath (libraryPath.getFullPathName().toRawUTF8(), nullptr);
        const bool same = where != nullptr && library != nullptr && std::strcmp (where, library) == 0;
        std::free (where);
        std::free (library);
        return same;
    }
} // namespace allocationcounter
