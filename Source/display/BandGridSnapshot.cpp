/*
 * Reads the grid as a sequence lock: an odd counter means a write is under way, and a copy counts
 * only if the counter reads the same before and after it.
 */
#include "BandGridSnapshot.h"

#include <algorithm>
#include <atomic>

bool BandGridSnapshot::readFrom (const duvodad::DynamicEQEngine& engine) noexcept
{
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        const int32_t seqBefore = engine.gridSeq.load (std::memory_order_acquire);
        if ((seqBefore & 1) != 0)
            continue; // being written

        // Clamping keeps the loop below inside the kMaxBands arrays.
        count = std::clamp (engine.pubBandCount.load (std::memory_order_relaxed), 0, duvodad::kMaxBands);
        spacingOct = engine.pubSpacingOct.load (std::memory_order_relaxed);
        fs = engine.pubFs.load (std::memory_order_relaxed);
        for (int i = 0; i < count; ++i)
        {
            cosW0[i] = engine.pubCosW0[i].load (std::memory_order_relaxed);
            alpha[i] = engine.pubAlpha[i].load (std::memory_order_relaxed);
        }

        // The copies must be complete before the sequence is read again.
        std::atomic_thread_fence (std::memory_order_acquire);
        if (engine.gridSeq.load (std::memory_order_relaxed) == seqBefore)
            return true;
    }
    // A torn copy may leave the fields mixing two grids; if every attempt met an odd counter, they
    // still hold the previous one.
    return false;
}
