#pragma once

// The DSP kernels' lane operations for Double2, the vector every x86-64
// processor runs; the kernels built on them live in duvodad::twowide.

#include "Simd2.h"

#define DUVODAD_KERNEL_NS twowide
#include "VectorLanes.h"

namespace duvodad
{
namespace twowide
{
    template <> inline Double2 loadLanes<Double2> (const double* p) noexcept { return Double2::load (p); }
    template <> inline void storeLanes<Double2> (double* p, Double2 x) noexcept { x.store (p); }
    template <> inline Double2 broadcast<Double2> (double x) noexcept { return Double2::fill (x); }
    template <> constexpr int laneCount<Double2> = 2;

    template <> inline Double2 loadAcross<Double2> (const double* p0, const double* p1, int b) noexcept
    {
        return Double2::of (p0[b], p1[b]);
    }
    template <> inline void storeAcross<Double2> (double* p0, double* p1, int b, Double2 x) noexcept
    {
        p0[b] = x.lane0();
        p1[b] = x.lane1();
    }
    template <> inline Double2 inputAcross<Double2> (double u0, double u1) noexcept { return Double2::of (u0, u1); }
} // namespace twowide
} // namespace duvodad
