#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Counts the heap allocations made on one thread while a Scope is open,
// whichever library makes them. The host check's executable defines malloc,
// calloc, realloc, the aligned allocators and every operator new, and exports
// them (see allocation-exports.list), so the plug-in libraries it loads
// allocate through these definitions too.
namespace allocationcounter
{
    // Counting on the calling thread while it lives. Scopes do not nest.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    // Allocations counted since the last reset: those made by the libraries
    // the host loaded (the plug-in, and the system libraries it calls), and
    // where the first few of them were made (return addresses into the
    // allocating code); apart from them, those made by the host's own code.
    void reset();
    long long count();
    std::vector<const void*> callers();
    long long countInHost();

    // The library and function a caller address lies in, e.g.
    // "libfoo.so: juce::String::String(char const*)".
    juce::String describe (const void* caller);

    // Whether the address lies in the shared library at `libraryPath`.
    bool isInside (const void* caller, const juce::File& libraryPath);
} // namespace allocationcounter
