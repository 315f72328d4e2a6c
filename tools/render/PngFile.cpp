/*
 * Encodes an RGB image as a PNG in memory and puts it on disk through a temporary file.
 * compressBands() cuts the image into bands of rows that several threads compress separately, each
 * into its own slot. encodePng() joins the bands in row order behind one zlib header and combines
 * their checksums, so a decoder sees a single stream; this works because only the last band closes
 * it. A failed band gives empty bytes, which writePngFile() reports as an error text, while an
 * empty text means success.
 */
#include "PngFile.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace brimelrender
{
namespace
{
    constexpr int kRowsPerBand = 64;          // rows compressed together by one thread
    constexpr int kCompressionLevel = 1;      // the report is mostly flat colour: more effort buys little
    constexpr unsigned char kNoFilter = 0;    // PNG row filter "none": the compressor finds the repeats

    // The calling thread counts as one of these.
    constexpr int kMostThreads = 8;

    struct CompressedBand
    {
        std::vector<unsigned char> bytes;
        // Starts at 1, the Adler-32 value of no data.
        uLong adler = 1;  // checksum of the band's uncompressed bytes
        uLong length = 0; // uncompressed bytes
        // Stays false until every row has been compressed; encodePng() gives up on the whole image
        // if any band lacks it.
        bool ok = false;
    };

    // One compressor per thread, reset for every band it takes: its tables
    // are large, and fresh memory costs more than the compression here.
    class BandCompressor
    {
    public:
        // The negative window size asks for raw deflate data without a zlib header or trailer,
        // which encodePng() adds once for all bands.
        BandCompressor() { ready = deflateInit2 (&stream, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
        ~BandCompressor()
        {
            if (ready)
                deflateEnd (&stream);
        }
        // A copy would share zlib's internal state, and both destructors would end it.
        BandCompressor (const BandCompressor&) = delete;
        BandCompressor& operator= (const BandCompressor&) = delete;

        // One band of rows as raw deflate data that a following band continues:
        // every band but the last ends on a byte boundary without closing the stream.
        CompressedBand compress (const juce::Image::BitmapData& pixels, int firstRow, int endRow, bool last)
        {
            CompressedBand band;
            if (! ready || deflateReset (&stream) != Z_OK)
                return band;
            written = 0;
            // Three bytes per pixel plus the filter byte in front: 100 pixels make 301 bytes.
            const auto rowBytes = (size_t) pixels.width * 3 + 1;
            row.resize (rowBytes);
            row[0] = kNoFilter;
            band.length = (uLong) (rowBytes * (size_t) (endRow - firstRow));

            bool ok = true;
            for (int y = firstRow; y < endRow && ok; ++y)
            {
                // A software RGB image holds each pixel as B, G, R.
                const auto* source = pixels.getLinePointer (y);
                auto* target = row.data() + 1;
                for (int x = 0; x < pixels.width; ++x, source += 3, target += 3)
                {
                    target[0] = source[2];
                    target[1] = source[1];
                    target[2] = source[0];
                }
                // The filter byte is included, since the zlib checksum covers all the uncompressed
                // data.
                band.adler = adler32 (band.adler, row.data(), (uInt) rowBytes);
                const bool finalRow = y == endRow - 1;
                ok = feed (band.bytes, rowBytes, ! finalRow ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH);
            }
            band.ok = ok;
            return band;
        }

    private:
        // Compresses "bytes" of the row into out, which grows as needed; the
        // bytes it has not filled yet are never touched.
        bool feed (std::vector<unsigned char>& out, size_t bytes, int flush)
        {
            stream.next_in = row.data();
            stream.avail_in = (uInt) bytes;
            for (;;)
            {
                // Starts at 64 KB and doubles once fewer than 4096 bytes are free, so deflate()
                // has room on each call.
                if (out.empty())
                    out.resize (65536);
                else if (written + 4096 > out.size())
                    out.resize (out.size() * 2);
                stream.next_out = out.data() + written;
                stream.avail_out = (uInt) (out.size() - written);
                const int status = deflate (&stream, flush);
                written = out.size() - stream.avail_out;
                if (status == Z_STREAM_ERROR)
                    return false;
                // When finishing, only Z_STREAM_END means done. Otherwise the input must be used
                // up and output space left over, because a full buffer may mean that zlib still
                // holds bytes to deliver.
                if (flush == Z_FINISH ? status == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out > 0))
                {
                    // Only the band's last row flushes, so the unused tail is cut off once;
                    // between rows it stays as room for the next.
                    if (flush != Z_NO_FLUSH)
                        out.resize (written);
                    return true;
                }
            }
        }

        z_stream stream {};
        bool ready = false;
        size_t written = 0; // bytes of the band's output filled so far
        std::vector<unsigned char> row;
    };

    std::vector<CompressedBand> compressBands (const juce::Image& image)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        const int height = image.getHeight();
        // Rounds up: 130 rows give 193 / 64 = 3 bands, the last holding rows 128 and 129.
        const int bandCount = juce::jmax (1, (height + kRowsPerBand - 1) / kRowsPerBand);
        std::vector<CompressedBand> bands ((size_t) bandCount);
        std::atomic<int> next { 0 };
        auto work = [&]
        {
            BandCompressor compressor;
            // Each increment hands out a different band, so no two threads write the same slot,
            // and the vector is never resized while they run. Bands may finish in any order, as
            // the slot fixes their place.
            for (int b = next++; b < bandCount; b = next++)
                bands[(size_t) b] = compressor.compress (pixels, b * kRowsPerBand, juce::jmin (height, (b + 1) * kRowsPerBand), b == bandCount - 1);
        };
        // hardware_concurrency() may return 0 when the count is unknown; the lower limit turns
        // that into 1.
        const int threads = juce::jlimit (1, juce::jmin (bandCount, kMostThreads), (int) std::thread::hardware_concurrency());
        std::vector<std::thread> helpers;
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back (work);
        work();
        // The helpers use this function's locals by reference, so they must end before it returns.
        for (auto& helper : helpers)
            helper.join();
        return bands;
    }

    // Writes the low 32 bits, highest byte first: 258 becomes 0, 0, 1, 2.
    void appendBigEndian (std::vector<unsigned char>& out, uLong value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back ((unsigned char) ((value >> shift) & 0xff));
    }

    // The length counts the data alone, but the checksum covers the four type letters as well, so
    // "start" is taken after the length is written.
    void appendChunk (std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
    {
        appendBigEndian (out, (uLong) data.size());
        const auto start = out.size();
        out.insert (out.end(), type, type + 4);
        out.insert (out.end(), data.begin(), data.end());
        appendBigEndian (out, crc32 (0, out.data() + start, (uInt) (out.size() - start)));
    }

    std::vector<unsigned char> headerChunk (const juce::Image& image)
    {
        std::vector<unsigned char> header;
        appendBigEndian (header, (uLong) image.getWidth());
        appendBigEndian (header, (uLong) image.getHeight());
        header.insert (header.end(), { 8, 2, 0, 0, 0 }); // 8 bits, RGB, deflate, standard filters, not interlaced
        return header;
    }
} // namespace

// Needs packed three-byte pixels, since compress() steps through each row three bytes at a time.
std::vector<unsigned char> encodePng (const juce::Image& image)
{
    jassert (image.getFormat() == juce::Image::RGB && image.getPixelData()->pixelStride == 3);
    const auto bands = compressBands (image);

    std::vector<unsigned char> data { 0x78, 0x01 }; // zlib header: deflate, 32 KB window
    uLong adler = 1;
    for (const auto& band : bands)
    {
        if (! band.ok)
            return {};
        data.insert (data.end(), band.bytes.begin(), band.bytes.end());
        // Gives the checksum of all rows without reading them again. It depends on the order and
        // on the uncompressed length of the band being added.
        adler = adler32_combine (adler, band.adler, (z_off_t) band.length);
    }
    appendBigEndian (data, adler);

    std::vector<unsigned char> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    appendChunk (png, "IHDR", headerChunk (image));
    appendChunk (png, "IDAT", data);
    appendChunk (png, "IEND", {});
    return png;
}

bool writeBytes (const std::vector<unsigned char>& bytes, const juce::File& file)
{
    juce::FileOutputStream stream (file);
    // JUCE opens an existing file positioned at its end, so rewinding and truncating are needed to
    // replace its contents.
    if (! stream.openedOk() || ! stream.setPosition (0) || ! stream.truncate().wasOk())
        return false;
    const bool written = stream.write (bytes.data(), bytes.size());
    // Flushed before the status is read, so that an error in writing buffered bytes is noticed.
    stream.flush();
    return written && stream.getStatus().wasOk();
}

juce::String writePngFile (const juce::Image& image, const juce::File& file)
{
    const auto bytes = encodePng (image);
    if (bytes.empty())
        return "cannot encode the report '" + file.getFullPathName() + "'";
    // The target is replaced only after all bytes are written, so a failed write leaves an earlier
    // report as it was.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    if (! writeBytes (bytes, temporary.getFile()))
        return "cannot write the report '" + file.getFullPathName() + "'";
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the report into place at '" + file.getFullPathName() + "'";
    return {};
}
} // namespace brimelrender
