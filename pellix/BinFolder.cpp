#include "pellix/BinFolder.h"

#include "pellix/ProfileLists.h"
#include "platform/base/FileRights.h"
#include "platform/base/FileSystem.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace pellix::books {

namespace {

constexpr char kBinSuffix[] = ".bin";

// FAT and exFAT keep no modes: every file shows the mount's mask, execute bits included, so
// there the bits say nothing of what the file is.
bool KeepsNoModes(int fd)
{
    constexpr long kMsdosMagic = 0x4d44, kExfatMagic = 0x2011BAB0;
    struct statfs info {};
    return ::fstatfs(fd, &info) == 0 && (info.f_type == kMsdosMagic || info.f_type == kExfatMagic);
}
constexpr UINT kIdsQuestionsExt = 27134; // ".frg"

bool Contains(const std::vector<gid_t>& groups, gid_t gid)
{
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Whether the account is in the group: the running one by its own credentials, any other by the
// account database (its primary group, then the groups that list it).
bool InGroup(uid_t uid, gid_t gid)
{
    if (uid == ::geteuid()) {
        if (::getegid() == gid)
            return true;
        const int n = ::getgroups(0, nullptr);
        std::vector<gid_t> groups(static_cast<size_t>(std::max(n, 0)));
        const int got = n > 0 ? ::getgroups(n, groups.data()) : 0;
        groups.resize(static_cast<size_t>(std::max(got, 0)));
        return Contains(groups, gid);
    }
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* account = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &account) != 0 || !account)
        return false;
    if (account->pw_gid == gid)
        return true;
    int count = 64;
    std::vector<gid_t> groups;
    // getgrouplist says how many there are when the room was too small: the second try fits.
    for (int attempt = 0; attempt < 2; ++attempt) {
        groups.resize(static_cast<size_t>(std::clamp(count, 1, 65536)));
        count = static_cast<int>(groups.size());
        if (::getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<size_t>(std::max(count, 0)));
            return Contains(groups, gid);
        }
    }
    return false;
}

// Whether the account may write a file of that owner, group and mode, as the mode bits decide.
bool MayWrite(uid_t uid, uid_t owner, gid_t group, mode_t mode)
{
    if (uid == 0)
        return true;
    if (uid == owner)
        return (mode & S_IWUSR) != 0;
    if (InGroup(uid, group))
        return (mode & S_IWGRP) != 0;
    return (mode & S_IWOTH) != 0;
}

// The folder lets in whom the profile lets write it; reading follows the profile's reading.
mode_t FolderModeFor(mode_t profile)
{
    mode_t mode = S_IRWXU;
    if (profile & S_IRGRP)
        mode |= S_IRGRP | S_IXGRP;
    if (profile & S_IWGRP)
        mode |= S_IWGRP | S_IXGRP;
    if (profile & S_IROTH)
        mode |= S_IROTH | S_IXOTH;
    if (profile & S_IWOTH)
        mode |= S_IWOTH | S_IXOTH;
    return mode;
}

// A kept file has the profile's rights: whoever may read or write the profile may read or
// replace it. Never more than reading and writing: it holds data.
mode_t FileModeFor(mode_t profile)
{
    return (profile & 0666) | S_IRUSR | S_IWUSR;
}

bool IsPlainName(const CString& name)
{
    return !name.IsEmpty() && name != "." && name != ".." && name.Find('/') < 0 && name.Find('\\') < 0;
}

} // namespace

CString BinFolderOf(const CString& profilePath)
{
    return profilePath.IsEmpty() ? CString() : profilePath + kBinSuffix;
}

CString KeptQuestionsName(const CObject* object)
{
    const auto* book = dynamic_cast<const CBook*>(object);
    if (!book)
        return CString();
    CString ext;
    ext.LoadString(kIdsQuestionsExt);
    return book->m_ID.ConvertIDToString() + ext;
}

