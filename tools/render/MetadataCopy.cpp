#include "MetadataCopy.h"

#include <cstring>
#include <iterator>
#include <map>
#include <vector>

namespace brimelrender
{
namespace
{
    // A counted family: "countKey" holds how many entries "<prefix><i>..." there are.
    struct CountedFamily
    {
        const char* countKey;
        const char* prefix;
        const char* firstField; // every entry the readers write has this field
    };

    constexpr CountedFamily kFamilies[] {
        { "NumCuePoints",   "Cue",       "Identifier" },
        { "NumCueLabels",   "CueLabel",  "Identifier" },
        { "NumCueNotes",    "CueNote",   "Identifier" },
        { "NumCueRegions",  "CueRegion", "Identifier" },
        { "NumSampleLoops", "Loop",      "Type" },
    };

    // An entry key "<prefix><index><Field>" taken apart; index -1 when the key has another shape.
    struct EntryKey
    {
        int index = -1;
        juce::String field;
    };

    EntryKey parseEntryKey (const juce::String& key, const CountedFamily& family)
    {
        if (! key.startsWith (family.prefix))
            return {};
        const auto rest = key.substring ((int) std::strlen (family.prefix));
        const auto digits = rest.initialSectionContainingOnly ("0123456789");
        if (digits.isEmpty() || digits.length() > 9 || rest.length() == digits.length()
            || ! juce::CharacterFunctions::isUpperCase (rest[digits.length()]))
            return {};
        return { digits.getIntValue(), rest.substring (digits.length()) };
    }

    int entryIndexOf (const juce::String& key, const CountedFamily& family) { return parseEntryKey (key, family).index; }

    // True when the key is an entry of some family at or beyond that family's
    // kept count ("Cue3Offset" is a cue, "CueLabel3Text" a label: the shapes
    // do not overlap, since a digit must follow the prefix).
    bool isDroppedEntry (const juce::String& key, const int (&kept)[std::size (kFamilies)])
    {
        for (size_t f = 0; f < std::size (kFamilies); ++f)
            if (const int index = entryIndexOf (key, kFamilies[f]); index >= 0)
                return index >= kept[f];
        return false;
    }
} // namespace

juce::StringPairArray boundedMetadata (const juce::StringPairArray& readerMetadata)
{
    // One pass finds which entries 0, 1, 2... of each family are there (a
    // damaged file can bring hundreds of thousands of keys, so nothing here
    // may look keys up one by one).
    const auto& keys = readerMetadata.getAllKeys();
    const auto& values = readerMetadata.getAllValues();
    std::vector<bool> present[std::size (kFamilies)];
    for (auto& flags : present)
        flags.assign ((size_t) kMaxCopiedEntries, false);
    for (const auto& key : keys)
        for (size_t f = 0; f < std::size (kFamilies); ++f)
            if (const auto entry = parseEntryKey (key, kFamilies[f]);
                entry.index >= 0 && entry.index < kMaxCopiedEntries && entry.field == kFamilies[f].firstField)
                present[f][(size_t) entry.index] = true;

    int kept[std::size (kFamilies)] {};
    for (size_t f = 0; f < std::size (kFamilies); ++f)
    {
        int consecutive = 0;
        while (consecutive < kMaxCopiedEntries && present[f][(size_t) consecutive])
            ++consecutive;
        const auto declared = readerMetadata[kFamilies[f].countKey].getLargeIntValue(); // counts are unsigned 32-bit
        kept[f] = (int) juce::jlimit ((juce::int64) 0, (juce::int64) consecutive, declared);
    }

    std::map<juce::String, juce::String> copied;
    for (int i = 0; i < keys.size(); ++i)
        if (! isDroppedEntry (keys[i], kept))
            copied[keys[i]] = values[i];
    for (size_t f = 0; f < std::size (kFamilies); ++f)
        if (readerMetadata.containsKey (kFamilies[f].countKey))
            copied[kFamilies[f].countKey] = juce::String (kept[f]);

    juce::StringPairArray result;
    result.addMap (copied);
    return result;
}
} // namespace brimelrender
