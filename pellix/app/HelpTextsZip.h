#pragma once
// The help texts of one language as a ZIP archive, for a therapist who hands them out. The
// archive is flat: every file of the help folder under its own name, the German umlauts and ß
// written as "[u]", "[U]", "[a]", "[A]", "[o]", "[O]" and "[ss]" so that any unpacker shows the
// names alike.
#include "platform/base/String.h"

namespace pellix {

// The entry name of a help file (a Windows-1252 file name without folder).
CString HelpTextEntryName(const CString& fileName);

// Writes every regular file of `folder` into a new archive at `zipPath` (through a temporary
// file: the target is replaced only by a complete archive). Files that cannot be read are left
// out. False when the archive could not be written.
bool WriteHelpTextsZip(const CString& folder, const CString& zipPath);

} // namespace pellix
