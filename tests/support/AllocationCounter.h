#pragma once

#include <cstddef>

// Counts heap allocations made on the calling thread while a Scope is alive.
// The test binary replaces the global operator new to feed it.
namespace allocationcounter
{
    class Scope
    {
    public:
        Scope();
        ~Scope();
        std::size_t count() const;

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        std::size_t startCount;
        bool wasCounting;
    };
} // namespace allocationcounter
