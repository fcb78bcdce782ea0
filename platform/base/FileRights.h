#pragma once
// The rights a save gives the file it puts in another's place.
#include <sys/stat.h>

namespace pellix {

// The new file `fd` about to replace the file `replaced` takes its rights: its group, then its
// mode (never a set-user or set-group bit), so a save by one member of a group that shares the
// file does not shut the others out. A group this account may not give the file gets none of the
// rights: they were meant for that group, not for the one the file was made with. 0 or the errno
// of the mode change.
int TakeRightsOf(int fd, const struct stat& replaced);

} // namespace pellix
