#pragma once
// The rights of what the program makes, in one place: every file and folder it creates, every
// copy and every save that puts a file in another's place takes its rights from here.
//
// - A new file or folder keeps what the umask leaves of the mode asked for, except in a folder
//   the stations share through its group (IsGroupSharedFolder): there it is also the group's to
//   read and change (and to enter, for a folder), whatever the umask took away.
// - A file that replaces another takes that one's rights (TakeRightsOf).
// - Nothing the program makes has a set-user-id, set-group-id or sticky bit of its own choosing;
//   a folder made in a set-group-id folder keeps the set-group-id bit the system gives it, so
//   what is made inside stays the shared group's.
#include <sys/stat.h>

#include <string>

namespace pellix {

// Whether a folder of this mode is one the stations share through its group: set-group-id and
// the group's to add to, as the network set-up asks for.
constexpr bool IsGroupSharedFolder(unsigned mode)
{
    return (mode & (S_ISGID | S_IWGRP)) == (S_ISGID | S_IWGRP);
}

// Gives the file or folder `made` (an open descriptor of what this process just created with
// `mode`) its rights by the rule above. `folder` is an open descriptor of the folder it was made
// in, or AT_FDCWD with `path` (the path it was made under) naming that folder.
void GiveNewRights(int made, int folder, const std::string& path, unsigned mode);

// Makes the folder `name` in the open folder `parent` (AT_FDCWD: a path) by the rule. 0, or the
// errno (EEXIST when the name is taken, by a folder or anything else).
int MakeFolderAt(int parent, const std::string& name, unsigned mode = 0777);
// The folder at the native path and every missing folder above it, each made by the rule. 0 when
// the folder is there afterwards, else the errno (ENOTDIR when a file or a link to one stands on
// the way).
int MakeFolders(const std::string& nativePath);

// The new file `fd` about to replace the file `replaced` takes its rights: its group, then its
// mode (never a set-user or set-group bit), so a save by one member of a group that shares the
// file does not shut the others out. A group this account may not give the file gets none of the
// rights: they were meant for that group, not for the one the file was made with. 0 or the errno
// of the mode change.
int TakeRightsOf(int fd, const struct stat& replaced);

} // namespace pellix
