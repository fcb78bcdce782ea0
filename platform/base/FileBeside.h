#pragma once
// A save's temporary file beside the file it will replace: the save writes it completely and
// renames it over the target, so a failed save leaves the old file as it was.
#include "platform/base/FileRights.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace pellix {

// Created new and write-only (O_EXCL|O_NOFOLLOW: never an existing file, never through a link
// someone put under the name) as "<path>.~<pid>-<n>.part", a name no other save uses, with the
// rights a new file gets there (FileRights.h). The descriptor, with the name in `temporary`; or
// -1 with errno set.
int CreateFileBeside(const std::string& nativePath, std::string& temporary, unsigned mode = 0666);
// The same made in the open folder `folder` as "<stem>.~<pid>-<n><suffix>" (the name, relative to
// the folder, in `temporary`), opened with `access` (O_WRONLY or O_RDWR).
int CreateFileAt(int folder, const std::string& stem, const char* suffix, int access, std::string& temporary,
                 unsigned mode = 0666);

// Which file an open descriptor reads or writes (device and inode); `known` is false when none.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool known = false;
};
FileIdentity IdentityOf(int fd);

// Where a save to a native path replaces a file. A symbolic link is followed only while the
// file it ends at is still `opened` (the file the document was read from or last saved to);
// any other link (re-pointed, dangling, a ring, planted in a folder others can write) is itself
// replaced in its folder, so a save never writes outside the folder it was given.
std::string SaveTargetOf(const std::string& nativePath, const FileIdentity& opened);

// The same rule, held on the folder: `folder` is an open descriptor of the folder the save
// replaces `name` in (the caller closes it). Once the folder is open no rename of folders on the
// way can move the save elsewhere, and the target was checked in that very folder. 0 or errno.
struct SaveSpot {
    int folder = -1;
    std::string name;
};
int OpenSaveSpot(const std::string& nativePath, const FileIdentity& opened, SaveSpot& spot);

} // namespace pellix
