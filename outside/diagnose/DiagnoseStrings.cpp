#include "DiagnoseStrings.h"

#include "platform/base/Resources.h"

CString diagnose::Str(unsigned id)
{
    CString text;
    pellix::FindString(nullptr, id, text);
    return text;
}

void diagnose::ThrowBadFormat(const CString& archiveName)
{
    throw new CArchiveException(CArchiveException::badSchema, archiveName.IsEmpty() ? nullptr : archiveName.GetString());
}
