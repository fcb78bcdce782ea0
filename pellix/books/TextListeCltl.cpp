/*
 * Shows a book's chapters and keeps a vector of chapter ids parallel to the rows, so each row can
 * be matched to its chapter again later. InsertRow and UpdateTextRow fill and refresh rows from
 * CTextContents. FitChapterColumn sizes the heading column after each change. EditText checks
 * rights and takes the texts lock. It then reopens the project through OpenBook, finds the chapter
 * by the row's id and runs CTextEditorDlg. Afterwards it either refreshes one row and keeps the
 * project's new stamp, or has the document redraw every view.
 */
#include "pellix/books/TextListeCltl.h"

#include "core/classes/text/TextContents.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/TextEditorDlg.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/books/BookRules.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"

#include <algorithm>

namespace {
// Widths in pixels. The chapter width is also the smallest width FitChapterColumn allows for that
// column.
constexpr int kChapterColumnWidth = 200, kWordsColumnWidth = 50, kDescriptionColumnWidth = 400;
constexpr UINT kIdsChooseChapter = 61242; // "Wählen Sie das Kapitel aus, das Sie bearbeiten wollen."
constexpr UINT kIdsError = 27020;

// The editor dialog gets the main frame's status bar, or null when the main window is not a
// CMainFrame.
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
    // The pointer is kept because FillRow maps icon resource ids through it on every row.
    m_pImageList = pImageList;
    SetImageList(pImageList, LVSIL_NORMAL);
    SetImageList(pImageList, LVSIL_SMALL);
    SetImageList(pImageList, LVSIL_STATE);
    // The columns are added once only, so a later call just swaps the image lists.
    if (GetColumnCount() > 0)
        return;
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES);
    AddColumn(-1, kColChapter, kChapterColumnWidth);
    AddColumn(-1, kColWords, kWordsColumnWidth);
    AddColumn(-1, kColDescription, kDescriptionColumnWidth);
}

int CTextListeCltl::IconOf(CTextContents* chapter, int* iconOut)
{
    // A null chapter, or one whose id string is not in m_mapIcons, gets kDefaultIcon.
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
    // Only a CImageListEx can turn a resource id into an image index; with any other image list
    // the row shows image 0.
    SetItemImage(row, images ? images->GetNItemFromRessID(icon) : 0);
    SetItemText(row, 0, chapter->m_Titel);
    CString words;
    words.Format("%d", chapter->GetNWords());
    SetItemText(row, 1, words);
    SetItemText(row, 2, chapter->m_Beschreibung);
}

int CTextListeCltl::InsertTextRow(CTextContents* chapter, int index, int* iconOut)
{
    const int row = InsertRow(chapter, index, iconOut);
    FitChapterColumn();
    return row;
}

int CTextListeCltl::InsertRow(CTextContents* chapter, int index, int* iconOut)
{
    if (!chapter)
        return -1;
    const int icon = IconOf(chapter, iconOut);
    // Rows put in or taken out past this list leave the ids unknown rather than wrong.
    if (m_chapterIds.size() != static_cast<size_t>(GetItemCount()))
        m_chapterIds.assign(static_cast<size_t>(GetItemCount()), CGUID());
    const int row = InsertItem(index, chapter->m_Titel);
    if (row < 0)
        return -1;
    // The id goes in at the row InsertItem returned, which can differ from the index that was
    // asked for (for example an index past the end).
    m_chapterIds.insert(m_chapterIds.begin() + row, chapter->m_IDText);
    FillRow(chapter, row, icon);
    // Item data 0 marks a chapter row, and only those rows open the editor on a double-click.
    SetItemData(row, 0);
    return row;
}

int CTextListeCltl::UpdateTextRow(CTextContents* chapter, int index, int* iconOut)
{
    if (!chapter || index < 0 || index >= GetItemCount())
        return -1;
    FillRow(chapter, index, IconOf(chapter, iconOut));
    // The id is only replaced while the vector is still in step with the rows.
    if (m_chapterIds.size() == static_cast<size_t>(GetItemCount()))
        m_chapterIds[static_cast<size_t>(index)] = chapter->m_IDText;
    FitChapterColumn();
    return index;
}

void CTextListeCltl::ShowChapters(const CBook* book)
{
    // Rows and ids are cleared together so they stay in step; a null book leaves the list empty.
    DeleteAllItems();
    m_chapterIds.clear();
    for (int i = 0; book && i < book->m_nText; ++i)
        InsertRow(&book->m_pTexte[i], i, nullptr);
    FitChapterColumn();
}

