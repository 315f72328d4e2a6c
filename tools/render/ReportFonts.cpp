/*
 * Supplies the font for the report's text, bold sans-serif where one is installed, with outlines
 * read from the font file through FreeType. On the first call reportFont has makeBoldTypeface scan
 * the font folders, choose a family, a style and a face in that order, and wrap the open face in a
 * QuickTypeface. That converts glyphs as they are asked for. If no face can be opened, the
 * framework's own bold font is used.
 */
#include "ReportFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <tuple>
#include <vector>

namespace brimelrender
{
namespace
{
    // Kerning partners are looked for below this character (the end of Latin Extended-B).
    constexpr FT_ULong kLastKerningPartner = 0x024f;

    // Describes one face by the traits it is sorted and chosen by, so that it need not stay open;
    // index is its place within the file.
    struct KnownFace
    {
        juce::File file;
        int index = 0;
        juce::String family, style;
        bool sansSerif = false, monospaced = false;
    };

    // The <dir> folders of a fontconfig file, those under the XDG data folder resolved.
    juce::StringArray foldersNamedIn (const juce::XmlElement& fontsConf)
    {
        juce::StringArray folders;
        for (auto* dir : fontsConf.getChildWithTagNameIterator ("dir"))
        {
            auto folder = dir->getAllSubText().trim();
            if (folder.isEmpty())
                continue;
            // Such a folder is relative to the user's data folder: "fonts" becomes
            // ~/.local/share/fonts when XDG_DATA_HOME is not set.
            if (dir->getStringAttribute ("prefix") == "xdg")
            {
                auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
                if (dataHome.trimStart().isEmpty())
                    dataHome = "~/.local/share";
                folder = juce::File (dataHome).getChildFile (folder).getFullPathName();
            }
            folders.add (folder);
        }
        return folders;
    }

    // Where the framework looks for fonts: $JUCE_FONT_PATH, else the folders
    // fontconfig's main file names.
    juce::StringArray fontFolders()
    {
        juce::StringArray folders;
        folders.addTokens (juce::SystemStats::getEnvironmentVariable ("JUCE_FONT_PATH", {}), ";,", "");
        folders.removeEmptyStrings (true);
        if (folders.isEmpty())
            for (const char* path : { "/etc/fonts/fonts.conf", "/usr/share/fonts/fonts.conf", "/usr/local/etc/fonts/fonts.conf",
                                      "/usr/share/defaults/fonts/fonts.conf" })
                if (auto xml = juce::parseXML (juce::File (path)))
                {
                    // The first file that parses decides, even if it names no folder; the later
                    // ones are then not looked at.
                    folders = foldersNamedIn (*xml);
                    break;
                }
        if (folders.isEmpty())
            folders.add ("/usr/X11R6/lib/X11/fonts");
        // A folder named twice would be scanned twice and its faces listed double. The comparison
        // heeds case, so folders differing only in case both stay.
        folders.removeDuplicates (false);
        return folders;
    }

    // Regular styles before bold and italic ones, as the framework orders them.
    int styleOrder (const juce::String& style)
    {
        if (style == "Regular") return 0;
        if (style == "Roman") return 1;
        if (style == "Book") return 2;
        // Bold is tested before Italic, so "Bold Italic" ranks 3 along with "Bold". Names that
        // match nothing come last.
        if (style.containsIgnoreCase ("Bold")) return 3;
        if (style.containsIgnoreCase ("Italic")) return 4;
        return 5;
    }

    bool isSansSerifFamily (const juce::String& family)
    {
        // Only the name is judged, and a match anywhere in it is enough: "DejaVu Sans Mono"
        // passes, "Helvetica" does not.
        for (const char* name : { "Sans", "Verdana", "Arial", "Ubuntu" })
            if (family.containsIgnoreCase (name))
                return true;
        return false;
    }

