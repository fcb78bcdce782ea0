/*
 * Works out the program's folders on Linux from the environment, the password database and
 * /proc/self/exe, and reads the mount table to list removable volumes, optical drives and network
 * shares. Helpers in the unnamed namespace parse /proc/self/mounts or /proc/self/mountinfo lines
 * into Mount records. The location rule (ByLocation), the optical rule (IsOptical) and the sysfs
 * disk rule (OnRemovableDisk) then choose which mount points to keep. The *From and *FromMountInfo
 * functions take table text directly, so tests can feed fixtures, while the public wrappers read
 * MountSources and add folders from PELLIX_EXTRA_* variables. Network mounts become NetworkMount
 * pairs, which ToUncPath and FromUncPath translate between by a longest-prefix match.
 */
#include "platform/base/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pellix::paths {
namespace {

// An unset variable and an empty one both give "", so callers treat them alike.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG variables count only when they hold an absolute path.
std::string EnvAbsolute(const char* name)
{
    std::string v = Env(name);
    return !v.empty() && v[0] == '/' ? v : std::string();
}

// Folder part of a path: "/usr/bin" gives "/usr", "/bin" gives "/", and a bare name without any
// slash gives ".".
std::string Parent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Text after the last '/': a trailing slash yields "" ("/a/b/" gives ""), so callers strip slashes
// first where that matters.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps at least one character, so "/" stays "/" while "/tmp//" becomes "/tmp".
std::string StripTrailingSlash(std::string p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// Login name of the real user id from the password database, else $USER. An entry that does not
// fit the 4096-byte buffer makes the lookup fail, and $USER is used then too.
std::string UserName()
{
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_name)
        return result->pw_name;
    return Env("USER");
}

// The escapes /proc/self/mounts uses for blanks and the like: "\040".
std::string DecodeMountField(const std::string& s)
{
    // Only a backslash followed by three octal digits, the first of them 0-3 so the value fits a
    // byte, is decoded: "a\040b" becomes "a b", since 0*64 + 4*8 + 0 = 32. Any other backslash is
    // copied as it is.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3'
            && s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct Mount {
    std::string device, point, type;
    std::string majMin, root; // mountinfo only
};

// Reads the first three whitespace-separated fields of each line (source, mount point, filesystem
// type) and skips lines with fewer. Only device and point are unescaped; the type is kept raw.
std::vector<Mount> ParseMounts(const std::string& text)
{
    std::vector<Mount> mounts;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Mount m;
        if (fields >> m.device >> m.point >> m.type) {
            m.device = DecodeMountField(m.device);
            m.point = DecodeMountField(m.point);
            mounts.push_back(std::move(m));
        }
    }
    return mounts;
}

// True only for a path strictly below folder on a component boundary. With folder "/mnt",
// "/mnt/usb" qualifies, while "/mnt" and "/mntx" do not; the size test also needs a character
// after the '/', so "/mnt/" is excluded.
bool IsUnder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0
        && path[folder.size()] == '/';
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "36 35 98:0 /root /point options [optional fields] - type source super-options"
std::vector<Mount> ParseMountInfo(const std::string& text)
{
    // The optional fields before "-" vary in number, so type and source are found from the
    // separator's index k: type at k+1, source at k+2. A line is skipped unless at least six
    // fields precede the separator and two follow it. Fields 2, 3 and 4 are major:minor, the root
    // inside the filesystem and the mount point.
    std::vector<Mount> mounts;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string field;
        while (fields >> field)
            f.push_back(field);
        const auto dash = std::find(f.begin(), f.end(), "-");
        const size_t k = static_cast<size_t>(dash - f.begin());
        if (f.size() < 6 || dash == f.end() || k < 6 || k + 2 >= f.size())
            continue;
        Mount m;
        m.majMin = f[2];
        m.root = DecodeMountField(f[3]);
        m.point = DecodeMountField(f[4]);
        m.type = f[k + 1];
        m.device = DecodeMountField(f[k + 2]);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

// The whole file as text. A missing or unreadable file gives an empty string, which the parsers
// turn into an empty list.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Both the filesystem type and a /dev/sr device are required, so an image mounted through a loop
// device is not a drive.
bool IsOptical(const Mount& m)
{
    return (m.type == "iso9660" || m.type == "udf") && m.device.rfind("/dev/sr", 0) == 0;
}

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The disk rule: <sys>/dev/block/<maj:min> leads to the device's folder under <sys>/devices;
// a partition's disk is the folder above it.
bool OnRemovableDisk(const std::string& sysRoot, const std::string& majMin)
{
    // A major:minor holding '/' or ".." is refused before it is joined to the sysfs path, so the
    // lookup stays one entry below <sys>/dev/block.
    if (majMin.empty() || majMin.find('/') != std::string::npos || majMin.find("..") != std::string::npos)
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Both paths are resolved first so that lexically_relative below compares real paths. Any
    // resolution error means "not removable".
    const fs::path root = fs::canonical(sysRoot, ec);
    if (ec)
        return false;
    const fs::path dev = fs::canonical(root / "dev" / "block" / majMin, ec);
    if (ec)
        return false;
    // A partition's folder holds a "partition" file, and its disk is the folder above:
    // .../block/sda/sda1 leads to .../block/sda.
    const fs::path disk = fs::exists(dev / "partition", ec) ? dev.parent_path() : dev;
    if (StartsWith(disk.filename().string(), "sr"))
        return false; // optical: counted as a drive, not a volume
    std::string flag;
    // A missing "removable" file leaves flag empty, which falls through to the USB test.
    std::ifstream(disk / "removable") >> flag;
    if (flag == "1")
        return true;
    // Only the part below sysfs says where the device hangs (a fixture's own path could hold "usb").
    const fs::path below = disk.lexically_relative(root);
    // Any component below sysfs whose name starts with "usb", such as "usb1", marks the device as
    // hanging off a USB bus.
    for (const fs::path& part : below)
        if (StartsWith(part.string(), "usb"))
            return true;
    return false;
}

// Examples: "/media/<user>/stick" is kept by underMedia, and "/media/stick" is direct, because no
// '/' follows position 7 and the name is not the user's. "/media/<user>" itself is refused, as is
// "/media/", which the size test excludes.
bool ByLocation(const std::string& point, const std::string& user)
{
    const bool underMedia = !user.empty() && (IsUnder(point, "/media/" + user) || IsUnder(point, "/run/media/" + user));
    // Some systems mount straight below /media.
    const bool direct = point.rfind("/media/", 0) == 0 && point.find('/', 7) == std::string::npos && point.size() > 7
        && BaseName(point) != user;
    return underMedia || direct || IsUnder(point, "/mnt");
}

// Splits the variable on ':' and keeps only absolute entries that are existing folders, without
// trailing slashes. Appends to out, so callers sort or remove duplicates afterwards.
void AddFoldersFrom(const char* variable, std::vector<std::string>& out)
{
    std::istringstream extra(Env(variable));
    std::string folder;
    while (std::getline(extra, folder, ':')) {
        if (!folder.empty() && folder[0] == '/' && IsDirectory(folder))
            out.push_back(StripTrailingSlash(folder));
    }
}

void SortUnique(std::vector<std::string>& v)
{
    // std::unique only drops neighbours, so sorting first is what removes every duplicate.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

std::string Backslashed(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Like StripTrailingSlash for any separator; a lone separator is kept.
std::string WithoutTrailing(std::string text, char separator)
{
    while (text.size() > 1 && text.back() == separator)
        text.pop_back();
    return text;
}

// Server and share names compare as Windows compares them; ASCII folding is all they need here,
// as the rest of the name is the server's business.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// What follows `base` in `path` on a component boundary: "" for base itself, else "<sep>...".
std::optional<std::string> Below(const std::string& path, const std::string& base, char separator, bool noCase)
{
    // Examples with '/': path "/net/a/b" under base "/net/a" gives "/b", while "/net/ab" fails
    // because 'b' is no separator. A base that is the lone separator takes any path starting with
    // it, and its rest has no leading separator: "/x" under "/" gives "x".
    if (path.size() < base.size())
        return std::nullopt;
    const std::string_view head(path.data(), base.size());
    if (noCase ? !EqualNoCase(head, base) : head != base)
        return std::nullopt;
    std::string rest = path.substr(base.size());
    if (!rest.empty() && rest[0] != separator && !(base.size() == 1 && base[0] == separator))
        return std::nullopt;
    return rest;
}

// mount points into the vector given to DeepestMount and is only good while that vector is
// unchanged.
struct MountMatch {
    const NetworkMount* mount;
    std::string rest;
};

// The mount whose `side` (its mount point or its share name) is the longest leading part of
// `path`, with what follows it there.
std::optional<MountMatch> DeepestMount(const std::string& path, const std::vector<NetworkMount>& mounts,
                                       std::string NetworkMount::*side, char separator, bool noCase)
{
    // side is a pointer to member, so one loop matches by mount point or by UNC name. Only a
    // strictly longer side replaces best, so between equal lengths the first mount wins.
    std::optional<MountMatch> best;
    for (const NetworkMount& m : mounts) {
        auto rest = Below(path, m.*side, separator, noCase);
        if (rest && (!best || (m.*side).size() > (best->mount->*side).size()))
            best = MountMatch{&m, std::move(*rest)};
    }
    return best;
}

} // namespace

std::string MountInfoPath()
{
    const std::string fixture = Env("PELLIX_MOUNT_TABLE");
    // A non-empty PELLIX_MOUNT_TABLE replaces the kernel's table for every reader.
    return fixture.empty() ? std::string("/proc/self/mountinfo") : fixture;
}

std::string ProgramPath()
{
    // readlink writes no terminator. A result that fills the whole buffer may be cut short, so it
    // is treated as a failure and gives "".
    std::string buf(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size())
        return std::string();
    buf.resize(static_cast<size_t>(n));
    return buf;
}

std::string ProgramDir()
{
    const std::string exe = ProgramPath();
    return exe.empty() ? std::string() : Parent(exe);
}

std::string InstallPrefix()
{
    // An absolute PELLIX_PREFIX wins. Otherwise a program in "/opt/x/bin" gives "/opt/x", and a
    // program anywhere else is its own prefix.
    std::string prefix = EnvAbsolute("PELLIX_PREFIX");
    if (!prefix.empty())
        return StripTrailingSlash(prefix);
    const std::string dir = ProgramDir();
    if (dir.empty())
        return std::string();
    return BaseName(dir) == "bin" ? Parent(dir) : dir;
}

std::string MachineConfigDir()
{
    const std::string prefix = InstallPrefix();
    // "/usr" and "/" map to "/etc/pellix" instead of "/usr/etc/pellix" or "//etc/pellix"; an empty
    // prefix also ends at "/etc/pellix".
    if (prefix == "/usr" || prefix == "/")
        return "/etc/pellix";
    return prefix + "/etc/pellix";
}

std::string InstallLibDir() { return InstallPrefix() + "/lib/pellix"; }

std::string DataDirBeside(const std::string& folder)
{
    // Two layouts lead to a prefix: "/usr/bin" gives "/usr", and so does "/usr/lib/pellix", for
    // "/usr/share/pellix". Only an existing share folder is used; otherwise folder comes back
    // unchanged.
    std::string prefix;
    if (BaseName(folder) == "bin")
        prefix = Parent(folder);
    else if (BaseName(folder) == "pellix" && BaseName(Parent(folder)) == "lib")
        prefix = Parent(Parent(folder));
    if (!prefix.empty()) {
        const std::string data = StripTrailingSlash(prefix) + "/share/pellix";
        if (IsDirectory(data))
            return data;
    }
    return folder;
}

std::string DataDir()
{
    const std::string dir = ProgramDir();
    return dir.empty() ? dir : DataDirBeside(dir);
}

std::string HomeDir()
{
    // $HOME if absolute, else the home folder from the password database, else "/"; the result is
    // never empty.
    std::string home = EnvAbsolute("HOME");
    if (!home.empty())
        return StripTrailingSlash(home);
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir)
        return StripTrailingSlash(result->pw_dir);
    return "/";
}

std::string XdgConfigHome()
{
    // A relative or empty value is ignored as if unset.
    const std::string v = EnvAbsolute("XDG_CONFIG_HOME");
    return v.empty() ? HomeDir() + "/.config" : StripTrailingSlash(v);
}

std::string XdgDataHome()
{
    const std::string v = EnvAbsolute("XDG_DATA_HOME");
    return v.empty() ? HomeDir() + "/.local/share" : StripTrailingSlash(v);
}

std::string XdgCacheHome()
{
    const std::string v = EnvAbsolute("XDG_CACHE_HOME");
    return v.empty() ? HomeDir() + "/.cache" : StripTrailingSlash(v);
}

std::string AppConfigDir() { return XdgConfigHome() + "/pellix"; }
std::string AppDataDir() { return XdgDataHome() + "/pellix"; }
std::string AppCacheDir() { return XdgCacheHome() + "/pellix"; }

std::string DocumentsDir()
{
    const std::string home = HomeDir();
    // Reads lines such as XDG_DOCUMENTS_DIR="$HOME/Docs". Leading blanks, trailing blanks or CR
    // and one pair of quotes are removed, then a leading $HOME is replaced, giving <home>/Docs.
    // The first usable line wins; a missing file or no usable line gives <home>/Documents.
    std::ifstream in(XdgConfigHome() + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // A documents folder equal to the home folder means "not configured" to the XDG tools.
        if (!value.empty() && value[0] == '/' && StripTrailingSlash(value) != home)
            return StripTrailingSlash(value);
    }
    return home + "/Documents";
}

std::string TempDir()
{
    const std::string v = EnvAbsolute("TMPDIR");
    return v.empty() ? std::string("/tmp") : StripTrailingSlash(v);
}

// Only the location rule applies here: this format carries no major:minor for the disk rule.
std::vector<std::string> RemovableVolumesFrom(const std::string& mountsText, const std::string& user)
{
    std::vector<std::string> roots;
    for (const Mount& m : ParseMounts(mountsText))
        if (ByLocation(m.point, user))
            roots.push_back(m.point);
    SortUnique(roots);
    return roots;
}

std::vector<std::string> OpticalDrivesFrom(const std::string& mountsText)
{
    std::vector<std::string> drives;
    // Keeps mount order and the first of repeated mount points.
    for (const Mount& m : ParseMounts(mountsText))
        if (IsOptical(m) && std::find(drives.begin(), drives.end(), m.point) == drives.end())
            drives.push_back(m.point);
    return drives;
}

std::vector<std::string> RemovableVolumesFromMountInfo(const std::string& mountInfoText, const std::string& user,
                                                       const std::string& sysRoot)
{
    std::vector<std::string> roots;
    for (const Mount& m : ParseMountInfo(mountInfoText)) {
        // The disk rule skips "/" and optical mounts, so a system running from a USB disk does not
        // list its root, and a disc stays with OpticalDrives.
        if (ByLocation(m.point, user) || (m.point != "/" && !IsOptical(m) && OnRemovableDisk(sysRoot, m.majMin)))
            roots.push_back(m.point);
    }
    SortUnique(roots);
    return roots;
}

std::vector<std::string> OpticalDrivesFromMountInfo(const std::string& mountInfoText)
{
    std::vector<std::string> drives;
    for (const Mount& m : ParseMountInfo(mountInfoText))
        if (IsOptical(m) && std::find(drives.begin(), drives.end(), m.point) == drives.end())
            drives.push_back(m.point);
    return drives;
}

std::vector<NetworkMount> NetworkMountsFromMountInfo(const std::string& mountInfoText)
{
    std::vector<NetworkMount> mounts;
    for (const Mount& m : ParseMountInfo(mountInfoText)) {
        std::string share; // "//server/share..." with '/' separators
        // cifs and smb3 sources already read "//server/share". nfs sources read
        // "server:/export/path", and the colon must not come first.
        if ((m.type == "cifs" || m.type == "smb3") && m.device.rfind("//", 0) == 0 && m.device.size() > 2) {
            share = m.device;
        } else if (m.type.rfind("nfs", 0) == 0) {
            const size_t colon = m.device.find(":/");
            if (colon == std::string::npos || colon == 0)
                continue;
            // "host:/export/a" has its ":/" at index 4, giving "//host" + "/export/a".
            share = "//" + m.device.substr(0, colon) + m.device.substr(colon + 1);
        } else {
            continue;
        }
        // A bind mount of a folder inside a share names that folder in its root; a share mounted
        // from a folder down already names it in its source.
        share = WithoutTrailing(share, '/');
        const std::string root = WithoutTrailing(m.root, '/');
        // A share "//srv/data" with bind root "/sub" becomes "//srv/data/sub", unless the share
        // already ends with "/sub"; Backslashed then gives "\\srv\data\sub".
        if (root != "/" && !root.empty() && !(share.size() >= root.size() && share.ends_with(root)))
            share += root;
        mounts.push_back({Backslashed(share), WithoutTrailing(m.point, '/')});
    }
    return mounts;
}

std::vector<NetworkMount> NetworkMounts(const MountSources& sources)
{
    return NetworkMountsFromMountInfo(ReadText(sources.mountInfo));
}

std::optional<std::string> ToUncPath(const std::string& nativePath, const std::vector<NetworkMount>& mounts)
{
    // Matching is case-sensitive on '/' boundaries. With mount point "/mnt/s" for "\\srv\share",
    // "/mnt/s/a/b" leaves "/a/b" and gives "\\srv\share\a\b", and "/mnt/s" itself gives
    // "\\srv\share".
    const auto match = DeepestMount(nativePath, mounts, &NetworkMount::mountPoint, '/', false);
    if (!match)
        return std::nullopt;
    // Below a share mounted at "/" (a diskless station) the rest has no separator of its own.
    const std::string rest = !match->rest.empty() && match->rest[0] != '/' ? "/" + match->rest : match->rest;
    return match->mount->unc + Backslashed(rest);
}

std::optional<std::string> FromUncPath(const std::string& unc, const std::vector<NetworkMount>& mounts)
{
    // '/' and '\' are both accepted by turning every separator into '\' first; the name must then
    // begin with two backslashes. Server and share compare without regard to ASCII case.
    const std::string name = Backslashed(unc);
    if (name.rfind("\\\\", 0) != 0)
        return std::nullopt;
    auto match = DeepestMount(name, mounts, &NetworkMount::unc, '\\', true);
    if (!match)
        return std::nullopt;
    std::replace(match->rest.begin(), match->rest.end(), '\\', '/');
    // The rest brings its own separator, which a mount at "/" must not double.
    if (match->mount->mountPoint == "/")
        return match->rest.empty() ? std::string("/") : match->rest;
    // "\\SRV\share\x" against mount point "/mnt/s" leaves "\x", turned into "/x", giving
    // "/mnt/s/x".
    return match->mount->mountPoint + match->rest;
}

std::vector<std::string> RemovableVolumes(const MountSources& sources)
{
    std::vector<std::string> roots = RemovableVolumesFromMountInfo(ReadText(sources.mountInfo), UserName(), sources.sysRoot);
    AddFoldersFrom("PELLIX_EXTRA_VOLUMES", roots);
    // Sorted again after the extra folders are appended, so the result stays sorted and free of
    // duplicates.
    SortUnique(roots);
    return roots;
}

std::vector<std::string> OpticalDrives(const MountSources& sources)
{
    // Extra folders go after the mounted drives, skipping any already listed; nothing is sorted.
    std::vector<std::string> drives = OpticalDrivesFromMountInfo(ReadText(sources.mountInfo));
    std::vector<std::string> extra;
    AddFoldersFrom("PELLIX_EXTRA_OPTICAL_DRIVES", extra);
    for (const std::string& folder : extra)
        if (std::find(drives.begin(), drives.end(), folder) == drives.end())
            drives.push_back(folder);
    return drives;
}

} // namespace pellix::paths