void CTextListeCltl::FitChapterColumn()
{
    // A heading may take 40 characters, more than the column's first width shows. The column
    // grows to the longest one while the word count and a part of the description stay in
    // view, and never shrinks below its first width.
    constexpr int kIconAndMargins = 28, kDescriptionKept = 150;
    if (GetColumnCount() == 0)
        return;
    int widest = 0;
    if (CDC* dc = GetDC()) {
        CFont* old = dc->SelectObject(GetFont());
        for (int row = 0; row < GetItemCount(); ++row)
            widest = std::max(widest, static_cast<int>(dc->GetTextExtent(GetItemText(row, 0)).cx));
        dc->SelectObject(old);
        ReleaseDC(dc);
    }
    CRect client;
    GetClientRect(&client);
    // Example: client 700, words column 50 gives room 500. A widest heading of 300 sets 328; one
    // of 100 gives 128, raised to 200. If room falls below 200, the column still keeps 200.
    const int room = client.Width() - GetColumnWidth(1) - kDescriptionKept;
    SetColumnWidth(0, std::max(kChapterColumnWidth, std::min(widest + kIconAndMargins, room)));
}

CGUID CTextListeCltl::ChapterIdOf(int row) const
{
    // An index out of range, or ids out of step with the rows, gives the zero id.
    if (row < 0 || m_chapterIds.size() != static_cast<size_t>(GetItemCount()) || row >= GetItemCount())
        return CGUID();
    return m_chapterIds[static_cast<size_t>(row)];
}

BOOL CTextListeCltl::OpenBook(CEditorDoc& project) const
{
    // The project is a local object of the caller, so the framework must not delete it when it
    // closes.
    project.m_bAutoDelete = FALSE;
    if (m_strProjectPath.IsEmpty() || !project.OnOpenDocument(m_strProjectPath))
        return FALSE;
    const POSITION book = pellix::books::FindBook(project, m_bookId, m_strBookTitle);
    return book && project.SetActiveBook(book) && project.GetActiveBook();
}

int CTextListeCltl::EditText(int index)
{
    // Without edit rights nothing is locked or opened.
    if (m_pDoc && !m_pDoc->CheckEditRights(GetParent(), FALSE))
        return IDCANCEL;
    if (index < 0) {
        ::MessageBox(GetSafeHwnd(), pellix::panes::TranslatedText(kIdsChooseChapter),
                     pellix::panes::TranslatedText(kIdsError), MB_OK | MB_ICONERROR);
        return IDCANCEL;
    }
    // A row past the end means a new chapter, and ChapterIdOf gives the zero id for it.
    const bool isNew = index >= GetItemCount();
    const CGUID chapterId = ChapterIdOf(index);
    // The lock before the project: the copy the editor changes and saves holds everything
    // another station saved before.
    const pellix::books::TextsLock lock(GetSafeHwnd());
    if (!lock.Held())
        return IDCANCEL;
    CEditorDoc project;
    INT_PTR chapter = -1;
    if (OpenBook(project))
        chapter = isNew ? project.AddText("", "", "", -1) : pellix::books::FindChapter(*project.GetActiveBook(), chapterId);
    // The rows show the project as it was: another station has saved it since.
    const bool stale = !(project.GetFileStamp() == m_shownStamp);
    auto showProjectAgain = [this] {
        if (m_pDoc)
            m_pDoc->UpdateViews(pellix::panes::RunningLeftView(), 0);
    };
    // The chapter is gone or cannot be made active: the views are refreshed only if another
    // station saved meanwhile.
    if (chapter < 0 || project.SetActiveKapitel(chapter) == 0) {
        if (stale)
            showProjectAgain();
        return IDCANCEL;
    }
    // The path is set without adding it to the recent-files list, so the editor saves over the
    // project file.
    project.SetPathName(m_strProjectPath, FALSE);
    CTextEditorDlg editor(&project, MainStatusBar(), this);
    // Resegmenting is offered only for an existing chapter.
    editor.m_bShowResegment = isNew ? 0 : 1;
    const HWND self = GetSafeHwnd();
    const INT_PTR result = editor.DoModal();
    // A reload of the texts while the editor was up (another station's LOAD_TEXTE) may have taken
    // the pane away, and this list with it: nothing of it is touched then.
    if (!::IsWindow(self))
        return IDABORT;
    if (result == IDOK) {
        // The dialog saved what it changed.
        project.SetModifiedFlag(FALSE);
        // A new row or a stale list is redrawn whole, because row positions may no longer match.
        if (isNew || stale) {
            showProjectAgain();
        } else if (CTextContents* active = project.GetActiveKapitel()) {
            UpdateTextRow(active, index);
            // Taking the stamp after our own save keeps the next EditText from treating this save
            // as another station's.
            m_shownStamp = project.GetFileStamp();
        }
    } else if (stale || !project.IsUnchangedOnDisk(m_strProjectPath)) {
        showProjectAgain();
    }
    // Any result other than IDOK is reported as IDCANCEL.
    return result == IDOK ? IDOK : IDCANCEL;
}

void CTextListeCltl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    const int row = GetRowFromY(point.y);
    if (row < 0)
        return;
    // Rows with nonzero item data get the base list control's double-click instead of the editor.
    if (GetItemData(row) != 0) {
        CListCtrlEx::OnLButtonDblClk(nFlags, point);
        return;
    }
    EditText(row);
}
