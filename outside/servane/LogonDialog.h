#pragma once
// The profile choice at logon: the profiles of the root, those held elsewhere marked in use and
// not selectable, and (when the administrator allows it) a field for a new profile's name. When
// the dialog asks again, a line above the list says why. Object names "profiles", "newName" and
// "notice" let the test clients answer it.
#include <optional>
#include <string>
#include <vector>

namespace servane {

struct ProfileEntry {
    std::string fileName; // UTF-8
    bool inUse = false;
};

// The chosen file name (an existing entry or the typed new name); "" when the learner confirmed
// without choosing one; nullopt when cancelled. `notice` (Windows-1252) is shown when not empty.
std::optional<std::string> ChooseProfile(const std::vector<ProfileEntry>& entries, bool allowNew,
                                         const std::string& notice);

} // namespace servane
