/*
 * Shows the profile's bin as a list and deletes, empties and restores its entries, which may be
 * books, chapters, word lists or other kinds. Each row keeps the POSITION of its entry in the
 * document's bin as item data. Every action maps selected rows back to bin entries through that
 * POSITION, and m_pTrash is taken again on each update. Deleting and emptying first let go of the
 * files an entry keeps, then drop the entry, and report through BinChanged. Restoring hands the
 * chosen entries to CPaneRestorer, which asks through message boxes and rebuilds the navigation
 * tree's project nodes.
 */
#include "pellix/books/TrashFormView.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/EditorDoc.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/books/TrashRules.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {
constexpr UINT kIdsName = 61211, kIdsDeleted = 61212, kIdsType = 61213, kIdsOrigin = 61214;
constexpr int kNameWidth = 150;
constexpr int kWidthOfRows = -1; // a column's width: that of its widest cell and its title
constexpr UINT kIdsBookTemplate = 61220;    // "Buchvorlage"
constexpr UINT kIdsChapterTemplate = 61221; // "Kapitelvorlage"
constexpr UINT kIdsWordList = 61246;        // "Wortliste"
constexpr UINT kIdsReallyRestore = 61249;   // "Wollen Sie die ausgewählten Objekte wiederherstellen?"
constexpr UINT kIdsDefaultProject = 61250;  // "Eigene Lesetexte.bsd"
constexpr UINT kIdsMarkObjects = 61264;     // "Markieren Sie die Objekte, die Sie löschen wollen."
constexpr UINT kIdsWarning = 27033;
constexpr UINT kIdsNote = 27144;
constexpr UINT kIdsBookExt = 27077;
// Shown through FromUtf8 only after a completed restore in which the restorer refused some
// entries.
constexpr char kRefusedText[] = "Einige Elemente konnten wegen fehlender Zugriffsrechte nicht wiederhergestellt werden";

using pellix::panes::TranslatedText;

CStatusBar* MainStatusBar()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->GetStatusBar() : nullptr;
}

// The restore as the pane runs it: questions in message boxes, the profile's rights, the pane's
// compiler and the navigation tree.
class CPaneRestorer : public pellix::books::CTrashRestorer {
public:
    // The restorer holds the view by reference and the document by pointer, so it must not outlive
    // either; it lives only inside RestoreSelected.
    CPaneRestorer(pellix::books::RestoreFolders folders, CTrashFormView& view, CPellixDoc* doc)
        : CTrashRestorer(std::move(folders)), m_view(view), m_doc(doc)
    {
    }

protected:
    int Ask(const CString& text, const CString& caption) override
    {
        // Cancel is the default button, so Enter alone does not confirm; the base restorer
        // receives the raw IDOK or IDCANCEL.
        return ::MessageBox(m_view.GetSafeHwnd(), text, caption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    }
    void Tell(const CString& text, const CString& caption) override
    {
        ::MessageBox(m_view.GetSafeHwnd(), text, caption, MB_OK | MB_ICONERROR);
    }
    // Without a document every object may be restored; with one, CheckEditRights decides for each
    // object.
    BOOL MayRestore(CObject* object) override { return !m_doc || m_doc->CheckEditRights(object, FALSE); }
    int CreateTexte(CEditorDoc* project, const CString& texts, const CString& templates, int onlyChanged) override
    {
        // Calls the view's CAbstractTextCreator version by name rather than through any override,
        // and passes on the base restorer's CompiledUntilSaved().
        return m_view.CAbstractTextCreator::CreateTexte(project, texts, templates, onlyChanged, CompiledUntilSaved());
    }
    int BereinigeTexte(CEditorDoc* project, const CString& texts, const CString& templates) override
    {
        return m_view.CAbstractTextCreator::BereinigeTexte(project, texts, templates);
    }
    int LoadSegmentierungenFromTexts(CEditorDoc* project, const CString& texts, const CString& templates) override
    {
        return m_view.CAbstractTextCreator::LoadSegmentierungenFromTexts(project, texts, templates);
    }
    // The view's own divisions map is handed over as a pointer, not a copy.
    CMapStringToString* OwnDivisions() override { return m_view.m_pUserSegmentMap; }
    void ProjectChanged(const CString& projectFile) override
    {
        CLeftView* tree = m_view.GetLeftView();
        if (!tree || !m_doc)
            return;
        // The own-material root comes from the document's tree slots; when it is null the loop
        // finds no node and the own-text nodes are built anew.
        auto own = static_cast<HTREEITEM>(m_doc->m_hTreeItems[pellix::tree::kSlotOwnMaterialRoot]);
        // Every project node shows the same text: the node is found by its file.
        bool shown = false;
        CTreeCtrl& nodes = tree->GetTreeCtrl();
        // Both paths are made native and lexically normalised before comparing, so "a/./b" matches
        // "a/b" without touching the file system.
        const auto native = [](const CString& path) {
            return std::filesystem::path(pellix::ToNativePath(path)).lexically_normal();
        };
        const std::filesystem::path wanted = native(projectFile);
        for (HTREEITEM node = own ? nodes.GetChildItem(own) : nullptr; node && !shown; node = nodes.GetNextSiblingItem(node))
            shown = tree->GetItemIconId(node) == pellix::tree::kOwnTextsProject &&
                    native(CString(tree->GetBsdPath(node))) == wanted;
        // Every book node of the project again, each with its index; a project that had no node
        // (its file was made just now) gets one with its books.
        if (shown)
            tree->RebuildBookNodes(FALSE);
        else
            tree->BuildOwnTextNodes();
    }

private:
    CTrashFormView& m_view;
    CPellixDoc* m_doc;
};
} // namespace

