#pragma once
// What a network station needs of its administrator's set-up, said in sentences when it is
// missing: the server options every logon reads, and shared folders in which this account may
// write and whose new files stay writable for the other stations (the folder's group is one of
// this account's, may write, and is handed on to new files by the set-group-id bit).
#include "core/classes/values/FileName.h"

#include <vector>

namespace pellix::core {

struct NetworkSetup {
    std::vector<CString> missingOptions; // server options ("Benutzerprofile", ...) that are not set
    CFileName profileRoot;               // the shared profiles folder; empty when profiles are local
    bool documentPathSet = false;        // the machine's "DocumentPath" names the shared documents
    CFileName documentsRoot;             // checked when it is set
};

// One sentence (translated) per thing that is missing; empty when the set-up is complete.
std::vector<CString> NetworkSetupProblems(const NetworkSetup& setup);
// The sentence for a machine whose settings name no server ("Server", "ServerPath").
CString MissingServerSettings();
// The sentences of one shared folder.
std::vector<CString> SharedFolderProblems(const CFileName& folder);

} // namespace pellix::core
