#pragma once
// Where the reading texts, book files and word lists live: one root that both the main program
// and the installer of the demo library ask, so the two can never disagree.
#include "core/classes/values/FileName.h"

namespace pellix::core {

// The registry's "DocumentPath" under the application's machine key when it is set, else the
// user's documents folder with "Morvath/Pellix" below it.
CFileName DocumentsRoot(const CString& appRegistryKey);
// That "DocumentPath" alone, with '/' separators and no trailing one; empty when it is not set.
CFileName MachineDocumentPath(const CString& appRegistryKey);

// The folders below a documents root.
CFileName TextsFolder(const CFileName& root);        // root/Texte
CFileName TemplatesFolder(const CFileName& root);    // root/Vorlagen/Lesetexte.book
CFileName WordListsFolder(const CFileName& root);    // root/Vorlagen

// Copies the files of a library image (a documents root in miniature, such as the demo library)
// into `root`, adding only what is missing: a file the user has is never replaced or deleted, and
// a second run changes nothing. Each file is written beside its target and renamed. False with
// `error` set at the first file that cannot be written; `added` counts the files copied.
bool AddMissingLibraryFiles(const CFileName& image, const CFileName& root, int& added, CString& error);

} // namespace pellix::core