IMPLEMENT_DYNCREATE(CTrashFormView, CFormViewEx)

BEGIN_MESSAGE_MAP(CTrashFormView, CFormViewEx)
    ON_BN_CLICKED(CTrashFormView::kDelete, OnDeleteSelected)
    ON_BN_CLICKED(CTrashFormView::kRestore, OnRestore)
    ON_BN_CLICKED(CTrashFormView::kEmpty, OnEmpty)
    ON_COMMAND(ID_LOESCHEN, OnDeleteSelected)
    ON_NOTIFY(LVN_COLUMNCLICK, CTrashFormView::kList, OnColumnClick)
    ON_NOTIFY(LVN_KEYDOWN, CTrashFormView::kList, OnListKeyDown)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTrashFormView::CTrashFormView() : CFormViewEx(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
    m_fontHeading.CreatePointFont(250, "Arial");
    // Room for the three icons added below, growing by one; OnUpdate finds each by its resource
    // id.
    m_ImageList.Create(20, 20, ILC_COLOR32, 3, 1);
    m_ImageList.AddIcon(kIconBook, ".bsd", 0);
    m_ImageList.AddIcon(kIconChapter, ".bsd", 0);
    m_ImageList.AddIcon(kIconWordList, pellix::LoadText(diagnose::kIdListExtension), 0);
    m_pOwnerWnd = this;
}

CTrashFormView::~CTrashFormView() = default;

void CTrashFormView::DoDataExchange(CDataExchange* pDX)
{
    CFormViewEx::DoDataExchange(pDX);
    DDX_Control(pDX, kList, m_List);
}

void CTrashFormView::OnInitialUpdate()
{
    CFormViewEx::OnInitialUpdate();
    FitList();
}

void CTrashFormView::SetUpColumns()
{
    m_List.SetImageList(&m_ImageList, LVSIL_NORMAL);
    m_List.SetImageList(&m_ImageList, LVSIL_SMALL);
    m_List.SetImageList(&m_ImageList, LVSIL_STATE);
    // Image lists are set on every update, but columns and their kinds only while the list has
    // none.
    if (m_List.GetColumnCount() > 0)
        return;
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
    // One kind per column for the list's own sort, four entries for the four columns added below;
    // the earlier array is freed first.
    delete[] m_List.m_pColumnKinds;
    m_List.m_pColumnKinds = new int[4]{0, 1, 0, 0};
    m_List.AddColumn(-1, kIdsName, kNameWidth);
    m_List.AddColumn(-1, kIdsDeleted, 150);
    m_List.AddColumn(-1, kIdsType, 100);
    m_List.AddColumn(-1, kIdsOrigin, 250);
}

