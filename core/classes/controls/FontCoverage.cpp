/*
 * Answers coverage from the font's glyph indices for the text, unless SetFontCoverage has put a
 * replacement in force. GetFontCoverage chooses between the two on every call.
 */
#include "core/classes/controls/FontCoverage.h"

#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"

#include <vector>

namespace pellix::core {
namespace {

class GlyphCoverage final : public FontCoverage {
public:
    BOOL Covers(CFont* font, CDC* dc, const CString& text) override
    {
        // A missing font, a missing DC or an empty text counts as covered.
        if (!font || !dc || text.IsEmpty())
            return TRUE;
        CFont* old = dc->SelectObject(font);
        std::vector<WORD> glyphs(static_cast<size_t>(text.GetLength()));
        // With GGI_MARK_NONEXISTING_GLYPHS, each character the font lacks gets the index 0xFFFF.
        const DWORD got = dc->GetGlyphIndices(text.GetString(), text.GetLength(), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
        // The caller's font is restored before the result is checked.
        dc->SelectObject(old);
        // A failing lookup returns GDI_ERROR and counts as complete.
        if (got == static_cast<DWORD>(-1))
            return TRUE;
        for (WORD g : glyphs)
            if (g == 0xFFFF)
                return FALSE;
        return TRUE;
    }
};

GlyphCoverage g_glyphs;
FontCoverage* g_coverage = nullptr;

} // namespace

FontCoverage& GetFontCoverage()
{
    // The replacement is borrowed, so it must stay alive until it is reset with null.
    return g_coverage ? *g_coverage : g_glyphs;
}

void SetFontCoverage(FontCoverage* coverage)
{
    g_coverage = coverage;
}

} // namespace pellix::core
