#include "pellix/books/TextListeCltl.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/text/TextContents.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/TextEditorDlg.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/books/BookRules.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"

namespace {
constexpr UINT kIdsChooseChapter = 61242; // "Wählen Sie das Kapitel aus, das sie bearbeiten wollen."
constexpr UINT kIdsLocked = 61569;        // "Texte können momentan nicht bearbeitet werden, ..."
constexpr UINT kIdsEditTexts = 22126;     // "Texte bearbeiten"
constexpr UINT kIdsError = 27020;
constexpr char kTextsLock[] = "EDIT_TEXTE";
constexpr int kLockBuffer = 1000;

CStatusBar* MainStatusBar()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->GetStatusBar() : nullptr;
}
} // namespace

IMPLEMENT_DYNAMIC(CTextListeCltl, CListCtrlEx)

BEGIN_MESSAGE_MAP(CTextListeCltl, CListCtrlEx)
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CTextListeCltl::CTextListeCltl() = default;

CTextListeCltl::~CTextListeCltl() = default;

void CTextListeCltl::SetImageListAndColumns(CImageList* pImageList)
{
    m_pImageList = pImageList;
    SetImageList(pImageList, LVSIL_NORMAL);
    SetImageList(pImageList, LVSIL_SMALL);
    SetImageList(pImageList, LVSIL_STATE);
    if (GetColumnCount() > 0)
        return;
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES);
    AddColumn(-1, kColChapter, 200);
    AddColumn(-1, kColWords, 50);
    AddColumn(-1, kColDescription, 400);
}

int CTextListeCltl::IconOf(CTextContents* chapter, int* iconOut)
{
    int icon = static_cast<int>(kDefaultIcon);
    if (chapter) {
        int mapped = 0;
        if (m_mapIcons.Lookup(chapter->m_IDText.ConvertIDToString(), mapped))
            icon = mapped;
    }
    if (iconOut)
        *iconOut = icon;
    return icon;
}

void CTextListeCltl::FillRow(CTextContents* chapter, int row, int icon)
{
    const auto* images = dynamic_cast<CImageListEx*>(m_pImageList);
    SetItemImage(row, images ? images->GetNItemFromRessID(icon) : 0);
    SetItemText(row, 0, chapter->m_Titel);
    CString words;
    words.Format("%d", chapter->GetNWords());
    SetItemText(row, 1, words);
    SetItemText(row, 2, chapter->m_Beschreibung);
}

int CTextListeCltl::InsertTextRow(CTextContents* chapter, int index, int* iconOut)
{
    if (!chapter)
        return -1;
    const int icon = IconOf(chapter, iconOut);
    const int row = InsertItem(index, chapter->m_Titel);
    if (row < 0)
        return -1;
    FillRow(chapter, row, icon);
    SetItemData(row, 0);
    return row;
}

int CTextListeCltl::UpdateTextRow(CTextContents* chapter, int index, int* iconOut)
{
    if (!chapter || index < 0 || index >= GetItemCount())
        return -1;
    FillRow(chapter, index, IconOf(chapter, iconOut));
    return index;
}

int CTextListeCltl::EditText(int index)
{
    if (m_pDoc && !m_pDoc->CheckEditRights(GetParent(), FALSE))
        return IDCANCEL;
    if (index < 0) {
        ::MessageBox(GetSafeHwnd(), pellix::panes::TranslatedText(kIdsChooseChapter),
                     pellix::panes::TranslatedText(kIdsError), MB_OK | MB_ICONERROR);
        return IDCANCEL;
    }
    CEditorDoc project;
    project.m_bAutoDelete = FALSE;
    if (!project.OnOpenDocument(m_strProjectPath) || project.SetActiveBook(static_cast<INT_PTR>(m_nBookIndex)) == 0)
        return IDCANCEL;
    CBook* book = project.GetActiveBook();
    if (!book)
        return IDCANCEL;
    bool isNew = false;
    INT_PTR chapter = index;
    if (index >= GetItemCount()) {
        chapter = project.AddText("", "", "", -1);
        isNew = true;
    }
    if (chapter < 0 || project.SetActiveKapitel(chapter) == 0)
        return IDCANCEL;

    CWinAppEx* app = AfxGetAppEx();
    char holder[kLockBuffer] = {};
    if (app && !app->LockRessource(kTextsLock, holder, kLockBuffer - 1)) {
        CString user, computer;
        pellix::books::LockHolder(holder, user, computer);
        ::MessageBox(GetSafeHwnd(),
                     pellix::books::LockMessage(pellix::panes::TranslatedText(kIdsLocked), user, computer),
                     CString(CStringEx(kIdsEditTexts)), MB_OK | MB_ICONINFORMATION);
        return IDCANCEL;
    }
    project.SetPathName(m_strProjectPath, FALSE);
    CTextEditorDlg editor(&project, MainStatusBar(), this);
    editor.m_bShowResegment = isNew ? 0 : 1;
    const INT_PTR result = editor.DoModal();
    if (result == IDOK) {
        // The dialog saved what it changed.
        project.SetModifiedFlag(FALSE);
        if (isNew) {
            if (m_pDoc)
                m_pDoc->UpdateViews(pellix::panes::RunningLeftView(), 0);
        } else if (CTextContents* active = project.GetActiveKapitel()) {
            UpdateTextRow(active, index);
        }
    }
    if (app)
        app->UnLockRessource(kTextsLock);
    return result == IDOK ? IDOK : IDCANCEL;
}

void CTextListeCltl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    const int row = GetRowFromY(point.y);
    if (row < 0)
        return;
    if (GetItemData(row) != 0) {
        CListCtrlEx::OnLButtonDblClk(nFlags, point);
        return;
    }
    EditText(row);
}
