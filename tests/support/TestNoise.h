#pragma once

#include <cstdint>

// Deterministic white noise in [-1, 1) from a 32-bit xorshift generator: the
// same seed gives the same samples on every machine.
struct XorshiftNoise
{
    uint32_t state = 0x12345678u;

    double nextDouble() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }

    float next() noexcept { return static_cast<float> (nextDouble()); }
};
