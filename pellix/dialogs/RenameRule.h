#pragma once
// When a new name may be taken, without a window.
#include "platform/base/String.h"

namespace pellix::dialogs {

// Where a word list of that name lives: the word-list folder, the name trimmed, the lists' suffix.
CString NewListPath(const CString& strListFolder, const CString& strNewName, const CString& strSuffix);
// OK is offered for the same name in other capitals, else for a name that is not empty and whose
// file does not exist yet.
bool NewNameAcceptable(const CString& strOldName, const CString& strNewName, bool bTargetExists);
// nMaxChars 0: no limit.
bool WithinLimit(const CString& strName, int nMaxChars);

} // namespace pellix::dialogs
