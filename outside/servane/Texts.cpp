/*
 * Each text is converted from UTF-8 to Windows-1252, translated through pellix's tables and
 * returned as Windows-1252, or, for QText, converted back to UTF-8 as a QString.
 */
#include "outside/servane/Texts.h"

#include "platform/base/Codepage.h"
#include "platform/base/MessageSink.h"

namespace servane {

std::string Text(const char* germanUtf8)
{
    return std::string(pellix::Translated(CString(std::string_view(pellix::Utf8ToCp1252(germanUtf8)))).View());
}

QString QText(const char* germanUtf8)
{
    return QString::fromStdString(pellix::Cp1252ToUtf8(Text(germanUtf8)));
}

std::string TextWithName(const char* germanUtf8, const std::string& nameUtf8)
{
    // The name goes in separately, so TranslatedWithName can insert it without translating it.
    const CString name(std::string_view(pellix::Utf8ToCp1252(nameUtf8)));
    return std::string(
        pellix::TranslatedWithName(CString(std::string_view(pellix::Utf8ToCp1252(germanUtf8))), name).View());
}

} // namespace servane
