#pragma once

// The DSP kernels four lanes at a time with AVX2, in a unit of its own
// compiled for AVX2; the rest of the engine runs on any x86-64. The engine
// asks once, at preparation, whether the processor has it.
namespace duvodad
{

struct DetectorBankView;
struct GlideBatch;

bool processorHasAvx2() noexcept;

// Runs bands first..last over u[0..count-1] in groups of four and returns the
// first band left for the caller (first itself when AVX2 is not built in).
int runDetectorBandsAvx2 (const DetectorBankView& view, int first, int last, const double* u, int count,
                          bool peak) noexcept;

// Runs the steady bands' glides of the batch (does nothing when AVX2 is not built in).
void runGlidesAvx2 (GlideBatch& batch, int len, double stepDb) noexcept;

} // namespace duvodad
