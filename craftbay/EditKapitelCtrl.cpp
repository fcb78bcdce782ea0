/*
 * Loads chapter text files into the edit control, either through LoadFile or from a file dropped
 * on the control. When the control's parent is a view of an editor project, a dropped file's text
 * is also copied into that project's active chapter, the project is marked modified and its other
 * views are told.
 */
#include "craftbay/EditKapitelCtrl.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/KapitelEditModel.h"
#include "craftbay/TextImport.h"

#include "platform/ui/DropFiles.h"
#include "platform/ui/FrameWnd.h"

#include <string>

BEGIN_MESSAGE_MAP(CEditKapitelCtrl, CSymbolEdit)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

int CEditKapitelCtrl::LoadFile(const CString& path)
{
    CString text, refused;
    // An unreadable file is reported as file-not-found. Text with a character that has no
    // Windows-1252 form is refused, and the offending characters in refused are named after text
    // 22016.
    switch (craftbay::ReadChapterTextFile(path, text, refused)) {
    case craftbay::TextImportResult::CannotRead: {
        CFileException error(CFileException::fileNotFound, -1, path);
        error.ReportError();
        return 0;
    }
    case craftbay::TextImportResult::NoWindows1252Form:
        ::MessageBox(GetSafeHwnd(), CString(CStringEx(22016)) + " " + refused, CStringEx(27020), MB_OK);
        return 0;
    case craftbay::TextImportResult::Ok: break;
    }
    const CString forbidden = CKapitelEditModel::ForbiddenCharacters();
    // A single forbidden character is enough to ask. OK strips every character of the forbidden
    // set from the text, while Cancel leaves the control's old text untouched.
    if (CKapitelEditModel::FirstForbidden(text) >= 0) {
        if (::MessageBox(GetSafeHwnd(), CString(CStringEx(22017)) + " " + forbidden, CStringEx(27020), MB_OKCANCEL) !=
            IDOK)
            return 0;
        for (const char ch : forbidden.View())
            text.Remove(ch);
    }
    SetWindowText(text);
    return 1;
}

void CEditKapitelCtrl::OnDropFiles(HDROP hDropInfo)
{
    // With a null buffer DragQueryFile answers the first file's length without its terminator. The
    // buffer gets one more char for the terminator and is then trimmed back to length.
    const UINT length = DragQueryFile(hDropInfo, 0, nullptr, 0);
    std::string path;
    if (length > 0 && length <= kMaxDropPath) {
        path.resize(length + 1);
        DragQueryFile(hDropInfo, 0, path.data(), length + 1);
        path.resize(length);
    }
    // Releases the drop handle on every path, including an empty or overlong name, so it comes
    // before any return.
    DragFinish(hDropInfo);
    if (path.empty())
        return;
    const CString file(path);
    const int dot = file.ReverseFind('.');
    // Only the part after the last dot counts, compared without case: "notes.Txt" loads, but
    // "notes" or "a.txt.bak" is ignored.
    if (dot < 0 || file.Mid(dot + 1).CompareNoCase("TXT") != 0 || !LoadFile(file))
        return;
    // Outside a view, or with no active chapter, the loaded text stays only in the control.
    CView* view = DYNAMIC_DOWNCAST(CView, GetParent());
    CEditorDoc* project = view ? DYNAMIC_DOWNCAST(CEditorDoc, view->GetDocument()) : nullptr;
    CTextContents* chapter = project ? project->GetActiveKapitel() : nullptr;
    if (!chapter)
        return;
    GetWindowText(chapter->m_Text);
    project->SetModifiedFlag();
    // Hint 3 goes to every view but the one holding this control.
    project->UpdateAllViews(view, 3);
}
