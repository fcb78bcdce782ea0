#include "pellix/books/BookView.h"

#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/app/TypedWork.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/EditorDoc.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/books/BookRules.h"
#include "pellix/books/TrashRules.h"
#include "pellix/panes/SharedWrite.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/FileBeside.h"
#include "platform/base/FileSystem.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

namespace {
constexpr UINT kIdsChooseChapter = 61222;       // "Wählen Sie das Kapitel aus, das Sie löschen wollen."
constexpr UINT kIdsReallyDeleteChapter = 22003; // "Soll dieses Kapitel wirklich gelöscht werden?"
constexpr UINT kIdsWarning = 27033;
constexpr UINT kIdsBookExt = 27077;

using pellix::panes::TranslatedText;

CStatusBar* MainStatusBar()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->GetStatusBar() : nullptr;
}
} // namespace

IMPLEMENT_DYNCREATE(CBookView, CFormViewEx)

BEGIN_MESSAGE_MAP(CBookView, CFormViewEx)
    ON_BN_CLICKED(CBookView::kAddChapter, OnAddChapter)
    ON_BN_CLICKED(CBookView::kEditChapter, OnEditChapter)
    ON_BN_CLICKED(CBookView::kDeleteChapter, OnDeleteChapter)
    ON_BN_CLICKED(CBookView::kUp, OnUp)
    ON_BN_CLICKED(CBookView::kDown, OnDown)
    ON_COMMAND(ID_LOESCHEN, OnDeleteChapter)
    ON_COMMAND(ID_NACH_OBEN, OnUp)
    ON_COMMAND(ID_NACH_UNTEN, OnDown)
    ON_EN_KILLFOCUS(CBookView::kDescription, OnKillFocusDescription)
    ON_NOTIFY(NM_CLICK, CBookView::kChapterList, OnListClick)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CBookView::CBookView() : CFormViewEx(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
    m_fontHeading.CreatePointFont(250, "Arial");
    m_fontLabel.CreatePointFont(150, "Arial");
    m_ImageList.Create(20, 20, ILC_COLOR32, 1, 1);
    m_ImageList.AddIcon(CTextListeCltl::kDefaultIcon, CString(CStringEx(kIdsBookExt)), 0);
    m_pOwnerWnd = this;
}

CBookView::~CBookView() = default;

void CBookView::DoDataExchange(CDataExchange* pDX)
{
    CFormViewEx::DoDataExchange(pDX);
    DDX_Control(pDX, kDown, m_btnDown);
    DDX_Control(pDX, kUp, m_btnUp);
    DDX_Control(pDX, kDeleteChapter, m_btnDelete);
    DDX_Control(pDX, kEditChapter, m_btnEdit);
    DDX_Control(pDX, kChapterList, m_TextList);
    DDX_Text(pDX, kTitle, m_strTitel);
    DDX_Text(pDX, kDescription, m_strBeschreibung);
}

void CBookView::OnInitialUpdate()
{
    CFormViewEx::OnInitialUpdate();
    FitList();
}

CString CBookView::GetProjectPath()
{
    CLeftView* tree = GetLeftView();
    return tree ? CString(tree->GetBsdPath(tree->GetCurrentItem())) : CString();
}

BOOL CBookView::OpenBook(CEditorDoc& project)
{
    return m_TextList.OpenBook(project);
}

void CBookView::FollowProject(const CEditorDoc::FileStamp& read, const CEditorDoc& project)
{
    if (read == m_TextList.m_shownStamp) {
        m_TextList.m_shownStamp = project.GetFileStamp();
        return;
    }
    if (CPellixDoc* doc = dynamic_cast<CPellixDoc*>(GetDocument()))
        doc->UpdateViews(nullptr, 0);
}

