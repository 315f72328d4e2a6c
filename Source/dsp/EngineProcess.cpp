/*
 * Runs each host block through the engine in chunks that end at hop boundaries, with hopPhase
 * carrying the position inside a hop over to the next call. A chunk is cleaned and measured first,
 * then drives the detector, then passes the band filters with the gains of the previous hop, and
 * last gets makeup gain or is turned into the delta signal. Hop control runs only on the chunk
 * that completes a hop. After enough detector silence the detector is skipped, and once no band is
 * active filtering and hop control stop as well.
 */
#include "DynamicEQEngine.h"
#include "ChunkScan.h"

#include <algorithm>
#include <cmath>

namespace duvodad
{

namespace
{
    constexpr double kSilenceLevel = 1e-5;           // detector input below this counts as silence
    // 2^30 plus one more chunk still fits in an int32_t, so the addition before the clamp cannot
    // overflow.
    constexpr int32_t kSilenceCountLimit = 1 << 30;  // the silence counter saturates here

    float chunkPeak (const float* x, int pos, int len) noexcept { return largestMagnitude (x + pos, len); }
} // namespace

void DynamicEQEngine::process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sidechain) noexcept
{
    const int numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() <= 0 || numSamples <= 0)
        return;

    const BlockIo io = setUpBlock (buffer, sidechain);
    refreshChunkFactors();

    for (int pos = 0; pos < numSamples;)
    {
        // hopPhase stays below kHop, so len is at least 1 and the loop advances. At hopPhase =
        // kHop - 1 the chunk is a single sample and completes the hop.
        const int len = std::min (numSamples - pos, kHop - hopPhase);
        const bool hopComplete = hopPhase + len == kHop;

        // Comes first because it repairs the buffer in place; the dry copy, the loudness and,
        // without a side-chain, the detector all read the repaired samples.
        cleanChunkInput (io, pos, len);
        const bool scBad = io.usingExtSc && sidechainChunkIsBad (io, pos, len);
        glideDepth (len);

        float dry[2][kHop];
        // Copied before the filters run, because writeDelta needs the chunk as it was on input.
        if (deltaOn)
            for (int i = 0; i < len; ++i)
            {
                dry[0][i] = io.audio[0][pos + i];
                dry[1][i] = io.audio[1] != nullptr ? io.audio[1][pos + i] : 0.0f;
            }

        float input[2][kHop];
        ChunkLoudness loudness = measureInput (io, pos, len, input);

        const bool zeroFeed = updateSilenceGate (io, pos, len, scBad);
        if (! detectorSilent)
        {
            engineIdle = false;
            detectChunk (io, pos, len, zeroFeed);
        }

        if (io.analyser)
            writeRings (io, pos, len);
        scRingActive.store (io.analyser && io.usingExtSc, std::memory_order_relaxed);

        if (hopComplete && hugRowNext >= 0)
            buildHugRows (kHop);

        // The gains computed at the end of a hop act from the first sample of
        // the next hop, so the result never depends on how the host splits hops.
        if (! engineIdle)
        {
            // anyBandActive still dates from the last hop that ran hop control; runHopControl
            // below renews it for the next chunk.
            if (anyBandActive)
                runBandFilters (io, pos, len);

            if (hopComplete)
            {
                runHopControl (io.analyser);
                if (io.analyser || io.reductionMeters)
                    raiseReductionMeters();
                // Must follow runHopControl, which has just set the anyBandActive that the idle
                // test reads.
                if (detectorSilent)
                    runIdleTest();
            }
        }

        double sumOut[2] { 0.0, 0.0 };
        measureOutput (io, pos, len, input, loudness, sumOut);
        computeMakeupGain (loudness, sumOut, len);
        if (deltaOn)
            writeDelta (io, pos, len, dry);
        else
            applyMakeupGain (io, pos, len);

        hopPhase = hopComplete ? 0 : hopPhase + len;
        pos += len;
    }

    if (gridChanged)
    {
        publishGridSnapshot();
        gridChanged = false;
    }
}

// Resolves channel pointers and switches once, so that all chunks of a block see the same
// settings. A missing second channel is a null pointer, which the chunk methods test for.
DynamicEQEngine::BlockIo DynamicEQEngine::setUpBlock (juce::AudioBuffer<float>& buffer,
                                                      const juce::AudioBuffer<float>* sidechain) noexcept
{
    BlockIo io;
    io.audio[0] = buffer.getWritePointer (0);
    io.audio[1] = buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1) : nullptr;
    stereoInput = io.audio[1] != nullptr;
    io.analyser = analyserOn.load (std::memory_order_relaxed);
    io.reductionMeters = reductionMetersOn.load (std::memory_order_relaxed);

    // Chunks index the side-chain with the same pos as the audio, so a shorter one cannot be used.
    const bool sidechainUsable = extScOn && sidechain != nullptr && sidechain->getNumChannels() >= 1
                                 && sidechain->getNumSamples() >= buffer.getNumSamples();
    io.usingExtSc = sidechainUsable;
    if (sidechainUsable)
    {
        io.sidechainChannels = sidechain->getNumChannels();
        io.det[0] = sidechain->getReadPointer (0);
        if (io.audio[1] != nullptr)
            io.det[1] = sidechain->getReadPointer (io.sidechainChannels >= 2 ? 1 : 0);
    }
    else
    {
        io.det[0] = io.audio[0];
        io.det[1] = io.audio[1];
    }
    // The detector pointers then refer to the main audio, but updateSilenceGate asks for a zero
    // feed instead of letting it trigger cuts.
    io.extScMissing = extScOn && ! sidechainUsable;

    extScInUse.store (io.usingExtSc, std::memory_order_relaxed);
    pubStereo.store (stereoInput, std::memory_order_relaxed);
    pubPeakMode.store (peakDetect, std::memory_order_relaxed);
    return io;
}

