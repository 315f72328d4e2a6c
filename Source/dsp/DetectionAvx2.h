#pragma once

// The detector's own AVX2 code, in a unit of its own compiled for AVX2 (without
// FMA); the engine calls it only where the processor has AVX2.
namespace duvodad
{

struct DetectorBankView;
struct BiquadStage;

// One detector rate tier of both channels: bands first..last (none when last
// < first) over count samples of each channel's input at that rate.
struct DetectorTier
{
    int first, last;
    const double* u0;
    const double* u1;
    int count;
};

// Runs the tiers' bands of both channels; returns false, touching nothing,
// when AVX2 is not built in.
bool runDetectorTiersBothAvx2 (const DetectorBankView& view0, const DetectorBankView& view1,
                               const DetectorTier (&tiers)[4], bool peak) noexcept;

// Four signals side by side, each through its own two filter stages in turn
// (first[k], then second[k]) over len samples of x[k]; sums[k] receives the
// sum of squares of signal k's output. Returns false, touching nothing, when
// AVX2 is not built in.
bool filterSquaresFourAvx2 (BiquadStage* const (&first)[4], BiquadStage* const (&second)[4],
                            const float* const (&x)[4], int len, double (&sums)[4]) noexcept;

// Both channels' len samples (x0, x1) through one 2:1 decimator's two
// sections in series: sections[0] and [1] are the first section of channel 0
// and 1, sections[2] and [3] the second. Of the filtered samples every second
// one is kept, from sample firstKept (0 or 1) on, in out0 and out1 (which also
// receive, just past the kept ones, a sample of no use). Returns false,
// touching nothing, when AVX2 is not built in.
bool decimateBothAvx2 (BiquadStage* const (&sections)[4], const double* x0, const double* x1, int len, int firstKept,
                       double* out0, double* out1) noexcept;

} // namespace duvodad