void CBookView::OnUpdate(CView*, LPARAM, CObject*)
{
    EnableToolTips(TRUE);
    SetWindowContextHelpId(kHelpId);
    m_TextList.m_pDoc = dynamic_cast<CPellixDoc*>(GetDocument());
    m_pStatusBar = MainStatusBar();

    CLeftView* tree = GetLeftView();
    if (!tree)
        return;
    const HTREEITEM node = tree->GetCurrentItem();
    m_TextList.m_strProjectPath = tree->GetBsdPath(node);
    CEditorDoc project;
    project.m_bAutoDelete = FALSE;
    if (m_TextList.m_strProjectPath.IsEmpty() || !project.OnOpenDocument(m_TextList.m_strProjectPath))
        return;
    m_TextList.m_nBookIndex = tree->GetBookIndex(node);
    // The node's index is from when the tree read the project; another station may have changed
    // the project since. Its title tells which book it means.
    const POSITION pos = pellix::books::FindBookOfNode(project, m_TextList.m_nBookIndex, tree->GetItemText(node));
    CBook* book = pos ? project.m_Books.GetAt(pos) : nullptr;
    m_TextList.m_shownStamp = project.GetFileStamp();
    if (book) {
        m_strTitel = book->m_Titel;
        m_strBeschreibung = book->m_Beschreibung;
        m_TextList.m_bookId = book->m_ID;
        m_TextList.m_strBookTitle = book->m_Titel;
    } else {
        m_TextList.m_bookId = CGUID();
        m_TextList.m_strBookTitle.Empty();
        // The book went or was renamed at another station: the tree makes its book nodes again
        // from the project, as a reload of the texts does.
        if (tree->GetItemIconId(node) == pellix::tree::kBook)
            tree->PostMessage(WM_TREECOMMAND, 2);
    }
    m_strShownDescription = book ? book->m_Beschreibung : CString();
    m_strOffered.Empty();

    UpdateData(FALSE);
    if (CWnd* heading = GetDlgItem(kHeading))
        heading->SetFont(&m_fontHeading);
    for (UINT id : {kTitleLabel, kDescriptionLabel})
        if (CWnd* label = GetDlgItem(id))
            label->SetFont(&m_fontLabel);
    m_TextList.SetImageListAndColumns(&m_ImageList);
    m_TextList.ShowChapters(book);

    m_TextList.SetSelectionMark(m_nChapterPos);
    if (m_nChapterPos >= 0 && m_nChapterPos < m_TextList.GetItemCount())
        m_TextList.SetItemState(m_nChapterPos, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateButtons();
    m_btnUp.SetIcon(kIconUp);
    m_btnDown.SetIcon(kIconDown);

    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(nullptr);
        app->SetWndNoTranslation(&m_TextList);
        app->SetWndNoTranslation(GetDlgItem(kTitle));
        app->SetWndNoTranslation(GetDlgItem(kDescription));
    }
    pellix::panes::TranslateWindow(this);
    // The white background is painted on an erase only.
    Invalidate(TRUE);
}

void CBookView::UpdateButtons()
{
    if (!m_TextList.GetSafeHwnd())
        return;
    const pellix::books::ChapterButtons b =
        pellix::books::ChapterButtonStates(m_TextList.GetSelectionMark(), m_TextList.GetItemCount());
    m_btnDelete.EnableWindow(b.remove);
    m_btnEdit.EnableWindow(b.edit);
    m_btnUp.EnableWindow(b.up);
    m_btnDown.EnableWindow(b.down);
}

void CBookView::AddChapter()
{
    CPellixDoc* doc = dynamic_cast<CPellixDoc*>(GetDocument());
    if (doc && !doc->CheckEditRights(this, FALSE))
        return;
    CEditorDoc project;
    if (!OpenBook(project))
        return;
    if (m_TextList.EditText(m_TextList.GetItemCount()) != IDABORT)
        UpdateButtons();
}

void CBookView::EditChapter()
{
    if (m_TextList.EditText(m_TextList.GetNextItem(-1, LVNI_SELECTED)) != IDABORT)
        UpdateButtons();
}

