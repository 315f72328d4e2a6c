/*
 * Puts test signals into the engine's rings without any audio being processed. feedInput and
 * feedSidechain pick a ring with its write and consumed counters, and feedRing does the copying.
 * Samples that don't fit are dropped; the return value tells how many went in, so a caller has to
 * feed the rest again later.
 */
#pragma once

#include "dsp/DynamicEQEngine.h"

#include <cmath>
#include <vector>

// Writes samples into the engine's display rings the way the audio thread
// does: only as many as the consumed counter leaves room for.
namespace displaytest
{
    using Ring = std::atomic<float>[2][duvodad::kRingSize];

    inline int feedRing (Ring& ring, std::atomic<uint64_t>& write, const std::atomic<uint64_t>& consumed,
                         const float* left, const float* right, int count)
    {
        const uint64_t w = write.load();
        const uint64_t used = w - consumed.load();
        // The counters run on without wrapping at the ring size, so their difference is the unread
        // amount. Should it exceed the ring, free becomes 0 instead of underflowing.
        const uint64_t free = used <= static_cast<uint64_t> (duvodad::kRingSize) ? duvodad::kRingSize - used : 0;
        const int n = static_cast<int> (std::min<uint64_t> (free, static_cast<uint64_t> (count)));
        for (int j = 0; j < n; ++j)
        {
            const auto position = (w + static_cast<uint64_t> (j)) % duvodad::kRingSize;
            ring[0][position].store (left[j], std::memory_order_relaxed);
            ring[1][position].store (right != nullptr ? right[j] : 0.0f, std::memory_order_relaxed);
        }
        // Released after the relaxed sample stores, so a reader that acquires the counter sees the
        // samples it covers.
        write.store (w + static_cast<uint64_t> (n), std::memory_order_release);
        return n;
    }

    inline int feedInput (duvodad::DynamicEQEngine& engine, const std::vector<float>& left, const std::vector<float>* right = nullptr)
    {
        return feedRing (engine.inputRing, engine.inputRingWrite, engine.inputRingConsumed,
                         left.data(), right != nullptr ? right->data() : nullptr, static_cast<int> (left.size()));
    }

    inline int feedSidechain (duvodad::DynamicEQEngine& engine, const std::vector<float>& left)
    {
        return feedRing (engine.scRing, engine.scRingWrite, engine.scRingConsumed, left.data(), left.data(), static_cast<int> (left.size()));
    }

    // startSample continues the phase across calls: a block that follows 480 samples passes 480.
    inline std::vector<float> sine (double hz, double sampleRate, int count, float amplitude = 1.0f, int startSample = 0)
    {
        std::vector<float> out (static_cast<size_t> (count));
        for (int n = 0; n < count; ++n)
            out[static_cast<size_t> (n)] = amplitude * static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * hz * (n + startSample) / sampleRate));
        return out;
    }
} // namespace displaytest
