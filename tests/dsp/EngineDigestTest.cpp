// The engine's output, bit for bit: a set of renders over the engine's modes,
// rates and host block sizes, each reduced to a 64-bit digest of every output
// sample's bits. Any change to what the user hears changes a digest; a faster
// engine must leave them all as they are. The digests hold for this build's
// maths library; the same numbers come from every vector path.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

using namespace enginetest;

namespace
{
enum class Source
{
    musicLike, // pink noise with three strong resonances
    loudWhite, // the worst case: every band cutting hard
    bursts     // music-like audio gated on and off: bands switch on and decay back off
};

struct DigestCase
{
    const char* name;
    double fs;
    int channels;
    Source source;
    int blockSize;          // rendered at this size and at 512
    uint64_t expected;      // the digest of both renders
    void (*adjust) (Settings&, duvodad::DynamicEQEngine&);
    bool sidechain = false; // a separate key signal drives detection
    // The auto gain measures and ramps chunk by chunk, and the host's block
    // edges split chunks, so its output bits follow the block size: such a
    // case has a digest of its own for the other size.
    uint64_t expectedAtBlockSize = 0;
};

constexpr double kSeconds = 0.5;

// Pink noise (summed first-order filtered white noise) at about -18 dBFS RMS
// with resonances at 315 Hz, 2.52 kHz and 6.35 kHz.
void addMusicLike (Signal& s, int ch, double fs, uint32_t seed)
{
    Noise noise;
    noise.state = seed;
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    float* x = s.channel (ch);
    for (int i = 0; i < s.numSamples(); ++i)
    {
        const double w = noise.next();
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        x[i] = static_cast<float> (0.03 * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362));
        b6 = w * 0.115926;
    }
    s.addSine (ch, 315.0, 0.08, fs);
    s.addSine (ch, 2520.0, 0.05, fs);
    s.addSine (ch, 6350.0, 0.04, fs);
}

Signal makeSource (Source source, int channels, double fs, uint32_t seedOffset)
{
    const int n = static_cast<int> (kSeconds * fs);
    Signal s (channels, n);
    for (int ch = 0; ch < channels; ++ch)
    {
        const uint32_t seed = 0x1357u + 0x1111u * static_cast<uint32_t> (ch) + seedOffset;
        switch (source)
        {
            case Source::loudWhite:
                s.addNoise (ch, 0.9, seed);
                break;
            case Source::musicLike:
                addMusicLike (s, ch, fs, seed);
                break;
            case Source::bursts:
            {
                addMusicLike (s, ch, fs, seed);
                const int period = static_cast<int> (0.08 * fs);
                for (int i = 0; i < n; ++i)
                    if ((i / period) % 2 == 1)
                        s.channel (ch)[i] *= (ch == 0 ? 0.05f : 0.2f);
                break;
            }
        }
    }
    return s;
}

// FNV-1a over the bits of every sample, channel after channel.
uint64_t digestOf (const Signal& s)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (int ch = 0; ch < s.numChannels(); ++ch)
        for (int i = 0; i < s.numSamples(); ++i)
        {
            uint32_t bits = 0;
            std::memcpy (&bits, &s.channel (ch)[i], sizeof bits);
            for (int k = 0; k < 4; ++k)
            {
                h ^= (bits >> (8 * k)) & 0xffu;
                h *= 0x100000001b3ull;
            }
        }
    return h;
}

uint64_t sourceDigest (const DigestCase& c) { return digestOf (makeSource (c.source, c.channels, c.fs, 0)); }

uint64_t render (const DigestCase& c, int blockSize)
{
    auto e = makeEngine (c.fs);
    Settings s;
    s.thresholdDb = c.source == Source::loudWhite ? -48.0 : -30.0;
    if (c.adjust != nullptr)
        c.adjust (s, *e);

    Signal audio = makeSource (c.source, c.channels, c.fs, 0);
    if (c.sidechain)
    {
        s.extSc = true;
        Signal key = makeSource (Source::bursts, 2, c.fs, 0x777u);
        processInBlocks (*e, s, audio, blockSize, &key);
    }
    else
    {
        processInBlocks (*e, s, audio, blockSize);
    }
    return digestOf (audio);
}

void unlinked (Settings& s, duvodad::DynamicEQEngine&) { s.link = 0.0; }
void partlyLinked (Settings& s, duvodad::DynamicEQEngine&) { s.link = 0.5; }
void autoGain (Settings& s, duvodad::DynamicEQEngine&) { s.autoGain = true; }
void autoGainUnlinked (Settings& s, duvodad::DynamicEQEngine&)
{
    s.autoGain = true;
    s.link = 0.0;
}
void midSide (Settings&, duvodad::DynamicEQEngine& e)
{
    e.msActive = true;
    e.msWeight[0] = 1.0;
    e.msWeight[1] = 0.5;
}
void shapedPeakDetection (Settings& s, duvodad::DynamicEQEngine&)
{
    s.peak = true;
    s.tilt = -1.5;
    s.bellHz = 2000.0;
    s.bellDb = 6.0;
    s.hpfHz = 80.0;
    s.lpfHz = 12000.0;
    s.attackMs = 1.0;
    s.releaseMs = 40.0;
}
void deltaAtHalfDepth (Settings& s, duvodad::DynamicEQEngine&)
{
    s.delta = true;
    s.depth = 0.5;
}
void fastTimes (Settings& s, duvodad::DynamicEQEngine&)
{
    s.attackMs = 0.5;
    s.releaseMs = 20.0;
    s.link = 0.0;
}

