// The installed fonts as the font enumeration lists them, and glyph lookups on the selected face.
#include "platform/ui/DC.h"
#include "platform/ui/FontEnum.h"
#include "platform/ui/Gdi.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include <climits>
#include <cstring>
#include <map>
#include <string>

namespace {

struct Seen {
    std::map<std::string, DWORD> families; // full name -> font type
    int calls = 0;
    int stopAfter = -1;
};

int Collect(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM param)
{
    auto* seen = reinterpret_cast<Seen*>(param);
    const auto* elf = reinterpret_cast<const ENUMLOGFONTEXA*>(lf);
    seen->families[reinterpret_cast<const char*>(elf->elfFullName)] = type;
    EXPECT_LT(std::string(lf->lfFaceName).size(), size_t(LF_FACESIZE));
    ++seen->calls;
    return seen->stopAfter < 0 || seen->calls < seen->stopAfter;
}

TEST(Fonts, EveryFamilyOnceAsTrueTypeAndAStopFromTheCallback)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    Seen all;
    EXPECT_EQ(EnumFontFamiliesEx(dc.m_hDC, &lf, Collect, reinterpret_cast<LPARAM>(&all), 0), 1);
    ASSERT_TRUE(all.families.count("DejaVu Sans"));
    EXPECT_EQ(all.families["DejaVu Sans"], TRUETYPE_FONTTYPE);
    EXPECT_EQ(all.families["Liberation Sans"], TRUETYPE_FONTTYPE);
    EXPECT_EQ(static_cast<int>(all.families.size()), all.calls) << "a family was listed twice";

    Seen first;
    first.stopAfter = 2;
    EXPECT_EQ(EnumFontFamiliesEx(dc.m_hDC, &lf, Collect, reinterpret_cast<LPARAM>(&first), 0), 0);
    EXPECT_EQ(first.calls, 2);

    // A named family gives its styles, with the style in the full name.
    Seen named;
    std::strcpy(lf.lfFaceName, "liberation sans");
    EnumFontFamiliesEx(dc.m_hDC, &lf, Collect, reinterpret_cast<LPARAM>(&named), 0);
    EXPECT_TRUE(named.families.count("Liberation Sans"));
    EXPECT_TRUE(named.families.count("Liberation Sans Bold"));
    EXPECT_FALSE(named.families.count("DejaVu Sans"));
}

TEST(Fonts, GlyphIndicesAskTheSelectedFaceNotItsFallbacks)
{
    // DejaVu Math TeX Gyre has no superscript two; the faces Qt would fall back on have one.
    const struct {
        const char* face;
        bool hasSuperscript;
    } cases[] = {{"DejaVu Math TeX Gyre", false}, {"DejaVu Sans", true}, {"Liberation Sans", true}};
    for (const auto& c : cases) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(100, c.face));
        CFont* old = dc.SelectObject(&font);
        WORD glyphs[3] = {};
        EXPECT_EQ(dc.GetGlyphIndices("a\xB2\xDF", 3, glyphs, GGI_MARK_NONEXISTING_GLYPHS), 3u) << c.face;
        EXPECT_NE(glyphs[0], 0xFFFF) << c.face;
        EXPECT_EQ(glyphs[1] != 0xFFFF, c.hasSuperscript) << c.face;
        EXPECT_NE(glyphs[2], 0xFFFF) << c.face;
        WORD unmarked[1] = {};
        dc.GetGlyphIndices("\xB2", 1, unmarked, 0);
        EXPECT_EQ(unmarked[0] != 0, c.hasSuperscript) << c.face;
        dc.SelectObject(old);
    }
}

TEST(Fonts, FacesThatAreNotInstalledFindTheirMetricTwin)
{
    // Stored profiles and the program's texts name the Windows faces; lists of installed
    // families and drawing both find the twin that measures alike.
    const struct {
        const char* face;
        const char* installed;
    } cases[] = {{"Arial", "Liberation Sans"},         {"arial", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
                 {"MS Sans Serif", "Liberation Sans"},  {"MS Shell Dlg", "Liberation Sans"},
                 {"DejaVu Sans", "DejaVu Sans"},        {"Liberation Serif", "Liberation Serif"}};
    EXPECT_EQ(pellix::ui::InstalledFaceName("Keine Solche Schrift"), CString());
    for (const auto& c : cases) {
        EXPECT_EQ(pellix::ui::InstalledFaceName(c.face), CString(c.installed)) << c.face;
        LOGFONTA lf{};
        lf.lfHeight = -16;
        std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
        EXPECT_EQ(QFontInfo(pellix::ui::QtFontFromLogFont(lf)).family().toStdString(), c.installed) << c.face;
    }
}

// Font records come from files (homework, profiles) whose heights may be anything: every one
// makes a font between 1 pixel and the largest, and the record kept with it says the same.
TEST(Fonts, EveryHeightARecordNamesMakesABoundedFont)
{
    const int largest = pellix::ui::kMaxFontPixels;
    const struct {
        LONG height;
        int pixels; // of the Qt font; 0: only bounded (a cell height depends on the face)
        LONG kept;  // lfHeight as GetLogFont gives it back
    } cases[] = {
        {-16, 16, -16},
        {0, 12, 0},
        {INT_MIN, largest, -largest},
        {-INT_MAX, largest, -largest},
        {-largest - 1, largest, -largest},
        {20, 0, 20},
        {INT_MAX, 0, largest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        LOGFONTA lf{};
        lf.lfHeight = c.height;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        LOGFONTA kept{};
        font.GetLogFont(&kept);
        EXPECT_EQ(kept.lfHeight, c.kept);
        for (const QFont& made : {pellix::ui::QtFontFromLogFont(lf), pellix::ui::QtFontOf(&font)}) {
            EXPECT_GE(made.pixelSize(), 1);
            EXPECT_LE(made.pixelSize(), largest);
            if (c.pixels) {
                EXPECT_EQ(made.pixelSize(), c.pixels);
            }
        }
    }

    // Tenths of a point at 96 dpi; a size no font can have becomes the largest one.
    const struct {
        int tenths;
        LONG height;
    } points[] = {{200, -27}, {-200, -27}, {0, 0}, {INT_MAX, -largest}, {INT_MIN, -largest}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.tenths);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(p.tenths, "DejaVu Sans"));
        LOGFONTA kept{};
        font.GetLogFont(&kept);
        EXPECT_EQ(kept.lfHeight, p.height);
    }
}

// A face name that fills its field has no end: the record kept with the font ends it within the
// field, so that whoever reads it back (the homework's font) reads no further.
TEST(Fonts, AFaceNameWithoutAnEndIsEndedInTheRecordKept)
{
    LOGFONTA lf{};
    lf.lfHeight = -16;
    std::memset(lf.lfFaceName, 'A', LF_FACESIZE);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    LOGFONTA kept{};
    font.GetLogFont(&kept);
    EXPECT_EQ(std::string(kept.lfFaceName, strnlen(kept.lfFaceName, LF_FACESIZE)), std::string(LF_FACESIZE - 1, 'A'));
    EXPECT_EQ(pellix::ui::QtFontOf(&font).pixelSize(), 16);
}

} // namespace
