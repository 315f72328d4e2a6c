#pragma once

#include "dsp/DynamicEQEngine.h"

// What the plug-in does to its engine before every block (the engine tests run
// the engine through the same function): the plug-in's fixed auto-gain times
// and band spacing, and a fresh start of the overlap rows whenever a new band
// grid needs them rebuilt.
void runEngineBlockDuty (duvodad::DynamicEQEngine& engine) noexcept;
