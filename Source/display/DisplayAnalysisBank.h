#pragma once

#include "dsp/DynamicEQEngine.h"

// The spectrum analyser behind the graph. The audio thread only copies raw
// samples into the engine's rings; the active display drains them on the
// message thread through a bank of band-pass filters (two sections per band),
// follows each band's envelope and lets the engine turn the envelopes into
// decibels. The bank's state lives in the engine object, but only this code
// touches it.
namespace displayanalysis
{
    // Number of analysis bands for a sample rate and spacing: every band whose
    // centre lies below min (0.42 fs, 20480 Hz), between 2 and 128.
    int bandCountFor (double sampleRate, double spacingOct) noexcept;

    // One analysis step of an animation tick: restart after a prepare or reset,
    // rebuild the bank for a new spacing, drain the side-chain ring (or skip it
    // while it is not fed) and the input ring. Denormals are flushed meanwhile.
    void runStep (duvodad::DynamicEQEngine& engine) noexcept;

    // Rebuilds every band's filters, release coefficient and weight.
    void rebuildBank (duvodad::DynamicEQEngine& engine, double spacingOct, double sampleRate) noexcept;

    // Moves both read and both consumed counters to the write counters, so
    // that old ring content is skipped rather than analysed.
    void skipRingsToWritePositions (duvodad::DynamicEQEngine& engine) noexcept;
} // namespace displayanalysis
