#pragma once

// The DSP kernels' lane operations for Double2, the vector every x86-64
// processor runs; the kernels built on them live in duvodad::twoWide.

#include "Simd2.h"

#define DUVODAD_KERNEL_NS twoWide
#include "VectorLanes.h"

namespace duvodad
{
namespace twoWide
{
    template <> inline Double2 loadLanes<Double2> (const double* p) noexcept { return Double2::load (p); }
    template <> inline void storeLanes<Double2> (double* p, Double2 x) noexcept { x.store (p); }
    template <> inline Double2 broadcast<Double2> (double x) noexcept { return Double2::fill (x); }
    template <> constexpr int laneCount<Double2> = 2;
} // namespace twoWide
} // namespace duvodad
