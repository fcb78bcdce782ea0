// Windows-1252 text to and from Qt strings.
#include "platform/base/Codepage.h"
#include "platform/ui/QtText.h"

namespace pellix::ui {

QString ToQt(const char* cp1252)
{
    // A null pointer gives an empty string; other text is decoded from Windows-1252 through
    // UTF-16.
    if (!cp1252)
        return {};
    std::u16string u = pellix::Cp1252ToUtf16(cp1252);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

QString ToQt(const CString& s)
{
    std::u16string u = pellix::Cp1252ToUtf16(s.View());
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

CString FromQt(const QString& s)
{
    // Converts through UTF-16, the reverse of ToQt; characters without a Windows-1252 byte are
    // left to Utf16ToCp1252.
    return CString(pellix::Utf16ToCp1252(s.toStdU16String()));
}

} // namespace pellix::ui
