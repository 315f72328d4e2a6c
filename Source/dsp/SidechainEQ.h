#pragma once

#include "Biquad.h"

#include <cstdint>

namespace duvodad
{

// The detector's shaping filter for one channel: a Butterworth high-pass and
// low-pass of 1 to 4 stages and a bias bell. It only ever touches the detector
// signal, never the audio.
struct SidechainEQ
{
    static constexpr int kMaxStages = 4;

    BiquadStage hpfBiquads[kMaxStages];
    BiquadStage lpfBiquads[kMaxStages];
    int32_t hpfStageCount = 1;
    int32_t lpfStageCount = 1;
    bool hpfOn = false;
    bool lpfOn = false;
    BiquadStage bellBiquad;
    bool bellOn = false;
    double fs = 48000.0;
    double lastHpfHz = 0.0, lastLpfHz = 0.0, lastBellHz = 0.0;

    // Stage qualities of an n-stage Butterworth filter; row n - 1, entry k.
    static const double butterworthStageQs[kMaxStages][kMaxStages];

    void setParams (double hpfHz, int hpfStages, double lpfHz, int lpfStages,
                    double bellHz, double bellDb, double bellQ) noexcept;

    void clearStates() noexcept;

    inline double process (double x) noexcept
    {
        if (hpfOn)
            for (int k = 0; k < hpfStageCount; ++k)
                x = hpfBiquads[k].process (x);
        if (lpfOn)
            for (int k = 0; k < lpfStageCount; ++k)
                x = lpfBiquads[k].process (x);
        if (bellOn)
            x = bellBiquad.process (x);
        return x;
    }

    // Magnitude in dB of the filter that setParams would build, evaluated
    // without touching any state (the display draws exactly what is heard).
    static double magnitudeDbAt (double freqHz, double sampleRate,
                                 double hpfHz, int hpfStages, double lpfHz, int lpfStages,
                                 double bellHz, double bellDb, double bellQ) noexcept;
};

} // namespace duvodad
