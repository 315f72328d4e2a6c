// The graph's texts keep clear of what is drawn around them: the threshold
// readout of the filter handles, readouts and type-in boxes and of its own
// line, the no-side-chain notice of grid lines and a flat detector curve.
#include "DisplayTestSupport.h"

#include "ParameterTable.h"
#include "display/DisplayGeometry.h"
#include "ui/HouseStyle.h"

#include <gtest/gtest.h>

using namespace displaygeometry;

namespace
{
    // name serves twice: in failure messages and, stripped to letters and digits, as the test's
    // name.
    struct CollisionCase
    {
        const char* name;
        int width;
        double thresholdDb, tiltDbPerOct, hpfHz, lpfHz;
    };

    class TextCollision : public ::testing::TestWithParam<CollisionCase>
    {
    protected:
        void SetUp() override
        {
            processor = displaytest::makePreparedProcessor();
            display = std::make_unique<DetectorEqDisplay> (*processor);
            const auto& c = GetParam();
            // A 16:9 shape in integer arithmetic: 1440 gives 810 and 720 gives 405.
            display->setSize (c.width, c.width * 9 / 16);
            displaytest::setPlain (*processor, paramids::threshold, c.thresholdDb);
            displaytest::setPlain (*processor, paramids::tilt, c.tiltDbPerOct);
            displaytest::setPlain (*processor, paramids::scHpfFreq, c.hpfHz);
            displaytest::setPlain (*processor, paramids::scLpfFreq, c.lpfHz);
        }

        // The display is built on *processor and has to go first. Members are destroyed in reverse
        // order of declaration, so keep these two in this order.
        std::unique_ptr<DUVodADAudioProcessor> processor;
        std::unique_ptr<DetectorEqDisplay> display;
    };

    // The triangle at the top of a filter edge, as its bounding box.
    juce::Rectangle<float> handleBox (float x, float direction, float s)
    {
        // The first width is negative for a handle pointing left, so withWidth makes it positive
        // before withX places the box. With s = 1 and x = 100, direction 1 covers 100 to 110 and
        // direction -1 covers 90 to 100.
        return juce::Rectangle<float> (x, 84.0f * s, direction * 10.0f * s, 14.0f * s).withWidth (10.0f * s)
            .withX (direction > 0.0f ? x : x - 10.0f * s);
    }

    TEST_P (TextCollision, ThresholdReadoutKeepsClearOfHandlesReadoutsAndItsLine)
    {
        const auto& c = GetParam();
        const auto scale = Scale::of ((float) display->getWidth(), (float) display->getHeight());
        const auto text = display->thresholdReadoutTextBounds();
        const float xHigh = xForFrequency (c.hpfHz, scale.width), xLow = xForFrequency (c.lpfHz, scale.width);

        using T = DetectorEqDisplay::Target;
        // The high-pass handle points right and the low-pass handle left, but either flips when
        // less than 10 scaled units remain before the graph's border. The boxes restate that rule,
        // so a change to how handles are drawn has to be made here too.
        const juce::Rectangle<float> obstacles[] = {
            display->freqReadoutBounds (T::highPass), // the readout, and the type-in box that opens there
            display->freqReadoutBounds (T::lowPass),
            handleBox (xHigh, xHigh > scale.width - 10.0f * scale.s ? -1.0f : 1.0f, scale.s),
            handleBox (xLow, xLow < 10.0f * scale.s ? 1.0f : -1.0f, scale.s),
        };
        for (const auto& obstacle : obstacles)
            EXPECT_FALSE (text.intersects (obstacle)) << c.name << ": " << text.toString() << " / " << obstacle.toString();

        // A tilted line changes height with x, so the check walks the text's width in one-pixel
        // steps and turns x back into a frequency. The line must stay more than 1 pixel above or
        // below the text.
        for (float x = text.getX(); x <= text.getRight(); x += 1.0f)
        {
            const float lineY = thresholdLineY (frequencyForX (x, scale.width), c.thresholdDb, c.tiltDbPerOct, scale.u);
            EXPECT_TRUE (lineY < text.getY() - 1.0f || lineY > text.getBottom() + 1.0f) << c.name << " at x " << x;
        }
    }

    TEST_P (TextCollision, NoSidechainNoticeSitsBetweenGridLinesOffAFlatDetectorCurve)
    {
        const auto& c = GetParam();
        const auto scale = Scale::of ((float) display->getWidth(), (float) display->getHeight());
        const auto band = display->sidechainNoticeBounds();
        const float textHeight = uiFont (13.0f * scale.s, true).getHeight();
        const auto text = band.withSizeKeepingCentre (band.getWidth(), textHeight);
        for (int level = -6; level >= -48; level -= 6)
        {
            // A grid line is taken as one pixel thick from a truncated y: one at 200.7 covers 200
            // to 201, and text that merely touches it fails.
            const float y = std::trunc (gridY (level, scale.u));
            EXPECT_FALSE (text.getY() <= y + 1.0f && y <= text.getBottom()) << c.name << " grid line " << level;
        }
        const float flatCurve = kBellCentreUnits * scale.s;
        EXPECT_FALSE (text.getY() <= flatCurve + 1.0f && flatCurve <= text.getBottom() + 1.0f) << c.name;
    }

    INSTANTIATE_TEST_SUITE_P (Table, TextCollision, ::testing::Values (
        CollisionCase { "tilted with the high-pass near 50 Hz", 1440, -20.6, -3.0, 52.0, 20000.0 },
        CollisionCase { "tilted up with the high-pass near 50 Hz", 1440, -20.6, 3.0, 52.0, 20000.0 },
        CollisionCase { "line at 0 dB", 1440, 0.0, 0.0, 60.0, 20000.0 },
        CollisionCase { "line at -1.5 dB", 1440, -1.5, 0.0, 60.0, 20000.0 },
        CollisionCase { "line at -0.7 dB, smallest size", 720, -0.7, 0.0, 45.0, 20000.0 },
        CollisionCase { "low-pass far left", 1440, -3.0, 0.0, 20.0, 60.0 },
        CollisionCase { "default", 1440, -30.0, 0.0, 20.0, 20000.0 }),
        [] (const auto& testCase) {
            // Googletest takes no spaces or punctuation in these names, so "line at -1.5 dB"
            // becomes lineat15dB. Signs and decimal points vanish too, so a new case needs a name
            // that stays distinct after stripping.
            return juce::String (testCase.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
        });
} // namespace
