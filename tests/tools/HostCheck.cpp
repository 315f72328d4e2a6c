// Loads the built plug-in bundles the way a host application does (JUCE's own
// VST3 and LV2 hosting), negotiates its buses, automates it through the
// host-facing parameters, plays the shared scenarios and compares the output
// with the reference the product produced in-process. While the plug-in
// processes, every heap allocation it makes is counted (AllocationCounter.h):
// there must be none.
//
// Usage: brimel_host_check <VST3 bundle> <LV2 bundle> <reference folder>

#include "AllocationCounter.h"
#include "Lv2Checks.h"
#include "Vst3FactoryInfo.h"
#include "BundleLoad.h"
#include "host/HostScenarios.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <dlfcn.h>
#include <iostream>

namespace
{
    constexpr const char* kPluginName = "Brimel Rurev Test";
    constexpr const char* kLv2Uri = BRIMEL_LV2_URI;
    // Largest difference accepted between the loaded plug-in and the in-process run (-120 dBFS).
    constexpr float kTolerance = 1.0e-6f;

    // The one place where results are kept. A failed check is counted and printed but does not
    // stop the run, so callers return by themselves when they cannot go on.
    struct Tally
    {
        int passed = 0, failed = 0;

        void check (bool ok, const juce::String& what)
        {
            (ok ? passed : failed)++;
            std::cout << (ok ? "  ok    " : "  FAIL  ") << what << std::endl;
        }
    };

    // Makes a text such as "Stereo -> Stereo, side-chain off". The side-chain is the second input
    // bus and is left out when the layout has just one. checkLayout also uses this text to tell
    // which layouts it has reported.
    juce::String describe (const juce::AudioProcessor::BusesLayout& layout)
    {
        juce::String text = layout.getMainInputChannelSet().getDescription() + " -> "
                            + layout.getMainOutputChannelSet().getDescription();
        if (layout.inputBuses.size() > 1)
            text << ", side-chain " << (layout.inputBuses[1].isDisabled() ? juce::String ("off")
                                                                          : layout.inputBuses[1].getDescription());
        return text;
    }

