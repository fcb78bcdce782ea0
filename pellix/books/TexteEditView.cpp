#include "pellix/books/TexteEditView.h"

#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/app/TypedWork.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/NewBookDlg.h"
#include "craftbay/TitleRules.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/books/BookRules.h"
#include "pellix/books/TrashRules.h"
#include "pellix/dialogs/RenameObjectDialog.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"
#include "platform/ui/FieldLimit.h"

namespace {
constexpr UINT kIdsBookTitle = 61218;       // "Buchtitel"
constexpr UINT kIdsBookDescription = 5070;  // "Buchbeschreibung"
constexpr UINT kIdsMarkBook = 61219;        // "Markieren Sie das zu löschende Buch"
constexpr UINT kIdsInvalidName = 61260;     // "Ungültiger Name"
constexpr UINT kIdsRenameFailed = 61265;    // "Konnte Buch nicht umbenennen."
constexpr UINT kIdsForbiddenChars = 22024;  // the characters a title may not hold
constexpr UINT kIdsForbiddenChar = 22016;   // "Dieses Zeichen darf nicht verwendet werden:"
constexpr UINT kIdsDoubleTitle = 22019;     // "... mehrfach vergeben worden:\n%name ..."
constexpr UINT kIdsReallyDeleteBook = 22002; // "Soll dieses Buch wirklich gelöscht werden?"
constexpr UINT kIdsError = 27020;
constexpr UINT kIdsWarning = 27033;
constexpr UINT kIdsBookExt = 27077;         // ".book"

using pellix::panes::TranslatedText;

CStatusBar* MainStatusBar()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->GetStatusBar() : nullptr;
}

void SetHasChildren(CTreeCtrl& tree, HTREEITEM node, bool children)
{
    TVITEM item{};
    item.mask = TVIF_CHILDREN;
    item.hItem = node;
    item.cChildren = children ? 1 : 0;
    tree.SetItem(&item);
}

// The project node's book nodes as the project holds its books, each with its index; nodes that
// already show it stay. The node of the book titled select (if any) is returned.
HTREEITEM ShowBookNodes(CLeftView& tree, HTREEITEM project, CEditorDoc& books, const CString& select = CString())
{
    // Views are updated while the tree moves on to another node too.
    if (!project || tree.GetItemIconId(project) != pellix::tree::kOwnTextsProject)
        return nullptr;
    CTreeCtrl& nodes = tree.GetTreeCtrl();
    bool same = true;
    int index = 0;
    HTREEITEM child = nodes.GetChildItem(project);
    for (POSITION p = books.m_Books.GetHeadPosition(); p && same; ++index) {
        same = child && nodes.GetItemText(child) == books.m_Books.GetNext(p)->m_Titel && tree.GetBookIndex(child) == index;
        if (same)
            child = nodes.GetNextSiblingItem(child);
    }
    if (!same || child) {
        for (child = nodes.GetChildItem(project); child;) {
            const HTREEITEM next = nodes.GetNextSiblingItem(child);
            nodes.DeleteItem(child);
            child = next;
        }
        index = 0;
        for (POSITION p = books.m_Books.GetHeadPosition(); p;)
            tree.InsertBookNode(project, books.m_Books.GetNext(p)->m_Titel, index++);
    }
    SetHasChildren(nodes, project, !books.m_Books.IsEmpty());
    HTREEITEM found = nullptr;
    for (child = nodes.GetChildItem(project); child && !select.IsEmpty() && !found; child = nodes.GetNextSiblingItem(child))
        if (nodes.GetItemText(child) == select)
            found = child;
    return found;
}
} // namespace

IMPLEMENT_DYNCREATE(CTexteEditView, CFormViewEx)

BEGIN_MESSAGE_MAP(CTexteEditView, CFormViewEx)
    ON_BN_CLICKED(CTexteEditView::kNewBook, OnNewBook)
    ON_BN_CLICKED(CTexteEditView::kDeleteBook, OnDeleteBook)
    ON_COMMAND(ID_LOESCHEN, OnDeleteBook)
    ON_NOTIFY(LVN_ENDLABELEDIT, CTexteEditView::kBookList, OnEndLabelEdit)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTexteEditView::CTexteEditView() : CFormViewEx(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
    m_fontHeading.CreatePointFont(250, "Arial");
    m_ImageList.Create(20, 20, ILC_COLOR32, 1, 1);
    m_ImageList.AddIcon(pellix::tree::kBook, ".bsd", 0);
    m_pOwnerWnd = this;
}

