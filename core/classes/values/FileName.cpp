/*
 * Path value type built on CString: joins with ^, splits into drive, folder, name and extension,
 * and queries the file system through the native path from DiskPath. Split is the common parser;
 * the part getters and setters rebuild strings from its pieces via Join, which turns every
 * backslash into '/'. The file-system tests treat an empty path as absent without asking the
 * system.
 */
#include "core/classes/values/FileName.h"

#include "core/classes/values/DiskPath.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Concatenates up to four pieces and turns backslashes into '/', so rebuilt paths use only '/'
// separators.
std::string Join(std::string_view a, std::string_view b, std::string_view c = {}, std::string_view d = {})
{
    std::string out;
    out.reserve(a.size() + b.size() + c.size() + d.size());
    out.append(a).append(b).append(c).append(d);
    for (char& ch : out)
        if (ch == '\\')
            ch = '/';
    return out;
}

} // namespace

CFileName::CFileName(UINT id)
{
    LoadString(id);
}

CFileName& CFileName::operator=(const CString& path)
{
    CString::operator=(path);
    return *this;
}

CFileName& CFileName::operator=(LPCSTR path)
{
    CString::operator=(path);
    return *this;
}

// --- Joining ---------------------------------------------------------------------------------

void CFileName::Cleanup()
{
    // Collapses every run of separators into one '/', except that a leading pair stays "//":
    // "//srv///a" becomes "//srv/a", and "a\/b" becomes "a/b".
    const std::string_view text = View();
    const bool unc = text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]);
    std::string cleaned;
    cleaned.reserve(text.size() + 1);
    if (unc)
        cleaned += '/';
    for (char c : text) {
        if (IsSeparator(c)) {
            // When unc, cleaned starts as "/", so the first separator is still added and the
            // prefix becomes exactly "//"; later ones are skipped while the last kept character is
            // '/'.
            if (!cleaned.empty() && cleaned.back() == '/' && !(unc && cleaned.size() == 1))
                continue;
            cleaned += '/';
        } else {
            cleaned += c;
        }
    }
    // A UNC prefix stays exactly two separators.
    if (unc && cleaned.size() >= 2 && cleaned[1] != '/')
        cleaned.insert(cleaned.begin(), '/');
    CString::operator=(CString(std::move(cleaned)));
}

// A separator is always inserted and then merged by Cleanup: "C:/dir/" joined with "/a.txt" gives
// "C:/dir/a.txt".
CFileName& CFileName::operator^=(const CString& part)
{
    *this += '/';
    *this += part;
    Cleanup();
    return *this;
}

CFileName& CFileName::operator^=(const CFileName& part)
{
    return *this ^= static_cast<const CString&>(part);
}

CFileName& CFileName::operator^=(LPCSTR part)
{
    return *this ^= CString(part);
}

CFileName CFileName::operator^(const CString& part) const
{
    CFileName joined(*this);
    joined ^= part;
    return joined;
}

CFileName CFileName::operator^(const CFileName& part) const
{
    return *this ^ static_cast<const CString&>(part);
}

CFileName CFileName::operator^(LPCSTR part) const
{
    return *this ^ CString(part);
}

// Joins in place and returns a copy of the joined path.
CString CFileName::AddSave(const CString& part)
{
    *this ^= part;
    return *this;
}

// --- Parts -----------------------------------------------------------------------------------

CFileName::Parts CFileName::Split() const
{
    // Example: "C:/dir/a.tar.gz" gives drive "C:", folder "/dir/" with its separators, name
    // "a.tar" and extension ".gz" with its dot; ".profile" has an empty name.
    std::string_view rest = View();
    Parts parts;
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    size_t lastSeparator = rest.find_last_of("/\\");
    const size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    parts.folder = rest.substr(0, nameStart);
    std::string_view file = rest.substr(nameStart);
    const size_t dot = file.rfind('.');
    parts.name = dot == std::string_view::npos ? file : file.substr(0, dot);
    parts.extension = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
    return parts;
}

CFileName CFileName::GetDrive() const
{
    return CFileName(CString(Split().drive));
}

CFileName CFileName::GetRoot() const
{
    const Parts p = Split();
    return CFileName(CString(Join(p.drive, p.folder)));
}

CFileName CFileName::GetPath() const
{
    const Parts p = Split();
    std::string_view folder = p.folder;
    // Trailing separators are stripped: "C:/dir/a" gives "C:/dir", and "C:/a" gives "C:".
    while (!folder.empty() && IsSeparator(folder.back()))
        folder.remove_suffix(1);
    // The file-system root stays "/": an absolute path never turns into a relative one.
    if (folder.empty() && !p.folder.empty() && p.drive.empty())
        return CFileName("/");
    return CFileName(CString(Join(p.drive, folder)));
}

CFileName CFileName::GetPath(UINT levels) const
{
    CFileName path(*this);
    for (UINT i = 0; i < levels; ++i) {
        CFileName up = path.GetPath();
        // Stops once a level changes nothing: "/" stays "/", and a bare name becomes "" after one
        // level, so a large count is harmless.
        if (up == path)
            break;
        path = up;
    }
    return path;
}