    // Every scalable face in the framework's font folders, in the order the
    // framework keeps them.
    std::vector<KnownFace> scanFaces (FT_Library library)
    {
        std::vector<KnownFace> faces;
        for (const auto& folder : fontFolders())
            for (const auto& entry : juce::RangedDirectoryIterator (juce::File::getCurrentWorkingDirectory().getChildFile (folder), true))
            {
                if (! entry.getFile().hasFileExtension ("ttf;pfb;pcf;otf"))
                    continue;
                // How many faces a file holds is known only once its first is open, so the loop
                // starts with a count of 1 and face 0 corrects it. If face 0 fails to open, the
                // loop ends there.
                int count = 1;
                for (int index = 0; index < count; ++index)
                {
                    FT_Face face = nullptr;
                    if (FT_New_Face (library, entry.getFile().getFullPathName().toRawUTF8(), index, &face) != 0)
                        continue;
                    if (index == 0)
                        count = (int) face->num_faces;
                    // Faces made only of bitmaps are left out, since they have no outlines to
                    // convert.
                    if ((face->face_flags & FT_FACE_FLAG_SCALABLE) != 0)
                    {
                        const juce::String family (face->family_name);
                        faces.push_back ({ entry.getFile(), index, family, juce::String (face->style_name), isSansSerifFamily (family),
                                           (face->face_flags & FT_FACE_FLAG_FIXED_WIDTH) != 0 });
                    }
                    FT_Done_Face (face);
                }
            }
        std::sort (faces.begin(), faces.end(), [] (const KnownFace& a, const KnownFace& b)
        {
            // Tuples compare from left to right, so style rank outweighs style name: "Regular" (0)
            // comes before "Bold" (3) within a family. The file comes last and settles ties, which
            // keeps the result independent of the order in which the folders are listed.
            const auto key = [] (const KnownFace& f)
            { return std::make_tuple (f.family, styleOrder (f.style), f.style, f.sansSerif, f.monospaced, f.index, f.file); };
            return key (a) < key (b);
        });
        return faces;
    }

    // The family the framework draws its default sans-serif text in.
    juce::String defaultSansSerifFamily (const std::vector<KnownFace>& faces)
    {
        juce::StringArray names;
        for (const auto& face : faces)
            if (face.sansSerif)
                names.addIfNotAlreadyThere (face.family);
        const juce::StringArray choices { "Verdana", "Bitstream Vera Sans", "Luxi Sans", "Liberation Sans", "DejaVu Sans", "Sans" };
        // The three searches grow looser: the whole name, then its beginning, then any part of it.
        // Within each, an earlier choice wins over an earlier family. With only "Open Sans"
        // installed, the third search finds it through the last choice.
        for (const auto& choice : choices)
            if (names.contains (choice, true))
                return choice;
        for (const auto& choice : choices)
            for (const auto& name : names)
                if (name.startsWithIgnoreCase (choice))
                    return name;
        for (const auto& choice : choices)
            for (const auto& name : names)
                if (name.containsIgnoreCase (choice))
                    return name;
        // Reached, for example, when "Arial" is the only such family. With no sans-serif face at
        // all, StringArray returns an empty string for the missing element.
        return names[0];
    }

    // The style the framework asks for: this one when the family has it, else its first.
    juce::String styleOf (const std::vector<KnownFace>& faces, const juce::String& family, const juce::String& wanted)
    {
        juce::StringArray styles;
        for (const auto& face : faces)
            if (face.family == family)
                styles.addIfNotAlreadyThere (face.style);
        // The faces arrive sorted, so the first style is "Regular" wherever the family has it.
        return styles.contains (wanted) ? wanted : styles[0];
    }

    // The face the framework opens for this family and style: the first with
    // the style, else "Regular", else any style.
    const KnownFace* findFace (const std::vector<KnownFace>& faces, const juce::String& family, const juce::String& style)
    {
        // The result points into the vector passed in, which must stay alive and unchanged while
        // the pointer is used.
        for (const auto& wanted : { style, juce::String ("Regular"), juce::String() })
            for (const auto& face : faces)
                if (face.family == family && (wanted.isEmpty() || face.style.equalsIgnoreCase (wanted)))
                    return &face;
        return nullptr;
    }

