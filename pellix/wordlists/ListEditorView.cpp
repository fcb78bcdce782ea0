#include "pellix/wordlists/ListEditorView.h"

#include "core/classes/app/TypedWork.h"
#include "core/classes/app/WinAppEx.h"
#include "outside/diagnose/ListDialogs.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/panes/SharedWrite.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"
#include "pellix/wordlists/WordListRules.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/SessionEnd.h"

using namespace pellix::wordlists;
namespace shared = pellix::shared;

namespace {

// A list as typed, to be kept elsewhere: description and instruction when there are any, then the
// words one a line, as the editor takes them back.
CString TypedList(const CWortListeDlg& list)
{
    CString text;
    for (const CString& line : {list.m_strBeschreibung, list.m_strAnweisung})
        if (!line.IsEmpty())
            text += line + "\r\n";
    if (!text.IsEmpty())
        text += "\r\n";
    for (const CWortObj& word : list.m_Woerter)
        text += word.GetWort() + "\r\n";
    return text;
}

constexpr UINT IDS_NO_LIST_TO_DELETE = 61243;
constexpr UINT IDS_REALLY_DELETE = 61244;
constexpr UINT IDS_NO_LIST_TO_EDIT = 61247;
constexpr UINT IDS_MAKERS_LIST_EDIT = 61248;   // "Dies ist eine original Morvath Datei und kann nicht verändert werden"
constexpr UINT IDS_MAKERS_LIST_DELETE = 61266; // "... und kann nicht gelöscht werden"
constexpr UINT IDS_FOLDER_NOT_DELETED = 61290; // "Sie können einen Ordner nicht löschen. ..."
constexpr UINT IDS_ERROR = 27020;              // "Fehler"
constexpr UINT IDS_WARNING = 27033;            // "Warnung"
// The document update that follows a delete (the tree shows the full recycle bin).
constexpr LPARAM kHintDeleted = 3;

CString Text(UINT id)
{
    return pellix::panes::TranslatedText(id);
}

} // namespace

IMPLEMENT_DYNCREATE(CListEditorView, CFormViewEx)

BEGIN_MESSAGE_MAP(CListEditorView, CFormViewEx)
    ON_BN_CLICKED(CListEditorView::kEditButton, OnEditList)
    ON_BN_CLICKED(CListEditorView::kNewButton, OnNewList)
    ON_BN_CLICKED(CListEditorView::kDeleteButton, OnDeleteList)
    ON_COMMAND(ID_LOESCHEN, OnDeleteList)
    ON_BN_CLICKED(CListEditorView::kNewFolderButton, OnNewFolder)
    ON_BN_CLICKED(CListEditorView::kExportButton, OnExport)
    ON_NOTIFY(NM_DBLCLK, CListEditorView::kTree, OnDblClkTree)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CListEditorView::CListEditorView() : CFormViewEx(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
    m_fontHeading.CreatePointFont(250, "Arial");
    m_Tree.m_bAllowAllDrags = 1;
}

CListEditorView::~CListEditorView() = default;

CPellixDoc* CListEditorView::GetDocument() const
{
    return dynamic_cast<CPellixDoc*>(m_pDocument);
}

void CListEditorView::DoDataExchange(CDataExchange* pDX)
{
    CFormViewEx::DoDataExchange(pDX);
    DDX_Control(pDX, kTree, m_Tree);
}

CFileName CListEditorView::ListFolder() const
{
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return CFileName();
    return app->GetPathWortlisten(LANGUAGE_ALL) ^ app->GetLanguageKontentDIC(LANGUAGE_ALL, FALSE);
}

void CListEditorView::OnUpdate(CView*, LPARAM, CObject*)
{
    // The switcher gives a new pane only this update, no initial one: the tree is bound here.
    if (!m_Tree.GetSafeHwnd())
        UpdateData(FALSE);
    ShowLoading(TRUE);
    EnableToolTips(TRUE);
    FollowSize();
    if (CWnd* heading = GetDlgItem(kHeading))
        heading->SetFont(&m_fontHeading);
    SetWindowContextHelpId(kHelpId);
    if (m_Images.GetItemCount() == 0) {
        m_Images.Create(20, 20, ILC_COLOR32 | ILC_MASK, 5, 1);
        for (int icon : {kIconEditor, kIconList, kIconFolder, kIconHomeworkFolder, kIconCardBoxFolder})
            m_Images.AddIcon(icon, "", 0);
    }
    CPellixDoc* doc = GetDocument();
    m_Tree.Attach(&m_Images, doc, 1);
    // The lists and their folders as the stations have them now: another station's new list
    // shows once the pane is opened again.
    const CFileName folder = ListFolder();
    m_Tree.LoadFolders(folder, -1);
    m_Tree.Clear();
    if (doc)
        AddListsOnDisk(folder, doc->m_WordLists);
    if (doc)
        for (POSITION pos = doc->m_WordLists.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            if (const CWordListItem* item = doc->m_WordLists.Element(doc->m_WordLists.GetNext(pos)))
                m_Tree.InsertList(item->m_strName, at, CTreeWortListCtrl::kProfileList);
        }
    pellix::panes::TranslateWindow(this);
    m_Tree.Sort();
    ShowLoading(FALSE);
}

