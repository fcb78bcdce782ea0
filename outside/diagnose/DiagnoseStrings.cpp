#include "DiagnoseStrings.h"

#include "core/classes/app/WinAppEx.h"
#include "platform/base/Resources.h"

CString diagnose::Str(unsigned id)
{
    CString text;
    pellix::FindString(nullptr, id, text);
    return text;
}

void diagnose::TranslateWindow(CWnd* wnd)
{
    if (CWinAppEx* app = AfxGetAppEx(); app && wnd) {
        app->SetWndNoTranslation(nullptr);
        app->Translate(wnd);
    }
}

void diagnose::ThrowBadFormat(const CString& archiveName)
{
    throw new CArchiveException(CArchiveException::badSchema, archiveName.IsEmpty() ? nullptr : archiveName.GetString());
}