    // A glyph outline as the framework converts it (units of the font's height, y down).
    bool outlineToPath (juce::Path& path, const FT_Outline& outline, float scaleX)
    {
        const auto scaleY = -scaleX;
        for (int c = 0; c < outline.n_contours; ++c)
        {
            // FreeType stores the last point of each contour, so the next one starts right after
            // it: ends of 3 and 7 mean points 0 to 3 and 4 to 7.
            const int startPoint = c == 0 ? 0 : outline.contours[c - 1] + 1;
            const int endPoint = outline.contours[c];
            for (int p = startPoint; p <= endPoint; ++p)
            {
                const auto tag = FT_CURVE_TAG (outline.tags[p]);
                const auto x = scaleX * (float) outline.points[p].x;
                const auto y = scaleY * (float) outline.points[p].y;
                if (p == startPoint)
                {
                    // A contour may begin with a control point, which the curve does not pass
                    // through. The path then starts at the contour's last point if that lies on
                    // the curve, else halfway between the two: x values of 0 and 100 give a start
                    // at 50.
                    if (tag == FT_CURVE_TAG_CONIC)
                    {
                        auto x2 = scaleX * (float) outline.points[endPoint].x;
                        auto y2 = scaleY * (float) outline.points[endPoint].y;
                        if (FT_CURVE_TAG (outline.tags[endPoint]) != FT_CURVE_TAG_ON)
                        {
                            x2 = (x + x2) * 0.5f;
                            y2 = (y + y2) * 0.5f;
                        }
                        path.startNewSubPath (x2, y2);
                    }
                    else
                        path.startNewSubPath (x, y);
                }

                if (tag == FT_CURVE_TAG_ON)
                {
                    if (p != startPoint)
                        path.lineTo (x, y);
                }
                else if (tag == FT_CURVE_TAG_CONIC)
                {
                    // After the last point the contour wraps round to its first, so that the
                    // closing curve ends where the path began.
                    const int next = p == endPoint ? startPoint : p + 1;
                    auto x2 = scaleX * (float) outline.points[next].x;
                    auto y2 = scaleY * (float) outline.points[next].y;
                    // Two quadratic control points in a row imply a curve point halfway between
                    // them. The curve ends there, and the loop takes the second control point
                    // next. Otherwise the next point is this curve's end, and stepping over it
                    // keeps it from being drawn again as a line.
                    if (FT_CURVE_TAG (outline.tags[next]) == FT_CURVE_TAG_CONIC)
                    {
                        x2 = (x + x2) * 0.5f;
                        y2 = (y + y2) * 0.5f;
                    }
                    else
                        ++p;
                    path.quadraticTo (x, y, x2, y2);
                }
                else if (tag == FT_CURVE_TAG_CUBIC)
                {
                    const int next1 = p + 1;
                    // A cubic curve takes two control points and an end point; when the controls
                    // are the contour's last two points, the end is its first.
                    const int next2 = p == endPoint - 1 ? startPoint : p + 2;
                    // The range test comes first so that no tag beyond the contour is read. Any
                    // other pattern, such as a single cubic control point, makes the whole outline
                    // fail.
                    if (p >= endPoint || FT_CURVE_TAG (outline.tags[next1]) != FT_CURVE_TAG_CUBIC
                        || FT_CURVE_TAG (outline.tags[next2]) != FT_CURVE_TAG_ON)
                        return false;
                    path.cubicTo (x, y, scaleX * (float) outline.points[next1].x, scaleY * (float) outline.points[next1].y,
                                  scaleX * (float) outline.points[next2].x, scaleY * (float) outline.points[next2].y);
                    // With the loop's own increment this passes the second control point and the
                    // end point, both already used.
                    p += 2;
                }
            }
            path.closeSubPath();
        }
        return true;
    }

