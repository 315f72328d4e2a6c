/*
 * Runs one audio block: it checks for a pause in the stream and a transport start, finds the main
 * and side-chain channels, passes the parameters to the engine, and then processes the main
 * channels in place. The views refer to the host's memory, so the mid/side stage, the output trim
 * and the side-chain fade each work on the result of the step before. The trim gain, fade
 * position, play state and last block time live in members and carry over to the next block, which
 * makes the order of these calls matter.
 */
#include "PluginProcessor.h"

#include "EngineBlockDuty.h"

#include <algorithm>
#include <cmath>

namespace
{
    // A host that stops calling for longer than this has stopped the stream.
    constexpr double kWallClockGapMs = 500.0;
    // Unless auto gain already counted this much silent input (seconds).
    constexpr double kCountedSilenceSeconds = 0.05;

    constexpr int kSidechainFadeIdle = 0;
    constexpr int kSidechainFadingOut = 1;
    constexpr int kSidechainFadingIn = 2;

    constexpr int kMaxSidechainChannels = 2;

    // Relaxed loads are enough because each parameter is read by itself and guards no other data.
    float valueOf (const std::atomic<float>* parameter, float fallback) noexcept
    {
        return parameter != nullptr ? parameter->load (std::memory_order_relaxed) : fallback;
    }

    bool isOn (const std::atomic<float>* parameter) noexcept { return valueOf (parameter, 0.0f) > 0.5f; }

    // Stage count for a slope choice (12 dB/oct per stage).
    int stagesOf (const std::atomic<float>* slopeChoice) noexcept
    {
        // The choice counts from 0: choice 0 gives one stage, and the fallback 3 gives four, or 48
        // dB/oct.
        return juce::roundToInt (valueOf (slopeChoice, 3.0f)) + 1;
    }

    // A view of `count` host channels starting at `first` that refers to the
    // host's memory; limited to the channels the buffer really has.
    juce::AudioBuffer<float> channelView (juce::AudioBuffer<float>& buffer, int first, int count) noexcept
    {
        // Clamping the start first keeps the count from going negative. With a 2-channel buffer,
        // asking for 2 channels from index 2 gives an empty view, which the caller takes as no
        // side-chain.
        first = juce::jlimit (0, buffer.getNumChannels(), first);
        count = juce::jlimit (0, buffer.getNumChannels() - first, count);
        return { buffer.getArrayOfWritePointers() + first, count, buffer.getNumSamples() };
    }

    bool isWithinMillionthOfUnity (float gain) noexcept { return std::abs (gain - 1.0f) <= 1.0e-6f; }
} // namespace

void DUVodADAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Very small values in decaying filters can slow the processor down badly; this flushes them
    // to zero for the length of the block.
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    // Output channels with no matching input arrive with undefined content, so they are silenced
    // first.
    const int lastOutput = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int ch = getTotalNumInputChannels(); ch < lastOutput; ++ch)
        buffer.clear (ch, 0, numSamples);

    resetEngineAfterWallClockGap();
    restartAutoGainOnPlayStart();

    // The fade-out reached zero in an earlier block, so this block starts to rise. Until then the
    // rest of the block that reached zero stays silent.
    if (scFadeState == kSidechainFadingOut && scFadeGain <= 0.0f)
        scFadeState = kSidechainFadingIn;

    const int mainChannels = getBusCount (true) > 0 ? getChannelCountOfBus (true, 0) : 0;
    auto mainView = channelView (buffer, 0, mainChannels);

    // The bus count is tested first, because bus 1 may not exist.
    const bool sidechainBusEnabled = getBusCount (true) >= 2 && getChannelCountOfBus (true, 1) > 0;
    const int sidechainChannels = isOn (raw.extSc) && sidechainBusEnabled
                                      ? juce::jmin (kMaxSidechainChannels, getChannelCountOfBus (true, 1))
                                      : 0;
    // The host buffer holds the main input channels first and the side-chain right after them,
    // hence the offset.
    auto sidechainView = channelView (buffer, mainChannels, sidechainChannels);
    const bool sidechainPresent = sidechainView.getNumChannels() > 0;
    trackSidechainPresence (sidechainPresent);

    // The values have to be in the engine before its per-block work and the mid/side stage use
    // them.
    setEngineParameters();
    runEngineBlockDuty (engine);

    processMidSide (mainView, sidechainPresent ? &sidechainView : nullptr,
                    valueOf (raw.msBalance, 50.0f), isOn (raw.delta));

    applyOutputTrim (mainView);
    applySidechainFade (mainView);
}