// Tabulates the one-pole factors for every chunk length from 1 to kHop, so that chunks need no
// exponentials. Each group is rebuilt only when the values it depends on change.
void DynamicEQEngine::refreshChunkFactors() noexcept
{
    auto& f = chunkFactors;
    const double fs = sampleRate;
    if (f.fs != fs)
    {
        f.fs = fs;
        f.timeScale = -1.0; // forces the time-scaled factors below
        for (int n = 1; n <= kHop; ++n)
        {
            const double len = n;
            // The share of the distance left after n samples: at 48 kHz the constant is 720
            // samples, so n = 1 keeps about 0.9986. Factors of split chunks multiply to that of
            // the whole.
            f.depthGlide[n] = std::exp (-len / (0.015 * fs));
            f.agFade[n] = std::exp (-len / (0.025 * fs));
            // Unlike its neighbours this is the share moved, not the share kept.
            f.agHold[n] = 1.0 - std::exp (-len / (0.01 * fs));
        }
    }

    if (f.timeScale != autoGainTimeScale || f.riseSec != autoGainRiseSec || f.fallSec != autoGainFallSec)
    {
        f.timeScale = autoGainTimeScale;
        f.riseSec = autoGainRiseSec;
        f.fallSec = autoGainFallSec;
        const double riseTau = autoGainRiseSec * autoGainTimeScale;
        const double fallTau = autoGainFallSec * autoGainTimeScale;
        for (int n = 1; n <= kHop; ++n)
        {
            const double len = n;
            f.agPower[n] = std::exp (-len / (std::max (autoGainTimeScale, 0.1) * 0.3 * fs));
            f.agOffDecay[n] = std::exp (-len / (autoGainTimeScale * 0.6 * fs));
            // A zero time constant gives factor 0, an immediate jump, instead of a division by
            // zero.
            f.agRise[n] = riseTau <= 1e-9 ? 0.0 : std::exp (-len / (riseTau * fs));
            f.agFall[n] = fallTau <= 1e-9 ? 0.0 : std::exp (-len / (fallTau * fs));
        }
    }
}

void DynamicEQEngine::cleanChunkInput (const BlockIo& io, int pos, int len) noexcept
{
    bool finite = true;
    for (auto* x : io.audio)
        if (x != nullptr)
            finite = finite && allFinite (x + pos, len);
    if (finite)
        return;

    for (auto* x : io.audio)
        if (x != nullptr)
            for (int i = pos; i < pos + len; ++i)
                if (! std::isfinite (x[i]))
                    x[i] = 0.0f;
    // Counts one event per bad chunk, however many samples were replaced.
    nanEvents.fetch_add (1);
}

// The side-chain is read-only here, so a bad chunk is reported and fed as zeros rather than
// repaired.
bool DynamicEQEngine::sidechainChunkIsBad (const BlockIo& io, int pos, int len) const noexcept
{
    // As for the audio: a non-finite sample anywhere makes the chunk bad.
    bool finite = true;
    for (auto* x : io.det)
        if (x != nullptr)
            finite = finite && allFinite (x + pos, len);
    return ! finite;
}

void DynamicEQEngine::glideDepth (int len) noexcept
{
    if (depthSmoothed == depth)
        return;
    depthSmoothed = depth + (depthSmoothed - depth) * chunkFactors.depthGlide[len];
    // Landing exactly on the target lets the equality test above end the glide.
    if (std::abs (depthSmoothed - depth) < 1e-4)
        depthSmoothed = depth;
}

bool DynamicEQEngine::updateSilenceGate (const BlockIo& io, int pos, int len, bool scBad) noexcept
{
    bool zeroFeed = false;
    if (io.extScMissing || scBad)
    {
        zeroFeed = true;
        // A bad chunk says nothing about silence, so it restarts the count and keeps the detector
        // running; a missing side-chain counts as silence.
        if (scBad)
            silentSamples = 0;
        else
            silentSamples = std::min (silentSamples + len, kSilenceCountLimit);
    }
    else
    {
        float peak = chunkPeak (io.det[0], pos, len);
        if (io.det[1] != nullptr)
            peak = std::max (peak, chunkPeak (io.det[1], pos, len));
        if (peak < kSilenceLevel)
            silentSamples = std::min (silentSamples + len, kSilenceCountLimit);
        else
            silentSamples = 0;
    }
    // A quarter of a second: at 48 kHz the detector becomes silent once the count passes 12000
    // samples.
    detectorSilent = silentSamples > 0.25 * sampleRate;
    return zeroFeed;
}

} // namespace duvodad
