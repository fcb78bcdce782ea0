// The log file and the small machine queries of the application object.
#include "core/classes/app/LogLine.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/probes/MachineProbes.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Codepage.h"
#include "platform/base/File.h"

#include <string_view>

namespace pellix::core {

// Builds one tab-separated log record from the text, the source file's name cut after its last '/'
// or '\', the line through CStringEx::dtoa with 0, and the class name when one is given. An empty
// text or the literal "''" instead yields the column header row, preceded by two blank lines.
// Every record ends in CRLF. "C:\src\Main.cpp" and "/src/Main.cpp" both give "Main.cpp", and a
// name without a slash is kept whole.
CString LogLine(const CString& text, const CString& sourceFile, double line, const char* className)
{
    CString out;
    if (text.IsEmpty() || text == "''") {
        out = "\r\n\r\nText\tQuellfile\tZeile\tClassname";
    } else {
        const std::string_view source = sourceFile.View();
        const size_t slash = source.find_last_of("/\\");
        const std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
        out = text + "\t" + CString(name) + "\t" + CStringEx::dtoa(line, 0);
        if (className)
            out += CString("\t") + className;
    }
    out += "\r\n";
    return out;
}

namespace {

// Comma, dot and space all split pieces, so "2,1,0", "2.1.0" and "2 1 0" read the same.
bool IsVersionSeparator(char c)
{
    return c == ',' || c == '.' || c == ' ';
}

// The next number of a version text, removed with the run of separators after it.
int TakeVersionNumber(std::string_view& text)
{
    size_t end = 0;
    while (end < text.size() && !IsVersionSeparator(text[end]))
        ++end;
    const int number = CStringEx(CString(text.substr(0, end))).atoi();
    // The whole run of separators is removed, so "1..2" gives 1 and then 2, with no empty piece
    // between them.
    while (end < text.size() && IsVersionSeparator(text[end]))
        ++end;
    text.remove_prefix(end);
    return number;
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n' || text.front() == '\v' || text.front() == '\f'))
        text.remove_prefix(1);
    return text;
}

} // namespace

// Compares piece by piece as numbers and returns 1 or -1 at the first difference: "1.10" against
// "1.9" gives 1 because 10 > 9. The loop runs while either text has pieces left, so the longer
// version's extra pieces are weighed against what the exhausted text yields.
int CompareVersionTexts(const CString& version, const CString& other)
{
    std::string_view a = TrimLeft(version.View());
    std::string_view b = TrimLeft(other.View());
    while (!a.empty() || !b.empty()) {
        const int x = TakeVersionNumber(a);
        const int y = TakeVersionNumber(b);
        if (x > y)
            return 1;
        if (x < y)
            return -1;
    }
    return 0;
}

} // namespace pellix::core

// The file is reopened for every record. An empty m_LogFile means logging is off. Any open or
// write failure empties it, so the error box appears once and later calls return FALSE at once.
BOOL CWinAppEx::WriteToLogfile(const CString& text, const CString& sourceFile, double line, CObject* obj)
{
    if (m_LogFile.IsEmpty())
        return FALSE;
    const CString bytes =
        pellix::core::LogLine(text, sourceFile, line, obj ? obj->GetRuntimeClass()->m_lpszClassName : nullptr);
    CFile file;
    CFileException error;
    bool written = false;
    // Create without truncate makes a missing file and keeps an existing one's records, and
    // SeekToEnd then appends.
    if (file.Open(m_LogFile, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone,
                  &error)) {
        try {
            file.SeekToEnd();
            file.Write(bytes.GetString(), static_cast<UINT>(bytes.GetLength()));
            file.Close();
            written = true;
        } catch (CFileException* e) {
            // The thrown exception's details are copied into the local one so the single
            // ReportError below shows them. Delete frees the thrown object, and Abort closes the
            // file without throwing again.
            error.m_cause = e->m_cause;
            error.m_lOsError = e->m_lOsError;
            error.m_strFileName = e->m_strFileName;
            e->Delete();
            file.Abort();
        }
    }
    if (written)
        return TRUE;
    // Logging ends before the report is shown: the box itself writes trace lines.
    m_LogFile.Empty();
    error.ReportError();
    return FALSE;
}

// --- Machine queries -------------------------------------------------------------------------

BOOL CWinAppEx::GetRunningOnWine()
{
    // A negative value means the check has not run yet. A "RunningOnWine" value stored in the
    // registry wins over probing.
    if (m_nRunningOnWine >= 0)
        return m_nRunningOnWine;
    CRegKey key;
    int stored = 0;
    if (key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ) == ERROR_SUCCESS &&
        QueryIntFromReg(key, "RunningOnWine", stored)) {
        m_nRunningOnWine = stored;
        return m_nRunningOnWine;
    }
    CString text;
    // Drive 0's serial is checked first, and the computer model only when that serial does not
    // match.
    const bool wine = (GetPysicalDriveSerialNumber(0, text) && text.CompareNoCase("WINEHDISK") == 0) ||
                      (GetComputerModel(text) && text.CompareNoCase("WINE") == 0);
    m_nRunningOnWine = wine ? 1 : 0;
    return m_nRunningOnWine;
}

BOOL CWinAppEx::GetIsTabletComputer()
{
    return FindComputerChassisType(8);
}

BOOL CWinAppEx::GetUseDirectX()
{
    return m_bUseDirectX;
}

CString CWinAppEx::GetTempFilePrefix(const CString& prefix)
{
    return prefix + m_strUserName;
}

// An empty other compares against this program's own version.
int CWinAppEx::VergleichAppVersion(const CString& version, const CString& other)
{
    return pellix::core::CompareVersionTexts(version, other.IsEmpty() ? GetVersion(nullptr) : other);
}
