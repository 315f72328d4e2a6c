/*
 * Replaces the global operator new and delete so that a test can count the allocations of its own
 * thread. Each operator new defined here goes through noteAllocation before it asks malloc or
 * aligned_alloc for memory, and the thread's counter moves only while its flag is set. A Scope
 * sets the flag and puts the earlier value back when it ends, so scopes may nest. The deletes all
 * end in free, which accepts memory from both sources.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool countingOnThisThread = false;
    thread_local std::size_t allocationsOnThisThread = 0;

    void noteAllocation() noexcept
    {
        if (countingOnThisThread)
            ++allocationsOnThisThread;
    }

    void* allocate (std::size_t size)
    {
        noteAllocation();
        // malloc (0) may return null, which would look like a failure here, so an empty request
        // asks for one byte.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();
        const auto align = static_cast<std::size_t> (alignment);
        // Rounds up to a multiple of the alignment for aligned_alloc: 20 bytes at alignment 16
        // give (20 + 15) / 16 * 16 = 32.
        const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
        if (void* p = std::aligned_alloc (align, rounded))
            return p;
        throw std::bad_alloc();
    }
} // namespace

namespace allocationcounter
{
    Scope::Scope() : startCount (allocationsOnThisThread), wasCounting (countingOnThisThread)
    {
        countingOnThisThread = true;
    }

    Scope::~Scope() { countingOnThisThread = wasCounting; }

    // The counter is never set back, so the result is a difference: opened at 7 and read at 10
    // gives 3.
    std::size_t Scope::count() const { return allocationsOnThisThread - startCount; }
} // namespace allocationcounter

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
