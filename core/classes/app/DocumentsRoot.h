#pragma once
// Where the reading texts, book files and word lists live: one root that both the main program
// and the installer of the demo library ask, so the two can never disagree.
#include "core/classes/values/FileName.h"

namespace pellix::core {

// The registry's "DocumentPath" under the application's machine key when it is set, else the
// user's documents folder with "Morvath/Pellix" below it.
CFileName DocumentsRoot(const CString& appRegistryKey);

// The folders below a documents root.
CFileName TextsFolder(const CFileName& root);        // root/Texte
CFileName TemplatesFolder(const CFileName& root);    // root/Vorlagen/Lesetexte.book
CFileName WordListsFolder(const CFileName& root);    // root/Vorlagen

} // namespace pellix::core
