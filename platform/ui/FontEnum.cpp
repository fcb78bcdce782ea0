/*
 * Lists the installed font families from QFontDatabase through a Windows-style enumeration
 * callback, and maps a requested face to the installed family drawn for it. Each family name is
 * first turned into a Windows-1252 face name, and families that cannot be turned are skipped. Each
 * reported entry is built fresh in an ENUMLOGFONTEXA and a minimal TEXTMETRICA, then handed to the
 * caller's callback, which can stop the walk.
 */
#include "platform/ui/FontEnum.h"

#include "platform/base/Codepage.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/QtText.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The family's name as a LOGFONTA can hold it, or nothing.
std::optional<std::string> FaceName(const QString& name)
{
    std::string out;
    // One unmappable code point rejects the whole name, since a mapping of zero or less returns
    // nothing at once.
    for (char32_t cp : name.toStdU32String()) {
        const int byte = pellix::UnicodeToCp1252(cp);
        if (byte <= 0)
            return std::nullopt;
        out.push_back(static_cast<char>(byte));
    }
    // One byte is kept for the terminator, so with the 31-character face limit a 32-character name
    // is refused.
    if (out.empty() || out.size() > LF_FACESIZE - 1)
        return std::nullopt;
    return out;
}

void CopyBytes(BYTE* to, size_t size, const std::string& text)
{
    // The buffer is zeroed first and at most size - 1 bytes are copied, so the last byte always
    // stays a terminator; size must be at least 1.
    std::memset(to, 0, size);
    std::memcpy(to, text.data(), std::min(text.size(), size - 1));
}

bool IsPlainStyle(const QString& style)
{
    return style.isEmpty() || style == "Regular" || style == "Book" || style == "Normal" || style == "Roman";
}

} // namespace

int EnumFontFamiliesExA(HDC, LOGFONTA* lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam, DWORD)
{
    if (!lpLogfont || !lpProc)
        return 0;
    const std::string wanted(lpLogfont->lfFaceName, strnlen(lpLogfont->lfFaceName, LF_FACESIZE));
    // A DEFAULT_CHARSET request is echoed back as ANSI_CHARSET in every entry.
    const BYTE charSet = lpLogfont->lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lpLogfont->lfCharSet;
    int answer = 1;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        const auto face = FaceName(family);
        // With a face name given, only the family matching it case-insensitively in Windows-1252
        // goes on.
        if (!face || (!wanted.empty() && pellix::Cp1252CompareNoCase(*face, wanted) != 0))
            continue;
        const DWORD type = QFontDatabase::isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        // The whole family once, or each style of the named one.
        QStringList styles = wanted.empty() ? QStringList{QString()} : QFontDatabase::styles(family);
        // A named family with no listed styles is still reported once, as a plain entry.
        if (styles.isEmpty())
            styles.push_back(QString());
        for (const QString& style : styles) {
            ENUMLOGFONTEXA elf{};
            CopyBytes(reinterpret_cast<BYTE*>(elf.elfLogFont.lfFaceName), LF_FACESIZE, *face);
            elf.elfLogFont.lfCharSet = charSet;
            const bool italic = !style.isEmpty() && QFontDatabase::italic(family, style);
            const int weight = style.isEmpty() ? 400 : QFontDatabase::weight(family, style);
            // A weight of zero or less from the database falls back to 400, as an empty style
            // does.
            elf.elfLogFont.lfWeight = weight > 0 ? weight : 400;
            elf.elfLogFont.lfItalic = italic ? 1 : 0;
            std::string full = *face;
            // Face "X" with style "Bold" gives the full name "X Bold"; with "Regular", "Book",
            // "Normal", "Roman" or no style it stays "X".
            if (!IsPlainStyle(style))
                full.append(" ").append(pellix::Utf16ToCp1252(style.toStdU16String()));
            CopyBytes(elf.elfFullName, sizeof elf.elfFullName, full);
            CopyBytes(elf.elfStyle, sizeof elf.elfStyle,
                      style.isEmpty() ? std::string("Regular") : pellix::Utf16ToCp1252(style.toStdU16String()));
            CopyBytes(elf.elfScript, sizeof elf.elfScript, "Western");
            TEXTMETRICA tm{};
            tm.tmWeight = elf.elfLogFont.lfWeight;
            tm.tmItalic = elf.elfLogFont.lfItalic;
            tm.tmCharSet = charSet;
            answer = lpProc(&elf.elfLogFont, &tm, type, lParam);
            // A zero answer from the callback ends the whole enumeration at once and returns 0.
            if (!answer)
                return 0;
        }
    }
    return answer;
}

CString pellix::ui::InstalledFaceName(const CString& face)
{
    return FromQt(MapFaceName(face.GetString()));
}
