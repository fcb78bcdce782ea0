/*
 * Turns the bytes of a chapter text file into a Windows-1252 CString: ReadChapterTextFile reads
 * the whole file in binary mode, and ConvertChapterText decodes it as UTF-8 only when it has bytes
 * above 127 and is valid UTF-8, then maps each code point through UnicodeToCp1252.
 */
#include "craftbay/TextImport.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace craftbay {

namespace {

// The code points of valid UTF-8; false for anything else.
bool DecodeUtf8(std::string_view bytes, std::u32string& out)
{
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end fails: a final 0xC3 has i + 1 equal to the size.
        if (i + static_cast<size_t>(extra) >= bytes.size() && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

} // namespace

CString CharacterCode(char32_t cp)
{
    CString code;
    code.Format("U+%04X", static_cast<unsigned>(cp));
    return code;
}

TextImportResult ConvertChapterText(std::string_view bytes, CString& text, CString& refused)
{
    refused.Empty();
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::u32string points;
    // Pure ASCII, or any byte sequence that is not valid UTF-8, is taken byte for byte as
    // Windows-1252; a lone 0xE9 is taken this way.
    if (ascii || !DecodeUtf8(bytes, points)) {
        text = CString(bytes);
        return TextImportResult::Ok;
    }
    std::string converted;
    converted.reserve(points.size());
    for (const char32_t cp : points) {
        const int byte = pellix::UnicodeToCp1252(cp);
        // The first code point without a Windows-1252 form refuses the whole file, leaving text
        // unassigned; %04X pads small values, so 0x41 would read "U+0041".
        if (byte < 0) {
            refused = CharacterCode(cp);
            return TextImportResult::NoWindows1252Form;
        }
        converted += static_cast<char>(byte);
    }
    text = CString(std::move(converted));
    return TextImportResult::Ok;
}

TextImportResult ReadChapterTextFile(const CString& path, CString& text, CString& refused)
{
    std::ifstream in(pellix::ToNativePath(path), std::ios::binary);
    if (!in)
        return TextImportResult::CannotRead;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() reports a failed read, while reaching the end of the file is expected and does not
    // count as a failure.
    if (in.bad())
        return TextImportResult::CannotRead;
    return ConvertChapterText(bytes, text, refused);
}

} // namespace craftbay
