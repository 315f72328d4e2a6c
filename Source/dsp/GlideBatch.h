#pragma once

#include <cstdint>

namespace duvodad
{

// Up to kLanes glides (a band's channel each) side by side. Per sample: the
// cut smooths toward its target, the applied gain glides toward -cut, and the
// filter's gain is recomputed wherever the applied gain has moved more than
// stepDb since the last recomputation.
struct GlideBatch
{
    static constexpr int kLanes = 16;
    static constexpr int kMaxSamples = 16;
    alignas (32) double target[kLanes], coef[kLanes], cut[kLanes], gain[kLanes], last[kLanes];
    alignas (32) double smooth[kLanes], oneMinusSmooth[kLanes];
    alignas (32) double gains[kMaxSamples][kLanes]; // the applied gain of every sample
    uint32_t moved[kLanes];                          // bit i: recompute before sample i
    int count = 0;                                   // lanes in use, a multiple of four
};

} // namespace duvodad
