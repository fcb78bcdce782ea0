/*
 * Shared helpers for this library's dialogs: string lookup by id, translating a window through the
 * running application, message boxes from German UTF-8 text, and the bad-format error thrown as a
 * heap pointer.
 */
#include "DiagnoseStrings.h"

#include "core/classes/app/WinAppEx.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Resources.h"
#include "platform/ui/Wnd.h"

CString diagnose::Str(unsigned id)
{
    CString text;
    pellix::FindString(nullptr, id, text);
    return text;
}

void diagnose::TranslateWindow(CWnd* wnd)
{
    // The window is translated only when both the application and the window exist; otherwise it
    // keeps its own texts.
    if (CWinAppEx* app = AfxGetAppEx(); app && wnd) {
        app->SetWndNoTranslation(nullptr);
        app->Translate(wnd);
    }
}

int diagnose::Say(CWnd* owner, const char* germanUtf8, UINT type)
{
    const CString text = pellix::Translated(pellix::FromUtf8(germanUtf8));
    return owner ? owner->MessageBox(text, nullptr, type) : AfxMessageBox(text, type);
}

void diagnose::ThrowBadFormat(const CString& archiveName)
{
    throw new CArchiveException(CArchiveException::badSchema, archiveName.IsEmpty() ? nullptr : archiveName.GetString());
}