void CBookView::DeleteChapter()
{
    // A lost server's end waits until the question is answered and the delete has run: the
    // view and its lists must outlive both.
    pellix::core::ModalDialogGuard noNetworkEnd;
    CPellixDoc* doc = dynamic_cast<CPellixDoc*>(GetDocument());
    if (doc && !doc->CheckEditRights(this, FALSE))
        return;
    CWaitCursor wait;
    const int row = m_TextList.GetNextItem(-1, LVNI_SELECTED);
    // The chapter shown, by its own id: another station may save the project while the question
    // is up, and the chapter goes from the project as it is then.
    const CGUID chapterId = m_TextList.ChapterIdOf(row);
    auto findAgain = [&](CEditorDoc& project) {
        if (!OpenBook(project))
            return false;
        const int chapter = pellix::books::FindChapter(*project.GetActiveBook(), chapterId);
        return chapter >= 0 && project.SetActiveKapitel(chapter) && project.GetActiveKapitel();
    };
    // A reload of the texts delivered while the question is up may take this pane away: its
    // answer then deletes nothing, and nothing of the pane is touched.
    const HWND self = GetSafeHwnd();
    if (row < 0) {
        ::MessageBox(self, TranslatedText(kIdsChooseChapter), TranslatedText(kIdsWarning), MB_OK | MB_ICONWARNING);
    } else if (::MessageBox(self, m_TextList.GetItemText(row, 0) + "\n\n" + TranslatedText(kIdsReallyDeleteChapter),
                            TranslatedText(kIdsWarning), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK) {
        if (!::IsWindow(self))
            return;
        const pellix::books::TextsLock lock(self);
        CEditorDoc project;
        if (lock.Held() && findAgain(project)) {
            const CTextContents copy(*project.GetActiveKapitel());
            // The bin holds the chapter, on disk, before the project lets it go.
            CLeftView* tree = GetLeftView();
            const pellix::books::BinPlace place = pellix::books::BinPlaceOfProject(
                m_TextList.m_strProjectPath, tree ? tree->GetItemPath(tree->GetCurrentItem()) : CString(), 1);
            pellix::books::BinDelete del;
            if (doc) {
                del.addEntry = [&] { return doc->m_TrashList.AddText(copy, place.origin, place.treePath); };
                del.storeBin = [doc] {
                    doc->SetModifiedFlag(TRUE);
                    return doc->SaveNow() != FALSE;
                };
                if (CWinAppEx* app = AfxGetAppEx())
                    del.keep.push_back(pellix::books::KeptChapterDivisions(
                        app->GetPathTexte(LANGUAGE_ALL), app->GetPathVorlagen(LANGUAGE_ALL), GetProjectFolder(&project),
                        pellix::books::BinFolderOf(doc->GetPathName()), project.GetActiveBook()->m_Titel, copy));
            }
            del.letGo = [&] {
                project.DeleteActiveText();
                return project.OnSaveDocument(m_TextList.m_strProjectPath) != FALSE;
            };
            if (pellix::books::DeleteIntoBin(doc ? &doc->m_TrashList : nullptr, del)
                == pellix::books::BinDeleteOutcome::Deleted) {
                // The compiled files go only once the project no longer names the chapter.
                if (CWinAppEx* app = AfxGetAppEx())
                    BereinigeTexte(&project, app->GetPathTexte(LANGUAGE_ALL), app->GetPathVorlagen(LANGUAGE_ALL));
            }
        }
    }
    if (::IsWindow(self))
        UpdateButtons();
    if (doc)
        doc->UpdateViews(nullptr, 3);
}

void CBookView::MoveChapter(BOOL up)
{
    CPellixDoc* doc = dynamic_cast<CPellixDoc*>(GetDocument());
    if (doc && !doc->CheckEditRights(this, FALSE))
        return;
    const int s = m_TextList.GetSelectionMark();
    m_nChapterPos = s;
    if (pellix::books::ChapterMoveTarget(s, m_TextList.GetItemCount(), up != FALSE) < 0)
        return;
    const CGUID chapterId = m_TextList.ChapterIdOf(s);
    const pellix::books::TextsLock lock(GetSafeHwnd());
    if (!lock.Held())
        return;
    CEditorDoc project;
    if (!OpenBook(project)) {
        FollowProject(project.GetFileStamp(), project);
        return;
    }
    // The chapter the row shows, where the project has it now.
    CBook* book = project.GetActiveBook();
    const int from = pellix::books::FindChapter(*book, chapterId);
    const int to = pellix::books::ChapterMoveTarget(from, book->m_nText, up != FALSE);
    if (to < 0) {
        FollowProject(project.GetFileStamp(), project);
        return;
    }
    if (up)
        book->MoveUp(from);
    else
        book->MoveDown(from);
    if (!project.OnSaveDocument(m_TextList.m_strProjectPath))
        return;
    m_nChapterPos = to;
    ChangeCompiledBook(project, TRUE, [&](CBook& compiled) {
        const int at = pellix::books::FindChapter(compiled, chapterId);
        if (pellix::books::ChapterMoveTarget(at, compiled.m_nText, up != FALSE) < 0)
            return false;
        if (up)
            compiled.MoveUp(at);
        else
            compiled.MoveDown(at);
        return true;
    });
    // The list follows the project, which moved the chapter whatever became of the book file.
    if (doc)
        doc->UpdateViews(nullptr, 0);
}

void CBookView::ChangeCompiledBook(CEditorDoc& project, BOOL report, const std::function<bool(CBook&)>& change)
{
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return;
    const CString ext = CStringEx(kIdsBookExt);
    const CString title = project.GetActiveBook()->m_Titel;
    const CString file = pellix::books::BookFilePath(app->GetPathVorlagen(LANGUAGE_ALL), GetProjectFolder(&project), title, ext);
    const CString folder = file.Left(file.ReverseFind('/'));
    const pellix::shared::FileStamp read = pellix::shared::StampOf(file);
    auto fileFailed = [&](int error) {
        if (!report)
            return;
        const LONG osError = CFileException::ErrnoToOsError(error);
        CFileException failure(CFileException::OsErrorToException(osError), osError, file);
        failure.ReportError();
    };
    // Read and written through the project's folder of book files, opened without following a
    // link another account put in its place: a folder swapped meanwhile leads the save nowhere else.
    errno = 0;
    const int books = IsPlainComponent(title + ext) ? OpenSharedProjectFolder(folder) : -1;
    const std::string name = pellix::ToNativePath(title + ext);
    std::string bytes;
    if (books < 0 || !pellix::ReadRegularFileAt(books, name, std::uint64_t{1} << 30, bytes)) {
        fileFailed(errno ? errno : ENOENT);
        if (books >= 0)
            ::close(books);
        return;
    }
    CBook compiled;
    if (!compiled.LoadFromBytes(bytes)) {
        if (report)
            AfxMessageBox(compiled.m_strLastError, MB_OK | MB_ICONERROR);
    } else if (change(compiled)) {
        pellix::shared::WriteAsRead(GetSafeHwnd(), pellix::shared::Kind::Texts, file, read, [&] {
            std::string changed;
            if (!compiled.SaveToBytes(changed)) {
                if (report)
                    AfxMessageBox(compiled.m_strLastError, MB_OK | MB_ICONERROR);
                return false;
            }
            const int error = pellix::books::SaveBookFileAt(books, name, changed);
            if (error)
                fileFailed(error);
            return error == 0;
        });
    }
    ::close(books);
}

void CBookView::SaveDescription()
{
    UpdateData(TRUE);
    // Only a description typed here is saved: leaving the edit unchanged takes no lock.
    if (m_strBeschreibung == m_strShownDescription)
        return;
    // A box's loop may deliver a reload of the texts (another station's), which takes this pane
    // away: after each box nothing of it is touched then, and what was typed, taken now, is still
    // offered to be kept.
    const HWND self = GetSafeHwnd();
    pellix::core::TypedWork typed;
    typed.fileName = m_strTitel;
    typed.text = m_strBeschreibung;
    const auto keep = [this, self, &typed] {
        if (::IsWindow(self))
            KeepDescription();
        else
            pellix::core::OfferToKeepTypedWork(nullptr, typed);
    };
    std::optional<pellix::books::TextsLock> lock;
    lock.emplace(self);
    if (!lock->Held() || !::IsWindow(self)) {
        lock.reset();
        keep(); // the lock said who holds the texts
        return;
    }
    CEditorDoc project;
    const BOOL opened = OpenBook(project);
    if (!opened || !::IsWindow(self)) {
        lock.reset();
        keep();
        return;
    }
    CBook* book = project.GetActiveBook();
    // What was typed replaces the description this pane showed, never one another station saved
    // since (or a book it took away): the learner is told and sees the book as it is now.
    if (!book || book->m_Beschreibung != m_strShownDescription) {
        const bool known = project.GetFileStamp().known;
        const bool lost = known && (!book || book->m_Beschreibung != m_strBeschreibung);
        // Nothing is written now: the other stations get the texts back before the learner
        // answers the boxes.
        lock.reset();
        if (lost) {
            pellix::shared::TellChangedElsewhere(self, pellix::shared::Kind::Texts);
            // The pane is about to show the other station's text: what was typed here is kept
            // where the learner wants it.
            keep();
        }
        if (known && ::IsWindow(self))
            if (CPellixDoc* doc = dynamic_cast<CPellixDoc*>(GetDocument()))
                doc->UpdateViews(nullptr, 0);
        return;
    }
    const CEditorDoc::FileStamp read = project.GetFileStamp();
    book->m_Beschreibung = m_strBeschreibung;
    if (!project.OnSaveDocument(m_TextList.m_strProjectPath)) {
        lock.reset();
        keep(); // the save said why
        return;
    }
    m_strShownDescription = m_strBeschreibung;
    if (book->m_nText > 0)
        ChangeCompiledBook(project, FALSE, [&typed](CBook& compiled) {
            if (compiled.m_Beschreibung == typed.text)
                return false;
            compiled.m_Beschreibung = typed.text;
            return true;
        });
    if (::IsWindow(self))
        FollowProject(read, project);
}

void CBookView::KeepDescription()
{
    if (m_strBeschreibung == m_strOffered)
        return;
    m_strOffered = m_strBeschreibung;
    pellix::core::TypedWork work;
    work.fileName = m_strTitel;
    work.text = m_strBeschreibung;
    // The pane moves on whatever the answer: a cancelled offer keeps the text in the user's data.
    pellix::core::KeepTypedWorkLeavingIt(this, work);
}

bool CBookView::TypedChanges() const
{
    CString typed;
    if (const CWnd* edit = GetSafeHwnd() ? GetDlgItem(kDescription) : nullptr)
        edit->GetWindowText(typed);
    return typed != m_strShownDescription;
}

CString CBookView::TypedWorkText() const
{
    CString typed;
    if (const CWnd* edit = GetSafeHwnd() ? GetDlgItem(kDescription) : nullptr)
        edit->GetWindowText(typed);
    return m_strTitel + "\r\n\r\n" + typed;
}

void CBookView::OnAddChapter()
{
    AddChapter();
}

void CBookView::OnEditChapter()
{
    EditChapter();
}

void CBookView::OnDeleteChapter()
{
    DeleteChapter();
}

void CBookView::OnUp()
{
    MoveChapter(TRUE);
}

void CBookView::OnDown()
{
    MoveChapter(FALSE);
}

void CBookView::OnKillFocusDescription()
{
    SaveDescription();
}

void CBookView::OnListClick(NMHDR*, LRESULT* pResult)
{
    UpdateButtons();
    *pResult = 0;
}

void CBookView::FitList()
{
    if (m_TextList.GetSafeHwnd()) {
        m_TextList.AdaptSizeToView(TRUE);
        m_TextList.FitChapterColumn();
    }
}

void CBookView::OnSize(UINT nType, int cx, int cy)
{
    FitList();
    CFormViewEx::OnSize(nType, cx, cy);
}

void CBookView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnHScroll(nSBCode, nPos, pScrollBar);
    FitList();
}

void CBookView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnVScroll(nSBCode, nPos, pScrollBar);
    FitList();
}

HBRUSH CBookView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd == &m_TextList || (pWnd && pWnd->GetDlgCtrlID() == static_cast<int>(kDescription)))
        return CFormViewEx::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brushWhite;
}

// The platform's form view does not ask the colour handler for its own background.
BOOL CBookView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
