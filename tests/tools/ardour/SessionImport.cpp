/*
 * Puts audio files on the playlists of an Ardour session by editing its XML and copying the audio
 * into its interchange folder. A file is split into mono WAV files, which become sources, and a
 * region at time zero refers to them by id. Ids come from a counter kept in the same XML tree, so
 * the counter and the elements using it are saved together. The session file is written in the
 * last step alone: an earlier error leaves it as it was, though audio may already have been
 * copied.
 */
#include "SessionImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

namespace ardourcheck
{
namespace
{
    // Ardour 7 writes audio times as "a" followed by superclock ticks.
    constexpr juce::int64 kSuperclocksPerSecond = 282240000;

    // Zero channels mark a file that is missing or cannot be read; importIntoSession tests for
    // that.
    struct AudioFileInfo
    {
        int channels = 0;
        juce::int64 frames = 0;
        double sampleRate = 0.0;
    };

    AudioFileInfo inspect (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        if (! file.existsAsFile())
            return {};
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        return { (int) reader->numChannels, reader->lengthInSamples, reader->sampleRate };
    }

    // `channel` counts from 0 and must be below the input's channel count, as it is used unchecked
    // to pick a pointer.
    bool writeChannel (const juce::File& input, int channel, const juce::File& output)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (input.createInputStream().release(), true));
        if (reader == nullptr)
            return false;
        juce::AudioBuffer<float> all ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&all, 0, all.getNumSamples(), 0, true, true);
        // Refers to the samples of `all` without copying them, so `all` has to live until the
        // writer is done.
        juce::AudioBuffer<float> one (all.getArrayOfWritePointers() + channel, 1, all.getNumSamples());

        // Without this, a file left by an earlier import would be kept and the new data written
        // after it.
        output.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            output.createOutputStream().release(), reader->sampleRate, 1, 32, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (one, 0, one.getNumSamples());
    }

    juce::String audioTime (juce::int64 frames, double sampleRate)
    {
        // Multiplying before dividing keeps the integer result exact for common rates: one frame
        // is 5880 ticks at 48000 Hz and 6400 at 44100 Hz, so 48000 frames at 48000 Hz give
        // "a282240000". The product fits 64 bits up to about 32 thousand million frames. The rate
        // must be at least 1, as its whole part is the divisor.
        return "a" + juce::String (frames * kSuperclocksPerSecond / (juce::int64) sampleRate);
    }

    // Ardour numbers every object from the session's id-counter.
    struct IdSource
    {
        juce::XmlElement& session;

        juce::String next()
        {
            // The counter holds the next free id: at 1200 this returns "1200" and leaves 1201 in
            // the tree, to be saved with the session.
            const auto id = session.getIntAttribute ("id-counter");
            session.setAttribute ("id-counter", id + 1);
            return juce::String (id);
        }
    };

    // interchange/NAME/audiofiles, NAME being the session folder's name as Ardour made it.
    juce::File audioFolderOf (const juce::File& sessionFile)
    {
        // Takes the first folder below interchange that has an audiofiles folder, so the name need
        // not be known. Without one the result is an empty File, which the caller's isDirectory
        // test catches.
        for (const auto& entry : juce::RangedDirectoryIterator (sessionFile.getSiblingFile ("interchange"), false, "*",
                                                                juce::File::findDirectories))
            if (entry.getFile().getChildFile ("audiofiles").isDirectory())
                return entry.getFile().getChildFile ("audiofiles");
        return {};
    }

    // Reuses an existing element, so that a session does not get a second "Sources" or
    // "Locations". The parent owns the child in both cases.
    juce::XmlElement* childNamed (juce::XmlElement& parent, const juce::String& tag)
    {
        if (auto* child = parent.getChildByName (tag))
            return child;
        return parent.createNewChildElement (tag);
    }

    // The name must match exactly, including case; null means that the session has no such
    // playlist. The element stays owned by the session, so regions added to it are saved with it.
    juce::XmlElement* playlistNamed (juce::XmlElement& session, const juce::String& name)
    {
        if (auto* playlists = session.getChildByName ("Playlists"))
            for (auto* playlist : playlists->getChildWithTagNameIterator ("Playlist"))
                if (playlist->getStringAttribute ("name") == name)
                    return playlist;
        return nullptr;
    }

    // Registers a file that writeChannel has already put into the audio folder; just its name is
    // stored, without a path. The returned id is what regions use to refer to it.
    juce::String addSource (juce::XmlElement& sources, IdSource& ids, const juce::String& fileName)
    {
        auto* source = sources.createNewChildElement ("Source");
        const auto id = ids.next();
        source->setAttribute ("name", fileName);
        source->setAttribute ("type", "audio");
        source->setAttribute ("flags", "");
        source->setAttribute ("id", id);
        source->setAttribute ("captured-for", "");
        source->setAttribute ("take-id", "");
        source->setAttribute ("natural-position", "a0");
        source->setAttribute ("origin", "");
        source->setAttribute ("gain", "1");
        // The first channel, as the files written by writeChannel have no other.
        source->setAttribute ("channel", 0);
        return id;
    }

    void addRegion (juce::XmlElement& playlist, IdSource& ids, const juce::String& name,
                    const juce::StringArray& sourceIds, const juce::String& length)
    {
        auto* region = playlist.createNewChildElement ("Region");
        region->setAttribute ("name", name);
        // With the fades off here and the amplitude scale at 1 below, the region leaves the
        // samples unchanged, which matters because control exports must equal the imported input
        // exactly.
        for (const auto* flag : { "muted", "locked", "video-locked", "automatic", "whole-file", "import", "external",
                                  "sync-marked", "left-of-split", "right-of-split", "hidden", "position-locked",
                                  "valid-transients", "envelope-active", "default-fade-in", "default-fade-out",
                                  "fade-in-active", "fade-out-active" })
            region->setAttribute (flag, "0");
        region->setAttribute ("opaque", "1");
        region->setAttribute ("start", "a0");
        region->setAttribute ("length", length + "@a0"); // a duration, and where it is measured from
        region->setAttribute ("position", "a0");
        region->setAttribute ("sync-position", "a0");
        region->setAttribute ("ancestral-start", "a0");
        region->setAttribute ("ancestral-length", "a0@a0");
        region->setAttribute ("stretch", "1");
        region->setAttribute ("shift", "1");
        region->setAttribute ("layering-index", "0");
        region->setAttribute ("scale-amplitude", "1");
        region->setAttribute ("tags", "");
        region->setAttribute ("contents", "0");
        region->setAttribute ("first-edit", "nothing");
        region->setAttribute ("id", ids.next());
        region->setAttribute ("type", "audio");
        // A stereo file gives source-0 and source-1, the same two ids again as master-source-0 and
        // master-source-1, and channels="2". The order of sourceIds is therefore the channel
        // order.
        for (int ch = 0; ch < sourceIds.size(); ++ch)
        {
            region->setAttribute ("source-" + juce::String (ch), sourceIds[ch]);
            region->setAttribute ("master-source-" + juce::String (ch), sourceIds[ch]);
        }
        region->setAttribute ("channels", sourceIds.size());
    }

    void setSessionRange (juce::XmlElement& session, IdSource& ids, const juce::String& end)
    {
        auto* locations = childNamed (session, "Locations");
        for (auto* location : locations->getChildWithTagNameIterator ("Location"))
            if (location->getStringAttribute ("flags").contains ("IsSessionRange"))
            {
                // An existing range keeps its id and start; just the end moves, whether that makes
                // it longer or shorter.
                location->setAttribute ("end", end);
                return;
            }
        // A session without a range gets one that begins at zero, where the regions begin too.
        auto* range = locations->createNewChildElement ("Location");
        range->setAttribute ("id", ids.next());
        range->setAttribute ("name", "session");
        range->setAttribute ("start", "a0");
        range->setAttribute ("end", end);
        range->setAttribute ("flags", "IsSessionRange");
        range->setAttribute ("locked", "0");
        range->setAttribute ("timestamp", "0");
        range->setAttribute ("cue", "0");
    }
} // namespace

