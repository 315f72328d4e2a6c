#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace brimelrender
{
namespace
{
    bool encode (const juce::Image& image, std::FILE* stream)
    {
        jassert (image.getFormat() == juce::Image::RGB && image.getPixelData()->pixelStride == 3);
        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;
        if (info == nullptr)
        {
            png_destroy_write_struct (&png, nullptr);
            return false;
        }
        // A software RGB image holds its rows as packed B, G, R bytes: they go to libpng as they are.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        std::vector<png_bytep> rowPointers;
        for (int y = 0; y < image.getHeight(); ++y)
            rowPointers.push_back (const_cast<png_bytep> (pixels.getLinePointer (y)));

        // libpng reports errors by jumping back here.
        if (setjmp (png_jmpbuf (png)))
        {
            png_destroy_write_struct (&png, &info);
            return false;
        }
        png_init_io (png, stream);
        png_set_compression_level (png, 1);
        png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_IHDR (png, info, (png_uint_32) image.getWidth(), (png_uint_32) image.getHeight(), 8, PNG_COLOR_TYPE_RGB,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_set_rows (png, info, rowPointers.data());
        png_write_png (png, info, PNG_TRANSFORM_BGR, nullptr);
        png_destroy_write_struct (&png, &info);
        return true;
    }
} // namespace

juce::String writePngFile (const juce::Image& image, const juce::File& file)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    auto* stream = std::fopen (temporary.getFile().getFullPathName().toRawUTF8(), "wb");
    if (stream == nullptr)
        return "cannot write the report '" + file.getFullPathName() + "'";
    const bool encoded = encode (image, stream);
    const bool closed = std::fclose (stream) == 0;
    if (! encoded || ! closed)
        return "cannot write the report '" + file.getFullPathName() + "'";
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the report into place at '" + file.getFullPathName() + "'";
    return {};
}
} // namespace brimelrender