void CTrashFormView::OnUpdate(CView*, LPARAM, CObject*)
{
    UpdateData(FALSE);
    if (CWnd* heading = GetDlgItem(kHeading))
        heading->SetFont(&m_fontHeading);
    m_pStatusBar = MainStatusBar();
    auto* doc = dynamic_cast<CPellixDoc*>(GetDocument());
    // Without a document the pointer is null, and the delete, empty and restore actions stop
    // before touching any bin.
    m_pTrash = doc ? &doc->m_TrashList : nullptr;
    SetWindowContextHelpId(kHelpId);
    EnableToolTips(TRUE);
    SetUpColumns();
    m_List.DeleteAllItems();
    CWinAppEx* app = AfxGetAppEx();
    if (m_pTrash && app) {
        for (const pellix::books::TrashRow& r : pellix::books::TrashRows(*m_pTrash, app->GetLanguageKontent())) {
            // A row of kind Other keeps icon and type at 0, so it gets image -1 (none) and an
            // empty type cell.
            UINT icon = 0, type = 0;
            switch (r.kind) {
            case pellix::books::TrashKind::Book: icon = kIconBook, type = kIdsBookTemplate; break;
            case pellix::books::TrashKind::Chapter: icon = kIconChapter, type = kIdsChapterTemplate; break;
            case pellix::books::TrashKind::WordList: icon = kIconWordList, type = kIdsWordList; break;
            case pellix::books::TrashKind::Other: break;
            }
            const int row = m_List.InsertItem(m_List.GetItemCount(), r.name,
                                              icon ? m_ImageList.GetNItemFromRessID(static_cast<int>(icon)) : -1);
            // The POSITION is the row's only link to its bin entry; DeleteSelected checks it with
            // IsValidPosition before use.
            m_List.SetItemData(row, reinterpret_cast<DWORD_PTR>(r.pos));
            m_List.SetItemText(row, 1, r.deleted);
            m_List.SetItemText(row, 2, type ? TranslatedText(type) : CString());
            m_List.SetItemText(row, 3, r.origin);
        }
    }
    UpdateData(TRUE);
    pellix::panes::TranslateWindow(this);
    FitNameColumn();
    // The white background is painted on an erase only.
    Invalidate(TRUE);
}

void CTrashFormView::BinChanged()
{
    // Marks the profile modified and asks it to update its views with hint 3; without a document
    // nothing is reported.
    if (auto* doc = dynamic_cast<CPellixDoc*>(GetDocument())) {
        doc->SetModifiedFlag(TRUE);
        doc->UpdateViews(nullptr, 3);
    }
}

