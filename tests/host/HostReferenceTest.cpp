/*
 * Renders each scenario with a fresh processor, checks that the result is finite and audible, then
 * writes it to the folder and reads it back for an exact comparison. Setting a parameter also
 * checks that its id, name and discrete flag in the scenario table match the product.
 */
#include "host/HostScenarios.h"

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Plays every real-host scenario through the product in-process. When the
// real-host check asks for it (BRIMEL_HOST_REFERENCE_DIR), the output is kept
// there as the reference the loaded plug-ins must reproduce.
namespace
{
    void setInProcess (DUVodADAudioProcessor& p, const hostcheck::ParameterSetting& setting)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (setting.id));
        ASSERT_NE (param, nullptr) << setting.id;
        EXPECT_EQ (param->getName (100), juce::String (setting.name)) << "the host sees another name for " << setting.id;
        EXPECT_EQ (param->isDiscrete(), setting.isIndex) << setting.id;
        // The table holds a value in the parameter's own units, or an index, while this call takes
        // the normalised 0 to 1 range.
        param->setValueNotifyingHost (param->convertTo0to1 (setting.value));
    }

    juce::File referenceFolder()
    {
        if (const char* folder = std::getenv ("BRIMEL_HOST_REFERENCE_DIR"))
            return juce::File (juce::String::fromUTF8 (folder));
        return juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getNonexistentChildFile ("brimel-host-reference", "", false);
    }
} // namespace

TEST (HostReference, EveryScenarioPlaysInProcessAndIsKeptAsReference)
{
    const auto folder = referenceFolder();
    const bool keep = std::getenv ("BRIMEL_HOST_REFERENCE_DIR") != nullptr;
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& scenario : hostcheck::scenarios())
    {
        SCOPED_TRACE (scenario.name);
        auto p = std::make_unique<DUVodADAudioProcessor>();
        ASSERT_TRUE (p->setBusesLayout (hostcheck::layoutOf (scenario)));
        const auto output = hostcheck::play (*p, scenario, [&] (const auto& setting) { setInProcess (*p, setting); });

        float peak = 0.0f;
        for (float x : output)
        {
            // Checked before std::max, which would keep the old peak when x is NaN and so hide it.
            ASSERT_TRUE (std::isfinite (x));
            peak = std::max (peak, std::abs (x));
        }
        EXPECT_GT (peak, 0.05f);

        ASSERT_TRUE (hostcheck::writeReference (folder, scenario, output));
        EXPECT_EQ (hostcheck::readReference (folder, scenario), output);
    }

    // A folder named by the environment is left in place; only the temporary one is removed.
    if (! keep)
        folder.deleteRecursively();
}
