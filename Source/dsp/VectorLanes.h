#pragma once

// The lane operations the DSP kernels are written with, for plain doubles; a
// unit that compiles the kernels adds them for its vector types. Each such
// unit defines DUVODAD_KERNEL_NS, the namespace its kernels are compiled into,
// so that the linker never mixes code built for different processors.

#include <cmath>

#ifndef DUVODAD_KERNEL_NS
 #error "define DUVODAD_KERNEL_NS before including the DSP kernels"
#endif

namespace duvodad
{
namespace DUVODAD_KERNEL_NS
{
    inline double abs (double x) noexcept { return std::fabs (x); }
    inline bool greaterThan (double a, double b) noexcept { return a > b; }
    inline double select (bool m, double a, double b) noexcept { return m ? a : b; }

    template <typename V> V loadLanes (const double* p) noexcept;
    template <> inline double loadLanes<double> (const double* p) noexcept { return *p; }

    template <typename V> void storeLanes (double* p, V x) noexcept;
    template <> inline void storeLanes<double> (double* p, double x) noexcept { *p = x; }

    template <typename V> V broadcast (double x) noexcept;
    template <> inline double broadcast<double> (double x) noexcept { return x; }

    template <typename V> constexpr int laneCount = 1;

    // Both detector channels in one vector: bands b .. b + bandsAcross - 1 of
    // channel 0 in the low lanes, the same bands of channel 1 in the high ones.
    template <typename V> V loadAcross (const double* p0, const double* p1, int b) noexcept;
    template <typename V> void storeAcross (double* p0, double* p1, int b, V x) noexcept;
    template <typename V> V inputAcross (double u0, double u1) noexcept;
    template <typename V> constexpr int bandsAcross = 1;
} // namespace DUVODAD_KERNEL_NS
} // namespace duvodad
