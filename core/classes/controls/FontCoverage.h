#pragma once
// Whether a font has a glyph for every character of a text. The font dialog asks through this
// small interface so that tests can stand in a font that lacks a character.
#include "platform/base/String.h"

class CDC;
class CFont;

namespace pellix::core {

class FontCoverage {
public:
    virtual ~FontCoverage() = default;
    // TRUE when the font, selected into dc, has every character of text (Windows-1252).
    virtual BOOL Covers(CFont* font, CDC* dc, const CString& text) = 0;
};

// The answer of the selected face's glyphs (GetGlyphIndices; a failing lookup counts as
// complete), unless a replacement is in force.
FontCoverage& GetFontCoverage();
// Borrowed; null goes back to the glyph lookup.
void SetFontCoverage(FontCoverage* coverage);

} // namespace pellix::core