void DUVodADAudioProcessor::resetEngineAfterWallClockGap() noexcept
{
    const double nowMs = millisecondClock();
    // A long pause clears the old filter and detector state. The first block and offline rendering
    // are left out, since offline blocks may come at any pace. The reset is also skipped once more
    // than 0.05 s of silent input was counted: at 48 kHz, more than 2400 samples.
    if (lastBlockStartMs >= 0.0 && ! isNonRealtime()
        && nowMs - lastBlockStartMs > kWallClockGapMs
        && engine.agSilentSamples <= kCountedSilenceSeconds * engine.sampleRate)
        engine.reset();
    lastBlockStartMs = nowMs;
}

void DUVodADAudioProcessor::restartAutoGainOnPlayStart() noexcept
{
    // Without a play head or a position the last known state stands, so no start is detected.
    bool playing = wasPlaying;
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            playing = position->getIsPlaying();

    if (playing && ! wasPlaying)
        engine.restartAutoGainMeasurement();
    wasPlaying = playing;
}

void DUVodADAudioProcessor::trackSidechainPresence (bool present) noexcept
{
    if (! scPresenceKnown)
    {
        scPresenceKnown = true;
        scPresentLast = present;
    }
    else if (present != scPresentLast)
    {
        scPresentLast = present;
        // The fade goes down from the present position, so a change in the middle of a fade-in
        // turns round without a jump.
        scFadeState = kSidechainFadingOut;
    }
}

void DUVodADAudioProcessor::setEngineParameters() noexcept
{
    // The arguments go by position, so their order must match the engine's. The percentage
    // parameters are scaled by 0.01, so a link of 50 is passed as 0.5, and choice 1 of detMode
    // becomes true.
    engine.setParameters (valueOf (raw.threshold, 0.0f),
                          valueOf (raw.attack, 10.0f),
                          valueOf (raw.release, 100.0f),
                          valueOf (raw.scHpfFreq, 20.0f),
                          stagesOf (raw.scHpfSlope),
                          valueOf (raw.scLpfFreq, 20000.0f),
                          stagesOf (raw.scLpfSlope),
                          isOn (raw.autoGain),
                          juce::roundToInt (valueOf (raw.detMode, 0.0f)) == 1,
                          isOn (raw.delta),
                          (double) valueOf (raw.stereoLink, 100.0f) * 0.01,
                          (double) valueOf (raw.depthAmt, 100.0f) * 0.01,
                          isOn (raw.extSc),
                          valueOf (raw.tilt, 0.0f),
                          valueOf (raw.scBellFreq, 632.0f),
                          valueOf (raw.scBellGain, 0.0f),
                          valueOf (raw.scBellQ, 1.0f),
                          1.0,
                          false);
}

void DUVodADAudioProcessor::applyOutputTrim (juce::AudioBuffer<float>& main) noexcept
{
    const float target = outputTrimGain();
    // Both gains must be at unity: with a target of 1 but a last gain of 0.5, the ramp still has
    // to run.
    if (isWithinMillionthOfUnity (target) && isWithinMillionthOfUnity (outputGainCurrent))
        return;

    // A straight ramp from the gain reached last block; the next block starts at the target.
    const int n = main.getNumSamples();
    const double start = outputGainCurrent;
    // From 1.0 to 0.5 over 4 samples the slope is -0.125 and the gains are 1, 0.875, 0.75 and
    // 0.625; the next block begins at 0.5. An empty block would divide by zero.
    const double slope = n > 0 ? ((double) target - start) / n : 0.0;
    for (int ch = 0; ch < main.getNumChannels(); ++ch)
    {
        float* samples = main.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            samples[i] = (float) ((double) samples[i] * (start + i * slope));
    }
    outputGainCurrent = target;
}

void DUVodADAudioProcessor::applySidechainFade (juce::AudioBuffer<float>& main) noexcept
{
    if (scFadeState == kSidechainFadeIdle)
        return;

    const int numChannels = juce::jmin (2, main.getNumChannels());
    float* channels[2] = { nullptr, nullptr };
    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = main.getWritePointer (ch);

    const bool fadingIn = scFadeState == kSidechainFadingIn;
    float v = scFadeGain;
    for (int i = 0; i < main.getNumSamples(); ++i)
    {
        // The clamps hold the position at exactly 0 or 1, which the state tests rely on.
        v = fadingIn ? juce::jmin (1.0f, v + scFadeStep) : juce::jmax (0.0f, v - scFadeStep);
        // The curve is flat at both ends, which softens the start and end of the fade: position
        // 0.25 gives about 0.156, and 0.5 gives 0.5.
        const float gain = v * v * (3.0f - 2.0f * v); // smoothstep
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= gain;
    }
    scFadeGain = v;

    // Only a finished fade-in ends the fade; a finished fade-out is turned round at the start of
    // the next processBlock().
    if (fadingIn && v >= 1.0f)
        scFadeState = kSidechainFadeIdle;
}