void CTrashFormView::DeleteSelected()
{
    // The warning comes before the bin check, so it shows even when there is no bin.
    if (m_List.GetSelectedCount() == 0) {
        ::MessageBox(GetSafeHwnd(), TranslatedText(kIdsMarkObjects), TranslatedText(kIdsWarning), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_pTrash)
        return;
    // For each selected row the kept files are let go while the entry still exists, then the entry
    // is removed; BinChanged runs once after the loop even when no position was valid.
    for (POSITION sel = m_List.GetFirstSelectedItemPosition(); sel;) {
        auto pos = reinterpret_cast<POSITION>(m_List.GetItemData(m_List.GetNextSelectedItem(sel)));
        if (pos && m_pTrash->IsValidPosition(pos)) {
            pellix::books::LetGoOfKeptFiles(*m_pTrash, m_pTrash->GetAt(pos));
            m_pTrash->RemoveEntry(pos);
        }
    }
    BinChanged();
}

void CTrashFormView::EmptyRecycleBin()
{
    if (!m_pTrash)
        return;
    // All entries' kept files are released while every entry still exists; RemoveAllAndDelete then
    // drops them all in one step.
    for (POSITION p = m_pTrash->GetHeadPosition(); p;)
        pellix::books::LetGoOfKeptFiles(*m_pTrash, m_pTrash->GetNext(p));
    m_pTrash->RemoveAllAndDelete();
    BinChanged();
}

void CTrashFormView::RestoreSelected()
{
    if (m_List.GetSelectedCount() == 0 || !m_pTrash)
        return;
    if (::MessageBox(GetSafeHwnd(), TranslatedText(kIdsReallyRestore), TranslatedText(kIdsWarning),
                     MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    CWaitCursor wait;
    LoadAPI();
    auto* doc = dynamic_cast<CPellixDoc*>(GetDocument());
    CWinAppEx* app = AfxGetAppEx();
    if (!doc || !app)
        return;
    // Selected rows in list order, turned into bin positions; the restorer gets them all at once.
    std::vector<POSITION> entries;
    for (int row = m_List.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_List.GetNextItem(row, LVNI_SELECTED))
        entries.push_back(reinterpret_cast<POSITION>(m_List.GetItemData(row)));

    pellix::books::RestoreFolders folders;
    folders.texts = app->GetPathTexte(LANGUAGE_ALL);
    folders.templates = app->GetPathVorlagen(LANGUAGE_ALL);
    folders.bookExt = CStringEx(kIdsBookExt);
    folders.projectExt = ".bsd";
    folders.listExt = pellix::LoadText(diagnose::kIdListExtension);
    folders.binFolder = pellix::books::BinFolderOf(doc->GetPathName());
    folders.defaultProject = pellix::LoadText(kIdsDefaultProject);
    // Strips the last extension from the default project's name: "X.bsd" becomes "X"; a name
    // without a dot, or whose last dot is its first character, stays whole.
    if (const int dot = folders.defaultProject.ReverseFind('.'); dot > 0)
        folders.defaultProject = folders.defaultProject.Left(dot);
    CPaneRestorer restorer(std::move(folders), *this, doc);
    const auto outcome = restorer.Restore(*m_pTrash, entries, doc->m_WordLists);
    // Refusals are reported only when the restore ran to Done; other outcomes show nothing here.
    if (outcome == pellix::books::CTrashRestorer::Outcome::Done && restorer.GetRefused() > 0)
        ::MessageBox(GetSafeHwnd(), pellix::FromUtf8(kRefusedText), TranslatedText(kIdsNote), MB_OK | MB_ICONINFORMATION);
    // Stored at once, as a delete is: after a crash the stored bin would list again what is back
    // in its file. (A profile not stored holds no bin entries: a delete needs its store.)
    if (restorer.GetRestored() > 0) {
        doc->SetModifiedFlag(TRUE);
        if (doc->IsStored())
            doc->SaveNow();
    }
    // Views are updated whatever the outcome, including when the restore stopped part way.
    doc->UpdateViews(nullptr, 3);
}

void CTrashFormView::OnDeleteSelected()
{
    DeleteSelected();
}

void CTrashFormView::OnRestore()
{
    RestoreSelected();
}

void CTrashFormView::OnEmpty()
{
    EmptyRecycleBin();
}

void CTrashFormView::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // Clicking the sorted column again flips the direction; another column becomes the sort column
    // with the direction kept. Example: ascending on column 0, click 0 gives descending, then
    // click 2 sorts column 2 still descending.
    if (nm->iSubItem == m_List.m_nSortColumn)
        m_List.m_bAscending = !m_List.m_bAscending;
    else
        m_List.m_nSortColumn = nm->iSubItem;
    // Sorting starts at row 0, and the list itself is passed to CompareRows so the compare can
    // read its sort column and direction.
    m_List.m_nFirstSortedRow = 0;
    m_List.SortItems(CListCtrlEx::CompareRows, reinterpret_cast<DWORD_PTR>(&m_List));
    *pResult = 0;
}

void CTrashFormView::OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The Delete key acts as the delete button does, including the warning when nothing is
    // selected.
    if (reinterpret_cast<NMLVKEYDOWN*>(pNMHDR)->wVKey == VK_DELETE)
        DeleteSelected();
    *pResult = 0;
}

void CTrashFormView::FitList()
{
    if (m_List.GetSafeHwnd())
        m_List.AdaptSizeToView(TRUE);
    // Runs even while the list has no window; FitNameColumn then returns at once.
    FitNameColumn();
}

void CTrashFormView::FitNameColumn()
{
    if (!m_List.GetSafeHwnd() || m_List.GetColumnCount() == 0)
        return;
    // Book titles often run past the column's usual width: it widens to the widest, so that a
    // title the pane can hold is shown whole, though never past what the list shows beside its
    // scroll bar, so that a longer one leaves the other columns in sight.
    m_List.SetColumnWidth(0, kWidthOfRows);
    CRect list;
    m_List.GetClientRect(&list);
    // The room is the client width less a vertical scroll bar and two edges, never below
    // kNameWidth. Example: a 600-pixel client with a 17-pixel scroll bar and 2-pixel edges gives
    // 579, so a widest title of 800 is cut to 579 and one of 100 widens to 150.
    const int room = std::max(kNameWidth, list.Width() - ::GetSystemMetrics(SM_CXVSCROLL) - 2 * ::GetSystemMetrics(SM_CXEDGE));
    m_List.SetColumnWidth(0, std::clamp(m_List.GetColumnWidth(0), kNameWidth, room));
}

void CTrashFormView::OnSize(UINT nType, int cx, int cy)
{
    CFormViewEx::OnSize(nType, cx, cy);
    FitList();
}

void CTrashFormView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnHScroll(nSBCode, nPos, pScrollBar);
    FitList();
}

void CTrashFormView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnVScroll(nSBCode, nPos, pScrollBar);
    FitList();
}

HBRUSH CTrashFormView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Only the view itself and the heading get the white brush; every other control, the list
    // included, keeps the base class colours.
    if (pWnd != this && (!pWnd || pWnd->GetDlgCtrlID() != static_cast<int>(kHeading)))
        return CFormViewEx::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brushWhite;
}

// The platform's form view does not ask the colour handler for its own background.
BOOL CTrashFormView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
