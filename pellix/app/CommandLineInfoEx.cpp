#include "pellix/app/CommandLineInfoEx.h"

#include "platform/base/FileSystem.h"

#include <filesystem>
#include <string>
#include <strings.h>

namespace {

// The path as seen from the current folder, so that it still names the file where the folder
// is another one.
CString AbsolutePath(const CString& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(pellix::ToNativePath(path), error);
    return error ? path : pellix::FromNativePath(absolute.lexically_normal().string());
}

} // namespace

bool CCommandLineInfoEx::IsKnownSwitch(const char* name)
{
    if (!name)
        return false;
    for (const char* whole : {"p", "pt", "CDROM"})
        if (::strcasecmp(name, whole) == 0)
            return true;
    for (const char* prefix : {"Title:", "Logfile:"})
        if (::strncasecmp(name, prefix, std::char_traits<char>::length(prefix)) == 0)
            return true;
    return false;
}

void CCommandLineInfoEx::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast)
{
    const CString param(pszParam ? pszParam : "");
    if (param.CompareNoCase("CDROM") == 0)
        m_bCD = 1;
    if (param.GetLength() >= 6 && param.Left(6).CompareNoCase("Title:") == 0)
        m_strSplashTitle = param.Mid(6);
    const int dot = param.ReverseFind('.');
    const CString extension = dot >= 0 ? param.Mid(dot) : CString();
    if (extension.CompareNoCase(".id") == 0 || extension.CompareNoCase(".hal") == 0) {
        m_bHausaufgabe = 1;
        if (extension.CompareNoCase(".hal") == 0)
            m_strHausaufgabe = AbsolutePath(param);
        // The homework is not the document to open; a profile named before it still is, so the
        // last-argument rule runs without the parameter.
        CCommandLineInfo::ParseParam("", TRUE, bLast);
        return;
    }
    if (param.GetLength() >= 8 && param.Left(8).CompareNoCase("Logfile:") == 0)
        m_LogFile = CFileName(param.Mid(8));
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}