CTexteEditView::~CTexteEditView() = default;

void CTexteEditView::DoDataExchange(CDataExchange* pDX)
{
    CFormViewEx::DoDataExchange(pDX);
    DDX_Control(pDX, kBookList, m_BookList);
}

void CTexteEditView::OnInitialUpdate()
{
    CFormViewEx::OnInitialUpdate();
    FitList();
}

CString CTexteEditView::GetProjectPath()
{
    CLeftView* tree = GetLeftView();
    return tree ? CString(tree->GetBsdPath(tree->GetCurrentItem())) : CString();
}

BOOL CTexteEditView::OpenProject(CEditorDoc& project)
{
    project.m_bAutoDelete = FALSE;
    const CString path = GetProjectPath();
    return !path.IsEmpty() && project.OnOpenDocument(path);
}

void CTexteEditView::SetUpBookList()
{
    m_BookList.SetImageList(&m_ImageList, LVSIL_NORMAL);
    m_BookList.SetImageList(&m_ImageList, LVSIL_SMALL);
    m_BookList.SetImageList(&m_ImageList, LVSIL_STATE);
    if (m_BookList.GetColumnCount() > 0)
        return;
    m_BookList.SetExtendedStyle(m_BookList.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES);
    m_BookList.AddColumn(-1, kIdsBookTitle, 250);
    m_BookList.AddColumn(-1, kIdsBookDescription, 300);
}

void CTexteEditView::OnUpdate(CView*, LPARAM, CObject*)
{
    m_pStatusBar = MainStatusBar();
    SetWindowContextHelpId(kHelpId);
    UpdateData(FALSE);
    SetUpBookList();
    if (CWnd* heading = GetDlgItem(kHeading))
        heading->SetFont(&m_fontHeading);
    m_BookList.DeleteAllItems();

    CEditorDoc project;
    CLeftView* tree = GetLeftView();
    if (!tree || !OpenProject(project))
        return;
    ShowLoading(TRUE);
    // The tree read the project when it was built; another station may have changed it since.
    ShowBookNodes(*tree, tree->GetCurrentItem(), project);
    CTreeCtrl& nodes = tree->GetTreeCtrl();
    const int image = m_ImageList.GetNItemFromRessID(pellix::tree::kBook);
    for (HTREEITEM child = nodes.GetChildItem(tree->GetCurrentItem()); child; child = nodes.GetNextSiblingItem(child)) {
        const int index = tree->GetBookIndex(child);
        POSITION pos = index >= 0 ? project.m_Books.FindIndex(index) : nullptr;
        if (!pos)
            continue;
        const CBook* book = project.m_Books.GetAt(pos);
        const int row = m_BookList.InsertItem(m_BookList.GetItemCount(), book->m_Titel, image);
        m_BookList.SetItemData(row, reinterpret_cast<DWORD_PTR>(child));
        m_BookList.SetItemText(row, 1, book->m_Beschreibung);
    }
    pellix::panes::TranslateWindow(this);
    EnableToolTips(TRUE);
    ShowLoading(FALSE);
}