// The digests were made with the engine before any of its speed work.
const DigestCase kCases[] = {
    { "MusicStereoLinked48k", 48000.0, 2, Source::musicLike, 37, 0x3f973777d05e6ba5ull, nullptr },
    { "MusicStereoUnlinked48k", 48000.0, 2, Source::musicLike, 7, 0x443b93042dbffbfcull, unlinked },
    { "MusicMono48k", 48000.0, 1, Source::musicLike, 100, 0xb4bea87b35f55edeull, nullptr },
    { "MusicStereoLinked44k", 44100.0, 2, Source::musicLike, 513, 0x27c288f37a3fc68bull, nullptr },
    { "MusicStereoLinked96k", 96000.0, 2, Source::musicLike, 1, 0x761b85ac87ae7516ull, nullptr },
    { "MusicStereoUnlinked96k", 96000.0, 2, Source::musicLike, 37, 0xa1a1254f78bf71b8ull, unlinked },
    { "WorstStereoUnlinked48k", 48000.0, 2, Source::loudWhite, 37, 0x557f3d06d41631c5ull, unlinked },
    { "WorstStereoLinked48k", 48000.0, 2, Source::loudWhite, 513, 0x42f1e540603947b0ull, nullptr },
    { "WorstMono44k", 44100.0, 1, Source::loudWhite, 7, 0xaaf92de69c34135full, nullptr },
    { "WorstStereoUnlinked96k", 96000.0, 2, Source::loudWhite, 100, 0x867f367a91f0f040ull, unlinked },
    { "WorstStereoUnlinked44k", 44100.0, 2, Source::loudWhite, 1, 0x2e28fa974e5995a6ull, unlinked },
    { "MusicMidSide48k", 48000.0, 2, Source::musicLike, 37, 0xbedbba8b307d1d0bull, midSide },
    { "MusicSidechain48k", 48000.0, 2, Source::musicLike, 100, 0x294ddd7853e3010full, nullptr, true },
    { "MusicMonoSidechain96k", 96000.0, 1, Source::musicLike, 513, 0x32402ebb058846ebull, unlinked, true },
    { "MusicAutoGain48k", 48000.0, 2, Source::musicLike, 7, 0x72bf2e53ced13874ull, autoGain, false, 0x7c7135f6269a5ddfull },
    { "WorstAutoGainUnlinked48k", 48000.0, 2, Source::loudWhite, 513, 0x409e476b91ed0364ull, autoGainUnlinked, false, 0xd930d63dd15535f1ull },
    { "WorstAutoGainMono96k", 96000.0, 1, Source::loudWhite, 37, 0x812686231ef55059ull, autoGain, false, 0x825133ff0ad79a1bull },
    { "BurstsStereoLinked48k", 48000.0, 2, Source::bursts, 1, 0x5b20d0615e92963eull, nullptr },
    { "BurstsPartlyLinked48k", 48000.0, 2, Source::bursts, 37, 0x8fdbd4dfacd135d1ull, partlyLinked },
    { "BurstsFastUnlinked44k", 44100.0, 2, Source::bursts, 100, 0xaec0142faf8e979aull, fastTimes },
    { "BurstsMono96k", 96000.0, 1, Source::bursts, 7, 0x7d56ee770b7c4776ull, nullptr },
    { "MusicShapedPeak48k", 48000.0, 2, Source::musicLike, 100, 0x7041a5f3f5a343a7ull, shapedPeakDetection },
    { "MusicDeltaHalfDepth48k", 48000.0, 2, Source::musicLike, 7, 0xef5946d9fc929dffull, deltaAtHalfDepth },
};

class EngineDigest : public ::testing::TestWithParam<DigestCase>
{
};

std::string hex (uint64_t v)
{
    char text[32];
    std::snprintf (text, sizeof text, "0x%016" PRIx64 "ull", v);
    return text;
}
} // namespace

TEST_P (EngineDigest, OutputBitsAreUnchangedAtEveryBlockSize)
{
    const DigestCase& c = GetParam();
    const uint64_t atBlockSize = c.expectedAtBlockSize != 0 ? c.expectedAtBlockSize : c.expected;
    EXPECT_EQ (hex (render (c, 512)), hex (c.expected)) << "block size 512";
    EXPECT_EQ (hex (render (c, c.blockSize)), hex (atBlockSize)) << "block size " << c.blockSize;
    EXPECT_NE (c.expected, sourceDigest (c)) << "the render must change the audio";
}

INSTANTIATE_TEST_SUITE_P (Renders, EngineDigest, ::testing::ValuesIn (kCases),
                          [] (const ::testing::TestParamInfo<DigestCase>& testCase) { return std::string (testCase.param.name); });
