#include "DynamicEQEngine.h"

namespace duvodad
{

// Placeholder block processing: leaves the audio untouched.
void DynamicEQEngine::process (juce::AudioBuffer<float>&, const juce::AudioBuffer<float>*) noexcept {}

void DynamicEQEngine::publishAnalyzer (bool, bool) noexcept {}
void DynamicEQEngine::publishScAnalyzer (bool, bool) noexcept {}

} // namespace duvodad