void CListEditorView::FollowSize()
{
    if (m_Tree.GetSafeHwnd())
        m_Tree.AdaptSizeToView(TRUE);
}

void CListEditorView::OnSize(UINT nType, int cx, int cy)
{
    CFormViewEx::OnSize(nType, cx, cy);
    FollowSize();
}

void CListEditorView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnHScroll(nSBCode, nPos, pScrollBar);
    FollowSize();
}

void CListEditorView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnVScroll(nSBCode, nPos, pScrollBar);
    FollowSize();
}

HBRUSH CListEditorView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    if (pWnd == this || nCtlColor == CTLCOLOR_DLG || id == static_cast<int>(kHeading) || id == -1 ||
        id == 0xFFFF) {
        pDC->SetBkColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(m_brushWhite.GetSafeHandle());
    }
    return CFormViewEx::OnCtlColor(pDC, pWnd, nCtlColor);
}

// The form's own background is white like its texts.
BOOL CListEditorView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Commands

void CListEditorView::OnEditList()
{
    CPellixDoc* doc = GetDocument();
    if (doc && !doc->CheckEditRights(this, FALSE))
        return;
    HTREEITEM item = m_Tree.GetSelectedItem();
    if (!item) {
        MessageBox(Text(IDS_NO_LIST_TO_EDIT), Text(IDS_ERROR), MB_OK | MB_ICONERROR);
        return;
    }
    if (m_Tree.IsFolderItem(item))
        return;
    EditList(item);
}

void CListEditorView::OnNewList()
{
    CPellixDoc* doc = GetDocument();
    if (doc && !doc->CheckEditRights(this, FALSE))
        return;
    EditList(nullptr);
}

void CListEditorView::OnDeleteList()
{
    DeleteSelectedList();
}

void CListEditorView::OnNewFolder()
{
    CPellixDoc* doc = GetDocument();
    if (doc && !doc->CheckEditRights(this, FALSE))
        return;
    // A folder lives in the shared folder map once a list goes into it: it is the stations' too.
    const shared::SharedLock lock(GetSafeHwnd(), shared::Kind::WordLists);
    if (lock.Held())
        m_Tree.NewFolder();
}

void CListEditorView::OnExport()
{
    ExportLists();
}

void CListEditorView::OnDblClkTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = m_Tree.GetSelectedItem();
    if (item && m_Tree.IsListItem(item))
        EditList(item);
}

BOOL CListEditorView::EditList(HTREEITEM hItem)
{
    CPellixDoc* doc = GetDocument();
    if (doc && !doc->CheckEditRights(this, FALSE))
        return FALSE;
    // Held from before the list is read until it is saved: no other station changes a list
    // meanwhile, and a station without its server changes none.
    const shared::SharedLock lock(GetSafeHwnd(), shared::Kind::WordLists);
    if (!lock.Held())
        return FALSE;
    CWinAppEx* app = AfxGetAppEx();
    CWortListeDlg list(this, "", 0, 0);
    list.m_bSchweiz = app && app->GetLanguageKontent() == LANGUAGE_SWISS_GERMAN;

    const CFileName folder = m_Tree.GetListFolder();
    CFileName path;
    shared::FileStamp read;
    if (hItem) {
        path = ListFilePath(folder, m_Tree.GetItemText(hItem));
        read = shared::StampOf(path);
        // A list that does not read is not opened empty: saving would put an empty list over it.
        if (!list.OnOpenDocument(path, TRUE)) {
            // Renamed or deleted at another station: the pane shows the lists as they are now.
            if (doc && DropListsGone(folder, doc->m_WordLists))
                OnUpdate(nullptr, 0, nullptr);
            return FALSE;
        }
        if (list.m_bGeschuetzt) {
            MessageBox(Text(IDS_MAKERS_LIST_EDIT), Text(IDS_ERROR), MB_OK | MB_ICONERROR);
            return FALSE;
        }
    } else {
        CNewWortlisteDialog dialog(this);
        if (dialog.DoModal(folder, "") != IDOK)
            return FALSE;
        const CString name = PlainListName(dialog.m_strName);
        if (name.IsEmpty())
            return FALSE;
        path = ListFilePath(folder, name);
        read = shared::StampOf(path);
    }
    list.m_strTitel = "Wortschatz";
    list.m_strPfad = path;

    for (;;) {
        switch (list.DoModal(0)) {
        case 1:
            break;
        case 2:
            return FALSE;
        default:
            MessageBox(pellix::Translated(pellix::FromUtf8("Kann Dialog nicht öffnen")), Text(IDS_ERROR),
                       MB_OK | MB_ICONERROR);
            return FALSE;
        }
        if (shared::WriteAsRead(GetSafeHwnd(), shared::Kind::WordLists, path, read,
                                [&] { return list.OnSaveDocument(path, TRUE) != FALSE; }))
            break;
        // The editor has closed: what was typed in it is offered to be kept, and when that is
        // cancelled the editor comes back with it, its cancel asking before the words go.
        pellix::core::TypedWork work;
        work.fileName = path.GetFileTitle();
        work.text = TypedList(list);
        if (pellix::core::OfferToKeepTypedWork(this, work) || pellix::ui::ProgramEnds())
            return FALSE;
        list.m_bUnsaved = true;
    }
    if (hItem) {
        m_Tree.RefreshItem(hItem);
    } else if (doc) {
        const POSITION pos = doc->m_WordLists.AddFromWordList(list);
        m_Tree.InsertList(doc->m_WordLists.GetItem(pos)->m_strName, pos, CTreeWortListCtrl::kProfileList);
    }
    return TRUE;
}