    // A typeface that converts a glyph when it is first needed and leaves the result with
    // CustomTypeface. It takes over the library and the face passed to it and closes both when
    // destroyed, so the caller must not release them.
    class QuickTypeface final : public juce::CustomTypeface
    {
    public:
        QuickTypeface (FT_Library ftLibrary, FT_Face ftFace, const juce::String& familyName, const juce::String& styleName)
            : library (ftLibrary), face (ftFace)
        {
            // A face without a Unicode character map falls back to its first map, and characters
            // are then looked up by that map's codes.
            if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0)
                FT_Set_Charmap (face, face->charmaps[0]);
            // The ascent is passed as a share of the full height. FreeType's descender is normally
            // negative, so 800 and -200 give 800 / 1000 = 0.8.
            setCharacteristics (familyName, styleName, (float) face->ascender / (float) (face->ascender - face->descender), L' ');
        }

        ~QuickTypeface() override
        {
            // The face belongs to the library and has to be closed before it.
            FT_Done_Face (face);
            FT_Done_FreeType (library);
        }

        bool loadGlyphIfPossible (juce::juce_wchar character) override
        {
            // A character the face lacks yields index 0, the font's missing-character glyph, which
            // is then added under that character.
            const auto glyphIndex = FT_Get_Char_Index (face, (FT_ULong) character);
            // Unscaled loading keeps the points in font units, which the division by the font's
            // height below relies on.
            if (FT_Load_Glyph (face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
                || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                return false;
            // With a height of 1000 units, an advance of 550 becomes 0.55 of the font height.
            const auto scale = 1.0f / (float) (face->ascender - face->descender);
            juce::Path shape;
            if (! outlineToPath (shape, face->glyph->outline, scale))
                return false;
            // The glyph is added before its kerning, because the pairs are kept with the glyph of
            // their left character.
            addGlyph (character, shape, (float) face->glyph->metrics.horiAdvance * scale);
            if ((face->face_flags & FT_FACE_FLAG_KERNING) != 0)
                addKerning ((FT_ULong) character, glyphIndex);
            return true;
        }

    private:
        // Walks the face's characters in ascending order with the new glyph on the left, and
        // stores a pair wherever the face gives a distance other than zero. The walk ends past
        // kLastKerningPartner or when FreeType reports glyph 0, its sign that the map has no more
        // characters. In a font 1000 units high, -50 becomes -0.05.
        void addKerning (FT_ULong character, FT_UInt glyphIndex)
        {
            const auto height = (float) (face->ascender - face->descender);
            FT_UInt rightGlyph = 0;
            for (auto right = FT_Get_First_Char (face, &rightGlyph); rightGlyph != 0 && right <= kLastKerningPartner;
                 right = FT_Get_Next_Char (face, right, &rightGlyph))
            {
                FT_Vector kerning;
                if (FT_Get_Kerning (face, glyphIndex, rightGlyph, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                    addKerningPair ((juce::juce_wchar) character, (juce::juce_wchar) right, (float) kerning.x / height);
            }
        }

        FT_Library library;
        FT_Face face;
    };

    // The quick typeface for the framework's bold default sans-serif, found
    // as the framework finds it; the framework's own when there is none.
    juce::Typeface::Ptr makeBoldTypeface()
    {
        FT_Library library = nullptr;
        if (FT_Init_FreeType (&library) == 0)
        {
            const auto faces = scanFaces (library);
            const auto family = defaultSansSerifFamily (faces);
            const auto style = styleOf (faces, family, "Bold");
            if (const auto* known = findFace (faces, family, style))
            {
                FT_Face face = nullptr;
                // On success the typeface owns the library and the face, so this path returns
                // without closing either.
                if (FT_New_Face (library, known->file.getFullPathName().toRawUTF8(), known->index, &face) == 0)
                    return new QuickTypeface (library, face, family, style);
            }
            // No typeface took the library over, so it is closed here before the framework's font
            // is used instead.
            FT_Done_FreeType (library);
        }
        return juce::Font (12.0f, juce::Font::bold).getTypefacePtr();
    }
} // namespace

juce::Font reportFont (float height)
{
    // A static local is initialised once, even when several threads call at the same time, so the
    // folders are scanned only on the first call. Later calls share the typeface and its converted
    // glyphs and just set their own height.
    static const juce::Typeface::Ptr typeface = makeBoldTypeface();
    if (typeface == nullptr)
        return juce::Font (height, juce::Font::bold);
    return juce::Font (typeface).withHeight (height);
}

} // namespace brimelrender