void CTexteEditView::NewBook()
{
    CPellixDoc* doc = dynamic_cast<CPellixDoc*>(GetDocument());
    if (doc && !doc->CheckEditRights(this, FALSE))
        return;
    CEditorDoc shown;
    if (!OpenProject(shown))
        return;
    CNewBookDlg dialog(&shown, this);
    HTREEITEM added = nullptr;
    // The book goes into the project as it is once the lock is held: what another station saved
    // while the dialog was up stays, and a title it took meanwhile is refused. A refusal keeps
    // the dialog with what was typed.
    dialog.m_store = [this, &added](CNewBookDlg& typed) {
        CEditorDoc project;
        bool stored = false;
        {
            const pellix::books::TextsLock lock(GetSafeHwnd());
            CTitleRules titles;
            if (lock.Held() && OpenProject(project)) {
                titles.LoadBooks(&project);
                if (!titles.BookTitleOk(typed.GetTitel())) {
                    typed.m_rules.LoadBooks(&project);
                    CString text = CStringEx(kIdsDoubleTitle);
                    text.Replace("%name", typed.GetTitel());
                    ::MessageBox(typed.GetSafeHwnd(), text, TranslatedText(kIdsError), MB_OK | MB_ICONERROR);
                    return false; // another title is typed in the dialog
                }
                stored = project.AddBook(typed.GetTitel(), typed.GetBeschreibung()) != -1 &&
                         project.OnSaveDocument(GetProjectPath());
            }
        }
        if (!stored) {
            // The lock or the save said why; the other stations have the texts back.
            pellix::core::TypedWork work;
            work.fileName = typed.GetTitel();
            work.text = typed.GetTitel() + "\r\n\r\n" + typed.GetBeschreibung();
            pellix::core::OfferToKeepTypedWork(&typed, work);
            return false;
        }
        if (CLeftView* tree = GetLeftView())
            added = ShowBookNodes(*tree, tree->GetCurrentItem(), project, typed.GetTitel());
        return true;
    };
    dialog.DoModal();
    if (doc)
        doc->UpdateViews(nullptr, 1);
    if (added)
        if (CLeftView* tree = GetLeftView())
            tree->GetTreeCtrl().SelectItem(added);
}

