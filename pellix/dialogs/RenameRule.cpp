/*
 * Pure checks for a rename: the new word list's path, whether a name may be accepted, and whether
 * it fits a limit.
 */
#include "pellix/dialogs/RenameRule.h"

#include "core/classes/values/FileName.h"

namespace pellix::dialogs {

CString NewListPath(const CString& strListFolder, const CString& strNewName, const CString& strSuffix)
{
    CString name = strNewName;
    name.Trim();
    return (CFileName(strListFolder) ^ (name + strSuffix));
}

bool NewNameAcceptable(const CString& strOldName, const CString& strNewName, bool bTargetExists)
{
    CString name = strNewName;
    name.Trim();
    // The same name in other capitals passes even though its file exists, so " TIERE " is accepted
    // for "Tiere".
    if (name.CompareNoCase(strOldName) == 0)
        return true;
    return !name.IsEmpty() && !bTargetExists;
}

bool WithinLimit(const CString& strName, int nMaxChars)
{
    return nMaxChars <= 0 || strName.GetLength() <= nMaxChars;
}

} // namespace pellix::dialogs
