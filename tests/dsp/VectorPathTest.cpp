// The AVX2 code and the two-wide code give the same output to the bit, for
// every kind of input, channel layout and rate (where the processor has AVX2).
#include "EngineTestSupport.h"
#include "dsp/Avx2Kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace enginetest;

namespace
{
struct PathCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits, as GoogleTest requires.
    const char* name;
    double fs;
    int channels;
    bool loud;  // loud white noise far over the threshold, else pink noise with a resonance
    double link;
    bool peak;
};

const PathCase kPathCases[] = {
    { "MusicStereoLinked48k", 48000.0, 2, false, 1.0, false },
    { "MusicStereoUnlinked44k", 44100.0, 2, false, 0.0, false },
    { "MusicMono96k", 96000.0, 1, false, 1.0, false },
    { "MusicStereoPeak96k", 96000.0, 2, false, 1.0, true },
    { "WorstStereoUnlinked48k", 48000.0, 2, true, 0.0, false },
    { "WorstStereoLinked96k", 96000.0, 2, true, 1.0, false },
    { "WorstMonoPeak44k", 44100.0, 1, true, 1.0, true },
};

Signal input (const PathCase& c)
{
    // 0.4 seconds at the case's own rate, for example 19200 samples at 48 kHz and 17640 at 44.1
    // kHz.
    Signal s (c.channels, static_cast<int> (0.4 * c.fs));
    for (int ch = 0; ch < c.channels; ++ch)
    {
        // A seed per channel gives the two channels different noise, so mixed-up channels would
        // show.
        const auto seed = 0x2468u + static_cast<uint32_t> (ch);
        if (c.loud)
        {
            s.addNoise (ch, 0.9, seed);
        }
        else
        {
            s.addNoise (ch, 0.02, seed);
            s.addSine (ch, 2520.0, 0.1, c.fs);
            // The second channel gets this tone at 0.16 instead of 0.08, so linked and unlinked
            // detection have unequal channels to work on.
            s.addSine (ch, 315.0, 0.08 * (ch + 1), c.fs);
        }
    }
    return s;
}

Signal render (const PathCase& c, bool allowAvx2, duvodad::DynamicEQEngine::VectorPath& pathTaken)
{
    auto e = std::make_unique<duvodad::DynamicEQEngine>();
    // Has to be set before prepare, because the path in use is read right after it.
    e->allowAvx2 = allowAvx2;
    e->prepare (c.fs);
    pathTaken = e->vectorPath;

    Settings s;
    s.thresholdDb = c.loud ? -48.0 : -30.0;
    s.link = c.link;
    s.peak = c.peak;
    Signal audio = input (c);
    processInBlocks (*e, s, audio, 512);
    return audio;
}

class VectorPaths : public ::testing::TestWithParam<PathCase>
{
};
} // namespace

TEST_P (VectorPaths, Avx2AndTwoWideGiveTheSameBits)
{
    if (! duvodad::processorHasAvx2())
        GTEST_SKIP() << "this processor has no AVX2";

    using Path = duvodad::DynamicEQEngine::VectorPath;
    // Both start at the opposite of the expected path. If render failed to report, the assertions
    // below would fail instead of comparing one path with itself.
    Path wide = Path::twoWide, narrow = Path::avx2;
    const Signal a = render (GetParam(), true, wide);
    const Signal b = render (GetParam(), false, narrow);
    ASSERT_EQ (wide, Path::avx2);
    ASSERT_EQ (narrow, Path::twoWide);

    // The bytes are compared because == would accept 0.0 against -0.0 and would reject two
    // identical NaNs.
    for (int ch = 0; ch < a.numChannels(); ++ch)
        for (int i = 0; i < a.numSamples(); ++i)
            ASSERT_EQ (std::memcmp (&a.channel (ch)[i], &b.channel (ch)[i], sizeof (float)), 0)
                << "channel " << ch << " sample " << i << ": " << a.channel (ch)[i] << " vs " << b.channel (ch)[i];
}

INSTANTIATE_TEST_SUITE_P (Renders, VectorPaths, ::testing::ValuesIn (kPathCases),
                          [] (const ::testing::TestParamInfo<PathCase>& testCase) { return std::string (testCase.param.name); });
