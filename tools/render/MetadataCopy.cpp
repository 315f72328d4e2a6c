#include "MetadataCopy.h"

#include <cstring>
#include <iterator>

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

    // Entries 0, 1, 2... that are present, up to the bound.
    int entriesPresent (const juce::StringPairArray& values, const CountedFamily& family)
    {
        int count = 0;
        while (count < kMaxCopiedEntries
               && values.containsKey (family.prefix + juce::String (count) + family.firstField))
            ++count;
        return count;
    }

    // The index in "<prefix><index><field>" when the key has that shape, else -1.
    int entryIndexOf (const juce::String& key, const CountedFamily& family)
    {
        if (! key.startsWith (family.prefix))
            return -1;
        const auto rest = key.substring ((int) std::strlen (family.prefix));
        const auto digits = rest.initialSectionContainingOnly ("0123456789");
        if (digits.isEmpty() || digits.length() > 9 || rest.length() == digits.length()
            || ! juce::CharacterFunctions::isUpperCase (rest[digits.length()]))
            return -1;
        return digits.getIntValue();
    }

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
    int kept[std::size (kFamilies)] {};
    for (size_t f = 0; f < std::size (kFamilies); ++f)
    {
        const auto& family = kFamilies[f];
        const auto declared = readerMetadata[family.countKey].getLargeIntValue(); // counts are unsigned 32-bit
        kept[f] = (int) juce::jlimit ((juce::int64) 0, (juce::int64) entriesPresent (readerMetadata, family), declared);
    }

    juce::StringPairArray result;
    const auto& keys = readerMetadata.getAllKeys();
    const auto& values = readerMetadata.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        if (! isDroppedEntry (keys[i], kept))
            result.set (keys[i], values[i]);

    for (size_t f = 0; f < std::size (kFamilies); ++f)
        if (readerMetadata.containsKey (kFamilies[f].countKey))
            result.set (kFamilies[f].countKey, juce::String (kept[f]));
    return result;
}
} // namespace brimelrender
