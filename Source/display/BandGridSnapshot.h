#pragma once

#include "dsp/DynamicEQEngine.h"

#include <cstdint>

// The display's last consistent copy of the engine's detection-band grid.
struct BandGridSnapshot
{
    int32_t count = 0;
    double spacingOct = 0.25;
    double fs = 0.0;                          // sample rate of the band filters
    float cosW0[duvodad::kMaxBands] {};       // cosine of each band's centre angle
    float alpha[duvodad::kMaxBands] {};       // each band's peaking-filter alpha

    // Copies the grid the audio thread publishes under its sequence counter,
    // with up to four attempts. Returns true when a copy was consistent; after
    // four failed attempts whatever they copied stays.
    bool readFrom (const duvodad::DynamicEQEngine& engine) noexcept;
};