void CListEditorView::DeleteSelectedList()
{
    DeleteList(m_Tree.GetSelectedItem());
}

void CListEditorView::DeleteList(HTREEITEM hItem)
{
    CPellixDoc* doc = GetDocument();
    if (doc && !doc->CheckEditRights(this, FALSE))
        return;
    if (!hItem) {
        MessageBox(Text(IDS_NO_LIST_TO_DELETE), Text(IDS_ERROR), MB_OK | MB_ICONERROR);
        return;
    }
    if (!m_Tree.IsListItem(hItem)) {
        MessageBox(Text(IDS_FOLDER_NOT_DELETED), Text(IDS_ERROR), MB_OK | MB_ICONERROR);
        return;
    }
    const CString name = m_Tree.GetItemText(hItem);
    if (MessageBox(name + "\n\n" + Text(IDS_REALLY_DELETE), Text(IDS_WARNING),
                   MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return;

    CLeftView* navigation = GetLeftView();
    ListDelete what;
    what.path = m_Tree.GetListPath(hItem);
    what.origin = ListFolder();
    what.treePath = navigation && navigation->GetSafeHwnd() ? navigation->GetItemPath() : CString();
    what.name = name;
    if (HTREEITEM folder = m_Tree.GetParentItem(hItem); folder && m_Tree.GetItemIcon(folder) == kIconFolder)
        what.folder = m_Tree.GetItemText(folder);
    what.report = true;
    if (doc)
        what.storeBin = [doc] { return doc->SaveNow() != FALSE; };
    DeleteOutcome outcome = DeleteOutcome::NotDeleted;
    const shared::SharedLock lock(GetSafeHwnd(), shared::Kind::WordLists);
    if (doc && lock.Held()) {
        CWaitCursor wait;
        outcome = DeleteListIntoBin(what, doc->m_TrashList);
    }
    switch (outcome) {
    case DeleteOutcome::Deleted:
        doc->SetModifiedFlag(TRUE);
        m_Tree.ForgetFolderOf(name);
        if (const POSITION pos = m_Tree.RemoveItem(hItem); pos && doc->m_WordLists.Contains(pos))
            doc->m_WordLists.RemoveAtAndDelete(pos);
        break;
    case DeleteOutcome::Protected:
        MessageBox(Text(IDS_MAKERS_LIST_DELETE), Text(IDS_ERROR), MB_OK | MB_ICONERROR);
        break;
    case DeleteOutcome::Unreadable:
    case DeleteOutcome::NotDeleted:
        break;
    }
    if (doc)
        doc->UpdateViews(this, kHintDeleted);
}

void CListEditorView::ExportLists()
{
    // The installation folder is not the learner's to write: the export goes to the documents.
    CWinAppEx* app = AfxGetAppEx();
    const CFileName proposal = app ? app->GetPathDocuments() ^ "DumpWortLists.txt" : CFileName("DumpWortLists.txt");
    // The default extension goes on a name typed without one, so it is given without "*.".
    CFileDialog dialog(FALSE, "txt", proposal, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    if (dialog.DoModal() == IDOK)
        m_Tree.DumpLists(dialog.GetPathName());
}
