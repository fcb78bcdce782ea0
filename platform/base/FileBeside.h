#pragma once
// A save's temporary file beside the file it will replace: the save writes it completely and
// renames it over the target, so a failed save leaves the old file as it was.
#include "platform/base/FileRights.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pellix {

// Which file an open descriptor reads or writes (device and inode); `known` is false when none.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool known = false;
};
FileIdentity IdentityOf(int fd);

// Created new and write-only (O_EXCL|O_NOFOLLOW: never an existing file, never through a link
// someone put under the name) as "<path>.~<pid>-<n>-<random>.part", a name no other save uses, with the
// rights a new file gets there (FileRights.h). The descriptor, with the name in `temporary`; or
// -1 with errno set.
int CreateFileBeside(const std::string& nativePath, std::string& temporary, unsigned mode = 0666);
// The same made in the open folder `folder` as "<stem>.~<pid>-<n>-<random><suffix>" (the name, relative to
// the folder, in `temporary`), opened with `access` (O_WRONLY or O_RDWR).
int CreateFileAt(int folder, const std::string& stem, const char* suffix, int access, std::string& temporary,
                 unsigned mode = 0666);

// Writes the bytes as the whole file at the native path: into a file made as above, flushed to
// the disk and renamed over the path, so a failed write (a full disk) leaves what stood there and
// no piece of the new text. A link under the name is replaced, never followed; a file replaced
// gives the new one its rights (TakeRightsOf). 0, or the errno of what failed.
int ReplaceFileWhole(const std::string& nativePath, std::string_view bytes);
// The same for the file `name` in the open folder `folder` (AT_FDCWD: `name` is a path), so that a
// caller that opened the folder without following links writes nowhere else.
int ReplaceFileAt(int folder, const std::string& name, std::string_view bytes);
// Writes the bytes as a new file in the open folder `folder`, never over another: as
// "<stem><suffix>", or where that name is taken (by another process that chose it in the same
// moment) "<stem> (2)<suffix>" and so on. The file is written whole beside it first and only then
// takes its name, so no half of it is ever found under the name. 0 with the name taken in `name`,
// or the errno of what failed.
int WriteNewFileAt(int folder, const std::string& stem, const std::string& suffix, std::string_view bytes,
                   std::string& name, unsigned mode = 0666);
// One file of a save that changes several files together (a compiled book and its texts), each in
// an open folder the caller keeps open until Finish: every file is first written whole beside its
// target, then each is put in place, and what stood there is kept until Finish so that a later
// step that fails can put it back. Finish (or the destructor) drops what is no longer needed.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile() { Finish(); }
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Writes the bytes as a temporary beside `name` in `folder` (made as CreateFileAt makes one,
    // flushed to the disk). As a save of that file alone, a file under the name this account may not
    // write is refused (EACCES) and so is a folder (EISDIR); a link is replaced, never followed.
    // 0, or the errno of what failed (nothing is left then).
    int Stage(int folder, const std::string& name, std::string_view bytes);
    // Puts the staged file in the name's place in one step; what stood there stays under another
    // name for Undo. Where the file system has no exchange of two names (exFAT, a network share),
    // that is a hard link or, without hard links, the old file moved aside just before. 0, or the
    // errno (the staged file is gone then, the name holds what it held).
    int Commit();
    // After Commit: puts back what stood there (removes the new file where nothing stood), as
    // long as the name still holds the file Commit put there. 0, or the errno of what failed.
    int Undo();
    // Removes the temporary that was not put in place, or what the committed file replaced.
    void Finish();

private:
    int m_folder = -1;
    std::string m_name;
    std::string m_temp; // the staged file; after Commit, where what stood there is kept (may be empty)
    struct stat m_written {};
    enum class State { Empty, Staged, Committed } m_state = State::Empty;
};

// Work the program could not store, kept as a file where the user chose (a typed text while the
// server is gone): ReplaceFileWhole, except that an existing file this account may not write
// stays as it is (EACCES), as it would refuse being opened for writing. 0 or the errno.
int WriteKeptFile(const std::string& nativePath, std::string_view bytes);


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
