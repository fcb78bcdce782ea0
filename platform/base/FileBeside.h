#pragma once
// A save's temporary file beside the file it will replace: the save writes it completely and
// renames it over the target, so a failed save leaves the old file as it was.
#include <string>

namespace pellix {

// Created new and write-only (O_EXCL|O_NOFOLLOW: never an existing file, never through a link
// someone put under the name) as "<path>.~<pid>-<n>.part", a name no other save uses. The
// descriptor, with the name in `temporary`; or -1 with errno set.
int CreateFileBeside(const std::string& nativePath, std::string& temporary, unsigned mode = 0666);

} // namespace pellix
