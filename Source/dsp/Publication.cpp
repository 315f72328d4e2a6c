#include "DynamicEQEngine.h"

#include <algorithm>
#include <cmath>

namespace duvodad
{

namespace
{
    // Raises a hold meter that the display empties with an exchange. A plain
    // load and store (no read-modify-write loop) is enough: a take that slips
    // between them only lets one maximum be shown twice.
    void raiseHold (std::atomic<float>& hold, float value) noexcept
    {
        if (value > hold.load (std::memory_order_relaxed))
            hold.store (value, std::memory_order_relaxed);
    }

    float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    // Copies up to len samples into a ring as far as the display has made room;
    // what does not fit is dropped. The samples are published by the release
    // store of the write counter.
    void writeRing (std::atomic<float> (&ring)[2][kRingSize], std::atomic<uint64_t>& write,
                    const std::atomic<uint64_t>& consumed, const float* ch0, const float* ch1, int len,
                    bool cleanNonFinite) noexcept
    {
        const uint64_t written = write.load (std::memory_order_relaxed);
        const uint64_t used = written - consumed.load (std::memory_order_acquire);
        const uint64_t space = used <= static_cast<uint64_t> (kRingSize) ? kRingSize - used : 0;
        const int count = static_cast<int> (std::min<uint64_t> (space, static_cast<uint64_t> (len)));

        for (int j = 0; j < count; ++j)
        {
            const auto slot = static_cast<size_t> ((written + static_cast<uint64_t> (j)) % kRingSize);
            const float x0 = cleanNonFinite ? finiteOrZero (ch0[j]) : ch0[j];
            ring[0][slot].store (x0, std::memory_order_relaxed);
            if (ch1 != nullptr)
                ring[1][slot].store (cleanNonFinite ? finiteOrZero (ch1[j]) : ch1[j], std::memory_order_relaxed);
        }
        write.store (written + static_cast<uint64_t> (count), std::memory_order_release);
    }

    void publishSpectrum (double (&env)[2][kMaxBands], const double* norm, std::atomic<float>* peaks,
                          int bandCount, bool stereo, bool peak) noexcept
    {
        for (int i = 0; i < std::min (bandCount, kMaxBands); ++i)
        {
            for (auto& channel : env)
                if (! std::isfinite (channel[i]))
                    channel[i] = 0.0;

            double v = stereo ? std::max (env[0][i], env[1][i]) : env[0][i];
            if (peak)
                v = v * v;
            v = v * norm[i];
            raiseHold (peaks[i], static_cast<float> (10.0 * std::log10 (v + 1e-12)));
        }
    }
} // namespace

void DynamicEQEngine::writeRings (const BlockIo& io, int pos, int len) noexcept
{
    const float* in1 = io.audio[1] != nullptr ? io.audio[1] + pos : nullptr;
    writeRing (inputRing, inputRingWrite, inputRingConsumed, io.audio[0] + pos, in1, len, false);

    if (io.usingExtSc)
    {
        // Channel 1 of the ring repeats the side-chain's channel 0 when there is no second detector.
        const float* sc1 = io.det[1] != nullptr ? io.det[1] + pos : io.det[0] + pos;
        writeRing (scRing, scRingWrite, scRingConsumed, io.det[0] + pos, sc1, len, true);
        scRingStereo.store (io.sidechainChannels >= 2, std::memory_order_relaxed);
    }
}

void DynamicEQEngine::raiseLevelMeter (int band, double levelDb) noexcept
{
    raiseHold (detLevelHoldDb[band], static_cast<float> (levelDb));
}

void DynamicEQEngine::raiseReductionMeters() noexcept
{
    for (int b = 0; b < processBandCount; ++b)
        raiseHold (grHoldDb[b], static_cast<float> (std::max (grSmoothed[0][b], grSmoothed[1][b])));
}

void DynamicEQEngine::publishAnalyzer (bool stereo, bool peak) noexcept
{
    publishSpectrum (analysisEnv, analysisNorm, analyzerPeakDb,
                     analysisBandCount.load (std::memory_order_relaxed), stereo, peak);
}

void DynamicEQEngine::publishScAnalyzer (bool stereo, bool peak) noexcept
{
    publishSpectrum (scAnalysisEnv, analysisNorm, scAnalyzerPeakDb,
                     analysisBandCount.load (std::memory_order_relaxed), stereo, peak);
}

} // namespace duvodad