juce::String importIntoSession (const juce::File& sessionFile, const std::vector<TrackImport>& imports)
{
    // The whole import works on this copy in memory; the file on disk stays unchanged until
    // writeTo.
    auto session = juce::XmlDocument::parse (sessionFile);
    if (session == nullptr || ! session->hasTagName ("Session"))
        return "cannot read the session file " + sessionFile.getFullPathName();

    const auto audioFolder = audioFolderOf (sessionFile);
    if (! audioFolder.isDirectory())
        return "the session has no audio folder";
    IdSource ids { *session };
    auto* sources = childNamed (*session, "Sources");
    std::map<juce::String, juce::StringArray> sourcesByFile;
    juce::int64 longest = 0;
    double sampleRate = 0.0;

    for (const auto& import : imports)
    {
        const auto info = inspect (import.audio);
        auto* playlist = playlistNamed (*session, import.playlist);
        // Tested before a region is made, since a file without channels would give a region
        // without sources.
        if (info.channels == 0)
            return "cannot read " + import.audio.getFullPathName();
        if (playlist == nullptr)
            return "the session has no playlist '" + import.playlist + "'";

        // As Ardour's own import does: one mono file per channel, one source each,
        // shared by every track that plays the same file.
        auto& sourceIds = sourcesByFile[import.audio.getFullPathName()];
        // The map lookup creates an empty list for a file not met before, and that is the sign to
        // copy it. A stereo file used on two playlists is thus copied once, as two mono files with
        // two sources, and gets two regions that share the two ids.
        if (sourceIds.isEmpty())
            for (int ch = 0; ch < info.channels; ++ch)
            {
                // Channels count from 1 in the names: key.wav with two channels becomes key-1.wav
                // and key-2.wav.
                const auto name = import.audio.getFileNameWithoutExtension() + "-" + juce::String (ch + 1) + ".wav";
                if (! writeChannel (import.audio, ch, audioFolder.getChildFile (name)))
                    return "cannot copy " + import.audio.getFullPathName() + " into the session";
                sourceIds.add (addSource (*sources, ids, name));
            }
        addRegion (*playlist, ids, import.audio.getFileNameWithoutExtension(), sourceIds,
                   audioTime (info.frames, info.sampleRate));
        longest = juce::jmax (longest, info.frames);
        sampleRate = info.sampleRate;
    }

    // Without imports the rate is still 0 and audioTime would divide by it; the test also keeps
    // the old range when the files hold no frames.
    if (longest > 0)
        setSessionRange (*session, ids, audioTime (longest, sampleRate));

    if (! session->writeTo (sessionFile))
        return "cannot write " + sessionFile.getFullPathName();
    // An empty text means success, which is what the caller tests for.
    return {};
}
} // namespace ardourcheck