    // Needs the exact name, including case, and returns the first match, or null when there is
    // none.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* param : plugin.getParameters())
            if (param->getName (100) == name)
                return param;
        return nullptr;
    }

    // Sets a parameter as a host does: a switch or choice the host knows as
    // one by its position, anything else by typing its number into the
    // parameter's text conversion (the plug-in's own for VST3, the declared
    // range for LV2, where a choice is a number from 0 up).
    bool setHosted (juce::AudioPluginInstance& plugin, const hostcheck::ParameterSetting& setting)
    {
        auto* param = findParameter (plugin, setting.name);
        if (param == nullptr)
            return false;
        const int steps = param->getNumSteps();
        // JUCE gives a continuous parameter a very large number of steps, so the upper bound tells
        // it from a real choice. The lower bound keeps steps - 1 from being 0 in the division
        // below.
        const bool hostKnowsPositions = setting.isIndex && steps >= 2 && steps < 1000;
        // Positions run from 0 to steps - 1. With 4 steps, position 4 does not exist; refusing it
        // makes play() report the parameter as unreachable instead of setting something else.
        if (hostKnowsPositions && setting.value > (float) (steps - 1))
            return false;
        // Hosted values lie between 0 and 1: position 2 of 4 steps becomes 2 / 3, about 0.667.
        param->setValue (hostKnowsPositions ? setting.value / (float) (steps - 1)
                                            : param->getValueForText (juce::String (setting.value)));
        return true;
    }

    // Walks the length of a, so b must be at least as long; play() compares the sizes first. A
    // sample of a that is NaN or infinite makes the result INFINITY, and std::max keeps it there
    // for the rest of the loop.
    float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        float worst = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::isfinite (a[i]) ? std::max (worst, std::abs (a[i] - b[i])) : INFINITY;
        return worst;
    }

    juce::String differenceText (float difference)
    {
        if (difference == 0.0f)
            return "bit-exact";
        // The second figure is the same difference in decibels: 0.000001 reads as -120.0 dBFS. The
        // floor of -300 applies to still smaller values.
        return "largest difference " + juce::String (difference, 9) + " ("
               + juce::String (juce::Decibels::gainToDecibels (difference, -300.0f), 1) + " dBFS)";
    }

    // Where two runs part: channel, sample and block, so a failure points at its cause.
    juce::String firstDifferenceText (const std::vector<float>& a, const std::vector<float>& b,
                                      const hostcheck::Scenario& scenario)
    {
        // The samples lie channel after channel. With 2 channels of 48000 samples, index 48100 is
        // channel 1, sample 100.
        const size_t perChannel = a.size() / (size_t) scenario.mainChannels;
        // The test is written as "not within tolerance" because every comparison with NaN is
        // false: a NaN sample is found here, while a plain "greater than" would pass over it.
        for (size_t i = 0; i < a.size(); ++i)
            if (! (std::abs (a[i] - b[i]) <= kTolerance))
            {
                const auto sample = (long long) (i % perChannel);
                long long blockStart = 0;
                int block = 0;
                // Adds up the block sizes until the sample falls inside one. If the sizes began
                // with 64 and 128, sample 100 would lie in block 1, which spans 64 to 191.
                for (int size : hostcheck::blockSizes())
                {
                    if (sample < blockStart + size)
                        break;
                    blockStart += size;
                    ++block;
                }
                return "channel " + juce::String ((int) (i / perChannel)) + " sample " + juce::String (sample)
                       + " (block " + juce::String (block) + ")";
            }
        return {};
    }

    // Runs the checks for one format after another and gathers their results in one tally. Each
    // check that needs a plug-in loads an instance of its own, so buses, parameters and state set
    // by one check do not reach the next.
    class HostCheck
    {
    public:
        HostCheck (juce::File referenceFolderIn) : referenceFolder (std::move (referenceFolderIn)) {}

        void checkFormat (juce::AudioPluginFormat& format, const juce::String& identifier, const juce::File& bundle,
                          hostcheck::Format which)
        {
            std::cout << format.getName() << ": " << identifier << std::endl;
            // The formats offer different layouts, so what was reported for the previous one must
            // not silence the messages for this one.
            layoutsReported.clear();
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, identifier);
            // Several plug-ins in the bundle fail this check, but the run goes on with the first;
            // with none there is no description to load from and the method ends.
            tally.check (types.size() == 1, "the bundle holds one plug-in");
            if (types.isEmpty())
                return;
            const auto description = *types.getFirst();
            tally.check (description.name == kPluginName, "it is named " + description.name);

            checkDefaultLayout (format, description);
            // scenario.formats is a set of bits: a scenario is required when the bit of this
            // format is set in it. The others are still tried.
            for (const auto& scenario : hostcheck::scenarios())
                checkLayout (format, description, scenario, (scenario.formats & which) != 0);
            if (which == hostcheck::vst3)
                checkRefusedLayouts (format, description);
            checkBuiltLibrary (format, description, bundle);
            // The two flags split the stress between the formats: VST3 changes its buses between
            // preparations, LV2 gets blocks longer than prepared.
            stress (format, description, which == hostcheck::vst3, which == hostcheck::lv2);
        }

        void check (bool ok, const juce::String& what) { tally.check (ok, what); }

        // Turns the tally into the exit code of the program: 0 when nothing failed, otherwise 1.
        int finish()
        {
            std::cout << tally.passed << " passed, " << tally.failed << " failed" << std::endl;
            return tally.failed == 0 ? 0 : 1;
        }

    private:
        // Returns null when the plug-in cannot be created and records that failure itself, so
        // callers can just return without another check.
        std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format,
                                                         const juce::PluginDescription& description)
        {
            juce::String error;
            auto plugin = format.createInstanceFromDescription (description, hostcheck::kSampleRate,
                                                                hostcheck::kMaxBlockSize, error);
            if (plugin == nullptr)
                tally.check (false, "loading failed: " + error);
            return plugin;
        }

        // Plays the stereo scenario with the buses the host gives the plug-in
        // without asking for any (a host may leave optional ports unconnected).
        void checkDefaultLayout (juce::AudioPluginFormat& format, const juce::PluginDescription& description)
        {
            auto plugin = load (format, description);
            if (plugin == nullptr)
                return;
            std::cout << "  info  default buses: " << describe (plugin->getBusesLayout()) << std::endl;
            tally.check (plugin->getMainBusNumInputChannels() == 2 && plugin->getMainBusNumOutputChannels() == 2,
                         "the default main buses are stereo");
            for (const auto& scenario : hostcheck::scenarios())
                if (juce::String (scenario.name) == "stereo")
                    play (*plugin, scenario, "with the default buses");
        }

        // Every scenario the format must play; a layout the format cannot
        // offer (LV2's ports are fixed) is only reported, one it offers is played.
        void checkLayout (juce::AudioPluginFormat& format, const juce::PluginDescription& description,
                          const hostcheck::Scenario& scenario, bool required)
        {
            auto plugin = load (format, description);
            if (plugin == nullptr)
                return;
            const auto layout = hostcheck::layoutOf (scenario);
            const bool accepted = plugin->setBusesLayout (layout);
            // A refusal fails only where the scenario is required. An accepted layout always
            // counts as passed and is played below. An optional layout that is refused gives one
            // info line, even when several scenarios share it.
            if (required || accepted)
                tally.check (accepted, "accepts " + describe (layout));
            else if (! layoutsReported.contains (describe (layout)))
                std::cout << "  info  " << describe (layout) << " not offered" << std::endl;
            // Comes after the test above; added earlier, the layout would already be in the list
            // and its message would never appear.
            layoutsReported.addIfNotAlreadyThere (describe (layout));
            if (accepted)
                play (*plugin, scenario, {});
        }

        // Plays one scenario and compares the output with its stored reference. hostcheck::play
        // hands each parameter setting to the callback, which applies it the way a host would. The
        // plug-in must already have its buses, since they are not touched here.
        void play (juce::AudioPluginInstance& plugin, const hostcheck::Scenario& scenario, const juce::String& how)
        {
            const auto title = juce::String (scenario.name) + (how.isEmpty() ? juce::String() : " " + how);
            bool allFound = true;
            const auto output = hostcheck::play (plugin, scenario, [&] (const auto& setting)
            {
                // setHosted stands first on purpose: with allFound in front, && would skip all
                // later settings after the first one that failed, and the output would differ for
                // a second reason.
                allFound = setHosted (plugin, setting) && allFound;
            });
            tally.check (allFound, title + ": every parameter is reachable by the host");

            const auto reference = hostcheck::readReference (referenceFolder, scenario);
            // Both comparisons below index the two vectors with one counter, so different lengths
            // have to end the method here.
            if (reference.size() != output.size())
            {
                tally.check (false, title + ": no reference output of the right length");
                return;
            }
            const float difference = largestDifference (output, reference);
            auto result = title + " plays as in-process: " + differenceText (difference);
            if (difference > kTolerance)
                result << ", first at " << firstDifferenceText (output, reference, scenario);
            tally.check (difference <= kTolerance, result);
        }

        // What validators and users do: random automation of every parameter,
        // state saved and restored while playing, other rates, block sizes from
        // 0 to twice the prepared one, and (where the format can) other buses
        // between preparations. Every output sample must stay finite.
        void stress (juce::AudioPluginFormat& format, const juce::PluginDescription& description, bool changeBuses,
                     bool longerBlocks)
        {
            // One instance goes through all the preparations, so whatever it keeps from one rate,
            // block size or layout is there when the next begins.
            auto plugin = load (format, description);
            if (plugin == nullptr)
                return;

            struct Preparation
            {
                double sampleRate;
                int blockSize;
            };
            // Rates and sizes go up and down between neighbours, so buffers sized for an earlier
            // preparation may be too small or too large for the next. Blocks of 1 and 333 samples
            // cover sizes that are tiny or not a power of two.
            const Preparation preparations[] = { { 44100.0, 256 }, { 48000.0, 512 }, { 96000.0, 64 },
                                                 { 48000.0, 1 }, { 44100.0, 1024 }, { 96000.0, 333 } };
            // The fixed seed repeats the same sequence on each run, so a failure can be
            // reproduced. Adding or removing a draw changes all that follow it.
            juce::Random rng (20250);
            long long blocks = 0, nonFinite = 0, countedBlocks = 0;
            // checkBuiltLibrary allocates on purpose while it counts; without this reset its calls
            // would be reported as made during processing.
            allocationcounter::reset();
            bool layoutsAccepted = true, stateRestored = true;

            for (const auto& preparation : preparations)
            {
                if (changeBuses)
                {
                    const auto& scenario = hostcheck::scenarios()[(size_t) rng.nextInt ((int) hostcheck::scenarios().size())];
                    // The layout is set before the && looks at earlier results, so one refusal
                    // does not stop later layouts from being tried.
                    layoutsAccepted = plugin->setBusesLayout (hostcheck::layoutOf (scenario)) && layoutsAccepted;
                }
                plugin->setRateAndBufferSizeDetails (preparation.sampleRate, preparation.blockSize);
                plugin->prepareToPlay (preparation.sampleRate, preparation.blockSize);

                // Read after the buses are set, because a layout can change these numbers. The
                // buffer is shared by input and output and needs the larger of the two.
                const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
                const int mainChannels = plugin->getMainBusNumOutputChannels();
                // Room for the longest block drawn below, so that setSize, told to avoid
                // reallocating, only changes the length in use.
                juce::AudioBuffer<float> buffer (channels, 2 * preparation.blockSize);
                juce::MidiBuffer midi;
                for (int block = 0; block < 120; ++block, ++blocks)
                {
                    automateRandomly (*plugin, rng);
                    // True at blocks 39, 79 and 119: three times for each preparation, between two
                    // blocks and outside the counted part.
                    if (block % 40 == 39)
                        stateRestored = roundTripState (*plugin) && stateRestored;

                    // Prepared for 256, the choices are 0, 1, 256, 512 and a random length from 0
                    // to 256. Without longerBlocks the 512 is cut to 256 below, so no VST3 block
                    // exceeds what was prepared.
                    const int sizes[] = { 0, 1, preparation.blockSize, 2 * preparation.blockSize,
                                          rng.nextInt (preparation.blockSize + 1) };
                    const int n = juce::jmin (sizes[rng.nextInt (5)], (longerBlocks ? 2 : 1) * preparation.blockSize);
                    buffer.setSize (channels, n, false, false, true);
                    // About one block in ten may reach a level of 4, well above full scale; the
                    // others stay below 0.5.
                    const float level = rng.nextFloat() * (rng.nextInt (10) == 0 ? 4.0f : 0.5f);
                    for (int ch = 0; ch < channels; ++ch)
                        for (int i = 0; i < n; ++i)
                            buffer.setSample (ch, i, level * (2.0f * rng.nextFloat() - 1.0f));
                    // A block longer than prepared breaks the host's side of the
                    // contract; the plug-in may allocate for it.
                    if (n <= preparation.blockSize)
                    {
                        ++countedBlocks;
                        // Lives just for this branch, so that parameter changes, state restores
                        // and the filling of the buffer are not counted against processing.
                        const allocationcounter::Scope counting;
                        plugin->processBlock (buffer, midi);
                    }
                    else
                    {
                        plugin->processBlock (buffer, midi);
                    }
                    // Looks at the main outputs alone: the buffer can hold further channels that
                    // carry side-chain input.
                    for (int ch = 0; ch < mainChannels; ++ch)
                        for (int i = 0; i < n; ++i)
                            nonFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
                }
                plugin->releaseResources();
            }

            // Where the buses are not changed the flag is still at its initial true, and a check
            // would report something that was not tried.
            if (changeBuses)
                tally.check (layoutsAccepted, "every layout is accepted between preparations");
            tally.check (stateRestored, "the state is saved and restored while playing");
            tally.check (nonFinite == 0, juce::String (blocks) + " blocks of random automation, block sizes, rates and "
                                         "state restores: " + juce::String (nonFinite) + " non-finite samples");
            // Uses the counts gathered since the reset above, over all preparations together.
            // Nothing in between may reset the counter.
            checkNoAllocations ("while processing the " + juce::String (countedBlocks) + " of them no longer than prepared");
        }

        // The host loads the library of the bundle under test (not an installed
        // copy), and the allocation counter sees that library's own
        // allocations, not only the host's: saving the state allocates inside it.
        void checkBuiltLibrary (juce::AudioPluginFormat& format, const juce::PluginDescription& description,
                                const juce::File& bundle)
        {
            // Has to stay alive through the whole method: it keeps the library loaded for the
            // lookup below.
            auto plugin = load (format, description);
            if (plugin == nullptr)
                return;
            const auto libraries = bundle.findChildFiles (juce::File::findFiles, true, "*.so");
            bool loaded = false;
            // RTLD_NOLOAD loads nothing: it returns a handle only if this very library is already
            // in the process, which shows where the plug-in came from. The handle adds a
            // reference, which dlclose gives back.
            for (const auto& library : libraries)
                if (auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD))
                {
                    loaded = true;
                    // The maker is checked only where the library yields factory information.
                    if (const auto info = readVst3FactoryInfo (handle))
                        checkMakerInfo (*info);
                    dlclose (handle);
                }
            tally.check (loaded, "the library loaded is the one in " + bundle.getFileName());

            allocationcounter::reset();
            juce::MemoryBlock state;
            {
                // Ends right after the save, so that searching the callers and building the
                // message are not counted.
                const allocationcounter::Scope counting;
                plugin->getStateInformation (state);
            }
            // Guards against a counter that sees nothing: the check for no allocations while
            // processing means something only if allocations inside the plug-in would show. One
            // recorded address in one of the bundle's libraries is enough.
            bool seenInside = false;
            for (const auto* caller : allocationcounter::callers())
                for (const auto& library : libraries)
                    seenInside = seenInside || allocationcounter::isInside (caller, library);
            tally.check (seenInside, "the allocation counter sees the plug-in's own allocations ("
                                     + juce::String (allocationcounter::count()) + " while saving the state)");
        }

        // Hosts show the maker's e-mail address: a real one or none (the LV2
        // metadata is checked by scripts/checks/lv2-validate.sh).
        void checkMakerInfo (const Vst3FactoryInfo& info)
        {
            // No e-mail at all passes. One that is given needs an @ and must hold no space, slash
            // or angle bracket, so a link or a name with the address in brackets fails.
            const bool emailIsAddressOrNone = info.email.isEmpty()
                                              || (info.email.containsChar ('@') && ! info.email.containsAnyOf (" /<>"));
            tally.check (info.vendor == "Brimel" && info.url.startsWith ("https://") && emailIsAddressOrNone,
                         "the VST3 factory names the maker " + info.vendor + ", " + info.url + ", e-mail "
                             + (info.email.isEmpty() ? juce::String ("none") : info.email));
        }

        // The audio thread must not allocate: none counted since the last reset.
        void checkNoAllocations (const juce::String& when)
        {
            const auto count = allocationcounter::count();
            auto text = juce::String (count) + " heap allocations by the plug-in " + when;
            juce::StringArray places;
            // Calls from the same address merge into one place. The counter keeps the first 64
            // addresses, so the number of allocations can be far higher than the places listed.
            for (const auto* caller : allocationcounter::callers())
                places.addIfNotAlreadyThere (allocationcounter::describe (caller));
            if (count > 0)
                text << ", made in: " << places.joinIntoString ("; ");
            tally.check (count == 0, text);
            // Allocations by the host's own code are shown for information and do not fail the
            // check.
            if (allocationcounter::countInHost() > 0)
                std::cout << "  info  the host's own code allocated " << allocationcounter::countInHost()
                          << " times meanwhile" << std::endl;
        }

        // Draws three parameters, possibly the same one twice, and gives each a random value from
        // 0 up to 1. A parameter with "bypass" in its name is left as it is, so a block may see
        // fewer than three changes.
        static void automateRandomly (juce::AudioPluginInstance& plugin, juce::Random& rng)
        {
            const auto& parameters = plugin.getParameters();
            for (int change = 0; change < 3; ++change)
            {
                auto* param = parameters[rng.nextInt (parameters.size())];
                if (! param->getName (100).containsIgnoreCase ("bypass"))
                    param->setValue (rng.nextFloat());
            }
        }

        // Feeds the plug-in the state it has just saved. An empty state returns false and is not
        // restored.
        static bool roundTripState (juce::AudioPluginInstance& plugin)
        {
            juce::MemoryBlock state;
            plugin.getStateInformation (state);
            if (state.isEmpty())
                return false;
            plugin.setStateInformation (state.getData(), (int) state.getSize());
            return true;
        }

        void checkRefusedLayouts (juce::AudioPluginFormat& format, const juce::PluginDescription& description)
        {
            auto plugin = load (format, description);
            if (plugin == nullptr)
                return;
            // Both layouts carry a disabled second input bus. JUCE turns down a layout with the
            // wrong number of buses before it looks at the channels, so leaving that bus out could
            // give a refusal for the wrong reason.
            juce::AudioProcessor::BusesLayout stereoToMono, surround;
            stereoToMono.inputBuses.add (juce::AudioChannelSet::stereo());
            stereoToMono.inputBuses.add (juce::AudioChannelSet::disabled());
            stereoToMono.outputBuses.add (juce::AudioChannelSet::mono());
            surround.inputBuses.add (juce::AudioChannelSet::create5point1());
            surround.inputBuses.add (juce::AudioChannelSet::disabled());
            surround.outputBuses.add (juce::AudioChannelSet::create5point1());
            // Only asks whether the layout is supported; the buses of the plug-in stay as they
            // are, so the second question starts from the same state as the first.
            tally.check (! plugin->checkBusesLayoutSupported (stereoToMono), "refuses " + describe (stereoToMono));
            tally.check (! plugin->checkBusesLayoutSupported (surround), "refuses " + describe (surround));
        }

        juce::File referenceFolder;
        // Texts from describe() for the layouts already tried in the current format; checkFormat
        // empties it at its start.
        juce::StringArray layoutsReported;
        Tally tally;
    };

    // Every LV2 plug-in lilv finds on the host's paths and beside the bundle.
    // They are told apart by URI: JUCE's LV2 hosting names each by its URI
    // until it is loaded.
    juce::StringArray findLv2Plugins (juce::LV2PluginFormat& format, const juce::File& bundle)
    {
        // Searches the folder that holds the bundle, with its subfolders, so other bundles beside
        // it can turn up in the result.
        return format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                             true, false);
    }
} // namespace