CString KeptDivisionsName(const CObject* object)
{
    if (const auto* book = dynamic_cast<const CBook*>(object))
        return book->m_ID.ConvertIDToString() + ".div";
    if (const auto* chapter = dynamic_cast<const CTextContents*>(object))
        return chapter->m_IDText.ConvertIDToString() + ".div";
    return CString();
}

void LetGoOfKeptFiles(CTrashList& bin, const CObject* object)
{
    bin.LetGoOfKept(KeptQuestionsName(object));
    bin.LetGoOfKept(KeptDivisionsName(object));
}

CBinFolder::CBinFolder(const CString& folder, bool make)
{
    const std::string native = pellix::ToNativePath(folder);
    const size_t suffix = sizeof kBinSuffix - 1;
    if (native.size() <= suffix || native.compare(native.size() - suffix, suffix, kBinSuffix) != 0)
        return;
    // The profile's rights; a profile not stored yet gets those of a new file in its folder, and
    // so does what is kept for it meanwhile: in a folder the stations share through its group,
    // the other members read back what this account keeps before the profile is first stored.
    const std::string profilePath = native.substr(0, native.size() - suffix);
    struct stat profile {};
    if (::stat(profilePath.c_str(), &profile) == 0 && S_ISREG(profile.st_mode)) {
        m_profileOwner = profile.st_uid;
        m_profileGroup = profile.st_gid;
        m_profileMode = profile.st_mode & 0777;
    } else {
        // What a save gives a new file there (platform/base/FileRights.h): the folder's group
        // when it hands its group on, the group's rights when the stations share it. The rest
        // of the umask's rights come with the profile's first store (SweepKeptFiles).
        struct stat parent {};
        const size_t slash = profilePath.find_last_of('/');
        const std::string parentPath =
            slash == std::string::npos ? "." : slash == 0 ? "/" : profilePath.substr(0, slash);
        const bool found = ::stat(parentPath.c_str(), &parent) == 0 && S_ISDIR(parent.st_mode);
        m_profileOwner = ::geteuid();
        m_profileGroup = found && (parent.st_mode & S_ISGID) ? parent.st_gid : ::getegid();
        m_profileMode = S_IRUSR | S_IWUSR;
        if (found && pellix::IsGroupSharedFolder(parent.st_mode))
            m_profileMode |= S_IRGRP | S_IWGRP;
    }
    // Made for this account alone: it takes the profile's rights below, once it is checked.
    if (const int made = make ? pellix::MakeFolderAt(AT_FDCWD, native, S_IRWXU) : 0; made != 0 && made != EEXIST)
        return;
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    bool usable = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    const bool ours = usable && st.st_uid == ::geteuid();
    if (ours) {
        // Ours: it takes the profile's rights, its group first, so that new files inherit it.
        GiveToProfileOwner(fd);
        mode_t want = FolderModeFor(m_profileMode);
        if ((want & S_IRWXG) && st.st_gid != m_profileGroup && ::fchown(fd, static_cast<uid_t>(-1), m_profileGroup) != 0)
            want &= ~static_cast<mode_t>(S_IRWXG);
        if (want & S_IRWXG)
            want |= S_ISGID;
        if ((st.st_mode & 07777) != want)
            ::fchmod(fd, want);
        usable = ::fstat(fd, &st) == 0;
    }
    // Whoever made it may write the profile, and it lets in nobody the profile keeps out.
    const bool anyone = (m_profileMode & S_IWOTH) != 0;
    const bool group = anyone || (st.st_gid == m_profileGroup && (m_profileMode & S_IWGRP));
    usable = usable && (ours || MayWrite(st.st_uid, m_profileOwner, m_profileGroup, m_profileMode))
             && (!(st.st_mode & S_IWOTH) || anyone) && (!(st.st_mode & S_IWGRP) || group);
    if (!usable) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

void CBinFolder::GiveToProfileOwner(int fd) const
{
    // Root (an administrator's session) works for the profile's owner: what it makes there must
    // stay the owner's to read, replace and sweep.
    if (::geteuid() == 0 && m_profileOwner != 0 && ::fchown(fd, m_profileOwner, static_cast<gid_t>(-1)) != 0) {
        // Nothing more to try: the file stays root's, as any file root makes there.
    }
}

CBinFolder::~CBinFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

CString CBinFolder::PathOf(const CString& name) const
{
    if (m_fd < 0 || !IsPlainName(name))
        return CString();
    return CString(("/proc/self/fd/" + std::to_string(m_fd) + "/").c_str()) + name;
}

bool CBinFolder::HasFile(const CString& name) const
{
    struct stat st {};
    return m_fd >= 0 && IsPlainName(name)
           && ::fstatat(m_fd, pellix::ToNativePath(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

int CBinFolder::OpenKept(const CString& name) const
{
    if (m_fd < 0 || !IsPlainName(name))
        return -1;
    const int fd = ::openat(m_fd, pellix::ToNativePath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Whoever may write the profile may put a file here under any name: only one such account's
    // data file of its own is taken, never another's file linked in or anything meant to run.
    struct stat st {};
    const mode_t data = KeepsNoModes(fd) ? 0777 : 0666;
    const bool kept = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1
                      && (st.st_mode & 07777 & ~data) == 0
                      && (st.st_uid == ::geteuid() || MayWrite(st.st_uid, m_profileOwner, m_profileGroup, m_profileMode));
    if (!kept) {
        ::close(fd);
        return -1;
    }
    return fd;
}

CKeptFile::CKeptFile(const CBinFolder& folder, const CString& name) : m_fd(folder.OpenKept(name)) {}

CKeptFile::~CKeptFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

CString CKeptFile::Path() const
{
    return m_fd < 0 ? CString() : CString(("/proc/self/fd/" + std::to_string(m_fd)).c_str());
}

bool CBinFolder::Remove(const CString& name) const
{
    return m_fd >= 0 && IsPlainName(name) && ::unlinkat(m_fd, pellix::ToNativePath(name).c_str(), 0) == 0;
}

void CBinFolder::Share(const CString& name) const
{
    if (m_fd < 0 || !IsPlainName(name))
        return;
    const int fd = ::openat(m_fd, pellix::ToNativePath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    // Only a data file of this account's with one name, as the program keeps them: a file of its
    // elsewhere linked in under another name would be opened to the group by its rights, and a
    // program or a set-id file would become one the bin takes as kept.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1
        && (st.st_mode & 07777 & ~static_cast<mode_t>(0666)) == 0) {
        GiveToProfileOwner(fd);
        mode_t mode = FileModeFor(m_profileMode);
        if ((mode & S_IRWXG) && st.st_gid != m_profileGroup && ::fchown(fd, static_cast<uid_t>(-1), m_profileGroup) != 0)
            mode &= ~static_cast<mode_t>(S_IRWXG);
        if ((st.st_mode & 07777) != mode)
            ::fchmod(fd, mode);
    }
    ::close(fd);
}

void SweepKeptFiles(CTrashList& bin, const CString& profilePath)
{
    const std::vector<CString> letGo = bin.TakeLetGoKept();
    // Opened even with nothing to sweep: a folder of this account's takes the rights the profile
    // has after the save, so whoever may write the profile from now on may use it.
    const CBinFolder folder(BinFolderOf(profilePath), false);
    if (!folder.IsOpen() || letGo.empty())
        return;
    std::set<std::string> held;
    for (POSITION p = bin.GetHeadPosition(); p;) {
        const CObject* object = bin.GetAt(p);
        bin.GetNextInfo(p);
        held.emplace(KeptQuestionsName(object).View());
        held.emplace(KeptDivisionsName(object).View());
    }
    for (const CString& name : letGo)
        if (!held.count(std::string(name.View())))
            folder.Remove(name);
}

} // namespace pellix::books
