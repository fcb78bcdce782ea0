#pragma once
// Where the program's folders lie, without any window: the configuration folder, the per-user
// folder and default profile, and the documents folders derived by LoadBasePaths. The callers
// pass in what they read from the system, so every rule is a plain function of its inputs.
#include "core/classes/values/FileName.h"

#include <functional>

namespace pellix::app {

// <base>/Pellix/Vorlagen when that folder exists, else <base>/Vorlagen.
CFileName ConfigFolder(const CFileName& base, const std::function<bool(const CFileName&)>& folderExists);

// The per-user folder "%APPDATA%" stands for: the XDG data folder; the base folder when there is
// none.
CFileName PerUserFolder(const CString& xdgDataHome, const CFileName& base);

// The folder of the default profile below the per-user folder: <perUser>/Morvath/Pellix, never
// stacked twice when the per-user folder already ends in it.
CFileName ProfileFolder(const CFileName& perUser);

// The default profile: in network mode <base>/LastData.pdt; stand-alone <profile folder>/LastData.pdt
// when that folder exists or could be made (makeFolder), else <base>/LastData.pdt.
CFileName DefaultProfilePath(const CFileName& base, const CFileName& perUser, bool networkMode,
                             const std::function<bool(const CFileName&)>& makeFolder);

struct BasePaths {
    CFileName documents;
    CFileName texte;
    CFileName vorlagen;
    CFileName wortlisten;
};

// LoadBasePaths' folders. A non-empty "DocumentPath" sets the documents root and keeps the folders
// given in `current` (those still empty follow the root); otherwise the root is the network base folder (network mode, with
// the folders below <root>/Pellix) or the shared documents root, and the folders follow it.
BasePaths DeriveBasePaths(const CString& documentPath, bool networkMode, const CFileName& networkBase,
                          const CFileName& sharedDocuments, const BasePaths& current);

// The C run-time locale the registry's "Codepage" value asks for: "<Interface>" stands for the
// interface language's folder name with '_' made '-', and an empty value is "C".
CString CodepageLocale(const CString& codepage, const CString& interfaceFolder);

} // namespace pellix::app