// Has two modes: "--load" with one bundle plays noise through it, and three paths run the full
// check. The exit code is 0 when all went well, 1 when something failed and 2 for wrong arguments.
int main (int argc, char* argv[])
{
    // Has to come before the test for three paths, which would reject this form with the usage
    // text.
    if (argc == 3 && juce::String (argv[1]) == "--load")
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return loadBundleAndPlay (juce::File (juce::String::fromUTF8 (argv[2])));
    }
    if (argc != 4)
    {
        std::cerr << "usage: brimel_host_check <VST3 bundle> <LV2 bundle> <reference folder>" << std::endl;
        return 2;
    }
    // Declared before the formats and the checks, so it is destroyed after them and JUCE stays
    // initialised as long as they exist.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const juce::File vst3Bundle (juce::String::fromUTF8 (argv[1]));
    const juce::File lv2Bundle (juce::String::fromUTF8 (argv[2]));
    HostCheck check (juce::File (juce::String::fromUTF8 (argv[3])));

    juce::VST3PluginFormat vst3;
    check.checkFormat (vst3, vst3Bundle.getFullPathName(), vst3Bundle, hostcheck::vst3);

    juce::LV2PluginFormat lv2;
    // The search must come before checkFormat: it makes a bundle outside the standard paths known
    // to this format object, which then finds the plug-in by its URI.
    const auto lv2Plugins = findLv2Plugins (lv2, lv2Bundle);
    if (lv2Plugins.contains (kLv2Uri))
    {
        check.checkFormat (lv2, kLv2Uri, lv2Bundle, hostcheck::lv2);
        // What lilv-based hosts read from the bundle and how they talk to the plug-in.
        const auto report = [&check] (bool ok, const juce::String& what) { check.check (ok, what); };
        std::cout << "LV2 through lilv:" << std::endl;
        lv2checks::checkParameterMetadata (lv2Bundle, kLv2Uri, report);
        lv2checks::checkParameterExchange (lv2Bundle, kLv2Uri, report);
    }
    else
    {
        // Recorded as a failure instead of ending the program, so the VST3 results still reach the
        // final summary.
        check.check (false, "LV2: no plug-in " + juce::String (kLv2Uri) + " beside " + lv2Bundle.getFullPathName()
                    + " (lilv found " + juce::String (lv2Plugins.size()) + " others)");
    }

    return check.finish();
}
