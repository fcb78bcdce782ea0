#pragma once
// The profile choice at logon: the profiles of the root, those held elsewhere marked in use and
// not selectable, and (when the administrator allows it) a field for a new profile's name.
// Object names "profiles", "newName" let the test clients answer it.
#include <optional>
#include <string>
#include <vector>

namespace servane {

struct ProfileEntry {
    std::string fileName; // UTF-8
    bool inUse = false;
};

// The chosen file name (an existing entry or the typed new name), nullopt when cancelled.
std::optional<std::string> ChooseProfile(const std::vector<ProfileEntry>& entries, bool allowNew);

} // namespace servane