CFileName CFileName::GetFileName() const
{
    const Parts p = Split();
    return CFileName(CString(Join(p.name, p.extension)));
}

CFileName CFileName::GetFileTitle() const
{
    return CFileName(CString(Split().name));
}

CFileName CFileName::GetExtension() const
{
    return CFileName(CString(Split().extension));
}

int CFileName::SetExtension(const CString& extension)
{
    const Parts p = Split();
    // The extension replaces the old one verbatim: "a.txt" with ".doc" gives "a.doc", with "doc"
    // gives "adoc"; the result is always 1.
    CString::operator=(CString(Join(p.drive, p.folder, p.name, extension.View())));
    return 1;
}

int CFileName::SetFileTitle(const CString& title)
{
    const Parts p = Split();
    CString::operator=(CString(Join(p.drive, p.folder, title.View(), p.extension)));
    return 1;
}

// --- Tests and queries -----------------------------------------------------------------------

BOOL CFileName::Exist() const
{
    struct stat st;
    // stat follows links, so a link whose target is gone counts as not existing.
    return !IsEmpty() && ::stat(pellix::core::DiskPath(*this).c_str(), &st) == 0;
}

BOOL CFileName::ExistWildCard() const
{
    if (IsEmpty())
        return FALSE;
    const Parts p = Split();
    // Only the last component is a pattern; the folder is listed as given, or the current folder
    // when none is named.
    std::string pattern = pellix::core::DiskPath(CString(Join(p.name, p.extension)));
    // "*.*" matches names without a dot too.
    if (pattern == "*.*")
        pattern.assign(1, '*'); // not = "*": GCC 12 warns falsely (-Wrestrict) on that form
    const std::string folder = p.folder.empty() && p.drive.empty()
        ? std::string(".")
        : pellix::core::DiskPath(CString(Join(p.drive, p.folder)));
    std::error_code ec;
    // An error opening or reading the folder ends the scan with FALSE; matching ignores case and
    // treats backslash as an ordinary character.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "." || name == "..")
            continue;
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE | FNM_CASEFOLD) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL CFileName::IsDir() const
{
    struct stat st;
    return !IsEmpty() && ::stat(pellix::core::DiskPath(*this).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL CFileName::IsDrive() const
{
    const std::string_view text = View();
    // Two or three characters starting with a letter and ':', as "C:" or "C:\"; the third
    // character is not tested.
    if (text.size() != 2 && text.size() != 3)
        return FALSE;
    const char letter = text[0];
    return text[1] == ':' && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
}

BOOL CFileName::IsUNCPath() const
{
    const std::string_view text = View();
    return text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]);
}

BOOL CFileName::IsValidFileName() const
{
    const Parts p = Split();
    // '/' separates folders here, so only the other characters Windows refuses are tested.
    constexpr std::string_view refused = "*?\"<>|:";
    // Split has already removed the drive, so its ':' is never refused.
    for (std::string_view part : {p.folder, p.name, p.extension})
        if (part.find_first_of(refused) != std::string_view::npos)
            return FALSE;
    return TRUE;
}

int CFileName::CompareNoCase(LPCSTR other) const
{
    return CString::CompareNoCase(other ? other : "");
}

BOOL CFileName::GetHasWriteAccess() const
{
    return Exist() && GetCanOpenForWrite();
}

BOOL CFileName::GetCanOpenForWrite() const
{
    if (IsEmpty())
        return FALSE;
    // Non-blocking: a named pipe without a reader must not hang the caller.
    const int fd = ::open(pellix::core::DiskPath(*this).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    ::close(fd);
    return TRUE;
}

ULONGLONG CFileName::GetFileSize() const
{
    struct stat st;
    // A missing file and an empty file both give 0.
    if (IsEmpty() || ::stat(pellix::core::DiskPath(*this).c_str(), &st) != 0)
        return 0;
    return static_cast<ULONGLONG>(st.st_size);
}

COleDateTime CFileName::GetFileTime(BOOL creation) const
{
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    if (IsEmpty())
        return invalid;
    struct statx st;
    if (::statx(AT_FDCWD, pellix::core::DiskPath(*this).c_str(), 0, STATX_MTIME | STATX_BTIME, &st) != 0)
        return invalid;
    time_t seconds = st.stx_mtime.tv_sec;
    // The birth time is used only when requested and the file system reports it in stx_mask;
    // otherwise the modification time, in whole seconds.
    if (creation && (st.stx_mask & STATX_BTIME))
        seconds = st.stx_btime.tv_sec;
    return COleDateTime(seconds);
}

CString CFileName::GetDescription() const
{
    if (IsDir())
        return CString("Dateiordner");
    CString extension(Split().extension);
    // No extension, or just ".", gives the plain text; "a.txt" gives "TXT-Datei".
    if (extension.GetLength() <= 1)
        return CString("Datei");
    extension = extension.Mid(1);
    extension.MakeUpper();
    return extension + "-Datei";
}