void CTexteEditView::DeleteBook()
{
    // A lost server's end waits until the question is answered and the delete has run: the
    // view and its lists must outlive both.
    pellix::core::ModalDialogGuard noNetworkEnd;
    CPellixDoc* doc = dynamic_cast<CPellixDoc*>(GetDocument());
    if (doc && !doc->CheckEditRights(this, FALSE))
        return;
    CWaitCursor wait;
    int row = m_BookList.GetNextItem(-1, LVNI_SELECTED);
    CString title;
    {
        CEditorDoc shown;
        if (!OpenProject(shown))
            return;
        if (row < 0 || row >= shown.m_Books.GetCount()) {
            ::MessageBox(GetSafeHwnd(), TranslatedText(kIdsMarkBook), TranslatedText(kIdsWarning),
                         MB_OK | MB_ICONWARNING);
            return;
        }
        shown.SetActiveBook(static_cast<INT_PTR>(row));
        if (!shown.GetActiveBook())
            return;
        title = shown.GetActiveBook()->m_Titel;
    }
    if (::MessageBox(GetSafeHwnd(), title + "\n\n" + TranslatedText(kIdsReallyDeleteBook), TranslatedText(kIdsWarning),
                     MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    // Another station may have saved the project while the question was up: the book goes from
    // the project as it is now, so what they changed is not written over.
    const pellix::books::TextsLock lock(GetSafeHwnd());
    CEditorDoc project;
    if (!lock.Held() || !OpenProject(project))
        return;
    row = 0;
    for (POSITION p = project.m_Books.GetHeadPosition(); p; ++row)
        if (project.m_Books.GetNext(p)->m_Titel == title)
            break;
    if (row >= project.m_Books.GetCount())
        return;
    project.SetActiveBook(static_cast<INT_PTR>(row));
    CBook* book = project.GetActiveBook();
    if (!book)
        return;
    const CBook copy(*book);
    CWinAppEx* app = AfxGetAppEx();
    CLeftView* tree = GetLeftView();
    const CString path = GetProjectPath();
    // The bin holds the book, and its questions beside the profile, before the project lets it go.
    pellix::books::BinDelete del;
    const pellix::books::BinPlace place =
        pellix::books::BinPlaceOfProject(path, tree ? tree->GetItemPath(tree->GetCurrentItem()) : CString(), 0);
    if (doc) {
        del.addEntry = [&] { return doc->m_TrashList.AddBook(copy, place.origin, place.treePath); };
        del.storeBin = [doc] {
            doc->SetModifiedFlag(TRUE);
            return doc->SaveNow() != FALSE;
        };
        if (app) {
            del.keep.push_back(pellix::books::KeptBookQuestions(
                pellix::books::CompiledQuestionsOf(app->GetPathVorlagen(LANGUAGE_ALL), GetProjectFolder(&project),
                                                   CString(CStringEx(kIdsBookExt)), copy.m_Titel),
                pellix::books::BinFolderOf(doc->GetPathName()), copy));
            del.keep.push_back(pellix::books::KeptBookDivisions(
                app->GetPathTexte(LANGUAGE_ALL), app->GetPathVorlagen(LANGUAGE_ALL), GetProjectFolder(&project),
                pellix::books::BinFolderOf(doc->GetPathName()), copy));
        }
    }
    del.letGo = [&] {
        project.DeleteActiveBook();
        return project.OnSaveDocument(path) != FALSE;
    };
    const pellix::books::BinDeleteOutcome outcome = pellix::books::DeleteIntoBin(doc ? &doc->m_TrashList : nullptr, del);
    if (outcome == pellix::books::BinDeleteOutcome::Deleted) {
        // The compiled files go only once the project no longer names the book.
        if (app)
            BereinigeTexte(&project, app->GetPathTexte(LANGUAGE_ALL), app->GetPathVorlagen(LANGUAGE_ALL));
        // The tree shows the project as it was before the question; another station may have
        // changed it since. The book nodes follow the project as saved, so that each node opens
        // the book of its title.
        if (tree)
            ShowBookNodes(*tree, tree->GetCurrentItem(), project);
    }
    if (doc)
        doc->UpdateViews(nullptr, 3);
}

BOOL CTexteEditView::NameRefused(const CString& name, int index, const std::vector<CString>& titles)
{
    const CString caption = TranslatedText(kIdsError);
    const pellix::books::BookNameVerdict verdict =
        pellix::books::CheckBookName(name, index, titles, CString(CStringEx(kIdsForbiddenChars)));
    switch (verdict.result) {
    case pellix::books::BookName::Ok:
        return FALSE;
    case pellix::books::BookName::Empty:
        break;
    case pellix::books::BookName::Forbidden:
        ::MessageBox(GetSafeHwnd(), CString(CStringEx(kIdsForbiddenChar)) + " " + CString(verdict.forbidden), caption,
                     MB_OK | MB_ICONERROR);
        break;
    case pellix::books::BookName::TooLong:
        ::MessageBox(GetSafeHwnd(), pellix::ui::MaxCharsMessage(CTitleRules::kBookTitleChars), caption,
                     MB_OK | MB_ICONERROR);
        break;
    case pellix::books::BookName::NotPlain:
        ::MessageBox(GetSafeHwnd(), TranslatedText(kIdsInvalidName), caption, MB_OK | MB_ICONERROR);
        break;
    case pellix::books::BookName::Duplicate: {
        CString text = CStringEx(kIdsDoubleTitle);
        text.Replace("%name", name);
        ::MessageBox(GetSafeHwnd(), text, caption, MB_OK | MB_ICONERROR);
        break;
    }
    }
    return TRUE;
}

std::vector<CString> CTexteEditView::RowTitles()
{
    std::vector<CString> titles;
    for (int row = 0; row < m_BookList.GetItemCount(); ++row)
        titles.push_back(m_BookList.GetItemText(row, 0));
    return titles;
}

BOOL CTexteEditView::MayRenameBook(int index, const CString& newName)
{
    CString name = newName;
    name.Trim();
    return !NameRefused(name, index, RowTitles());
}

BOOL CTexteEditView::RenameBook(int index, const CString& newName)
{
    CString name = newName;
    name.Trim();
    if (NameRefused(name, index, RowTitles()))
        return FALSE;
    const CString shownTitle = index >= 0 && index < m_BookList.GetItemCount() ? m_BookList.GetItemText(index, 0) : CString();
    const pellix::books::TextsLock lock(GetSafeHwnd());
    CEditorDoc project;
    if (!lock.Held() || !OpenProject(project))
        return FALSE;
    // The row's book where the project has it now, checked against the other titles as they are
    // now: another station may have saved the project since the list was filled.
    std::vector<CString> titles;
    int at = -1;
    for (POSITION p = project.m_Books.GetHeadPosition(); p;) {
        const CString& title = project.m_Books.GetNext(p)->m_Titel;
        if (at < 0 && title.CompareNoCase(shownTitle) == 0)
            at = static_cast<int>(titles.size());
        titles.push_back(title);
    }
    if (at >= 0 && NameRefused(name, at, titles))
        return FALSE;
    CBook* book = at >= 0 && project.SetActiveBook(static_cast<INT_PTR>(at)) ? project.GetActiveBook() : nullptr;
    if (book && pellix::books::SameBookName(book->m_Titel, name))
        return FALSE;
    CPellixDoc* doc = dynamic_cast<CPellixDoc*>(GetDocument());
    const CString path = GetProjectPath();
    CLeftView* tree = GetLeftView();
    BOOL renamed = FALSE;
    if (book) {
        const CString oldTitle = book->m_Titel;
        book->m_Titel = name;
        renamed = project.OnSaveDocument(path);
        CWinAppEx* app = AfxGetAppEx();
        if (renamed && book->m_nText > 0 && app) {
            const CString ext = CStringEx(kIdsBookExt);
            const CString templates = app->GetPathVorlagen(LANGUAGE_ALL);
            const CString texts = app->GetPathTexte(LANGUAGE_ALL);
            const CString folder = GetProjectFolder(&project);
            pellix::books::CompiledBookRename files;
            files.oldBookFile = pellix::books::BookFilePath(templates, folder, oldTitle, ext);
            files.newBookFile = pellix::books::BookFilePath(templates, folder, name, ext);
            files.oldTextsFolder = pellix::books::BookTextsFolder(texts, folder, MakeValidPathFromTitle(oldTitle));
            files.newTextsFolder = pellix::books::BookTextsFolder(texts, folder, MakeValidPathFromTitle(name));
            const pellix::books::CompiledRename result = pellix::books::RenameCompiledBook(files, name);
            if (result != pellix::books::CompiledRename::Done) {
                // The texts and questions stay where the old book file points: the project takes
                // the old title back.
                book->m_Titel = oldTitle;
                project.OnSaveDocument(path);
            }
            renamed = result == pellix::books::CompiledRename::Done;
        }
        // A rename that did not happen shows the book under the title it still has.
        if (!renamed)
            book->m_Titel = oldTitle;
        if (tree)
            ShowBookNodes(*tree, tree->GetCurrentItem(), project);
    }
    if (!renamed)
        ::MessageBox(GetSafeHwnd(), TranslatedText(kIdsRenameFailed), TranslatedText(kIdsError), MB_OK | MB_ICONERROR);
    if (doc)
        doc->UpdateViews(this, 0);
    return renamed;
}

void CTexteEditView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The list never takes the edit's text: the update after a rename refills it.
    *pResult = 0;
    const auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    if (!info->item.pszText)
        return;
    const CString oldName = m_BookList.GetItemText(info->item.iItem, 0);
    CString newName = info->item.pszText;
    newName.Trim();
    if (pellix::books::SameBookName(oldName, newName))
        return;
    if (newName.IsEmpty()) {
        ::MessageBox(GetSafeHwnd(), TranslatedText(kIdsInvalidName), TranslatedText(kIdsError), MB_OK | MB_ICONERROR);
        return;
    }
    CRenameObjectDialog dialog(this);
    dialog.m_pTarget = this;
    dialog.m_strOldName = oldName;
    dialog.m_strNewName = newName;
    // A title another book has is refused by the book's own check, with the title in its
    // message; a word list of the name does not matter to a book.
    if (!dialog.InitFromParent())
        return;
    dialog.DoRename();
}

void CTexteEditView::OnNewBook()
{
    NewBook();
}

void CTexteEditView::OnDeleteBook()
{
    DeleteBook();
}

void CTexteEditView::FitList()
{
    if (m_BookList.GetSafeHwnd())
        m_BookList.AdaptSizeToView(TRUE);
}

void CTexteEditView::OnSize(UINT nType, int cx, int cy)
{
    CFormViewEx::OnSize(nType, cx, cy);
    FitList();
}

void CTexteEditView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnHScroll(nSBCode, nPos, pScrollBar);
    FitList();
}

void CTexteEditView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnVScroll(nSBCode, nPos, pScrollBar);
    FitList();
}

HBRUSH CTexteEditView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd == &m_BookList)
        return CFormViewEx::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brushWhite;
}

// The platform's form view does not ask the colour handler for its own background.
BOOL CTexteEditView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
