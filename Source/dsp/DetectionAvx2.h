#pragma once

// The detector's own AVX2 code, in a unit of its own compiled for AVX2 (without
// FMA); the engine calls it only where the processor has AVX2.
namespace duvodad
{

struct DetectorBankView;

// Runs bands first..last of both channels over their tier's samples (count
// each, the same for both channels) and returns the first band it left to the
// caller: last + 1, or first itself when AVX2 is not built in.
int runDetectorTierBothAvx2 (const DetectorBankView& view0, const DetectorBankView& view1, int first, int last,
                             const double* u0, const double* u1, int count, bool peak) noexcept;

} // namespace duvodad
