#include "pellix/books/BookView.h"

#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/EditorDoc.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/books/BookRules.h"
#include "pellix/books/TrashRules.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"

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
    project.m_bAutoDelete = FALSE;
    const CString path = m_TextList.m_strProjectPath;
    return !path.IsEmpty() && project.OnOpenDocument(path) &&
           project.SetActiveBook(static_cast<INT_PTR>(m_TextList.m_nBookIndex)) != 0 && project.GetActiveBook();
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
    POSITION pos = m_TextList.m_nBookIndex >= 0 ? project.m_Books.FindIndex(m_TextList.m_nBookIndex) : nullptr;
    CBook* book = pos ? project.m_Books.GetAt(pos) : nullptr;
    if (book) {
        m_strTitel = book->m_Titel;
        m_strBeschreibung = book->m_Beschreibung;
    }

    UpdateData(FALSE);
    if (CWnd* heading = GetDlgItem(kHeading))
        heading->SetFont(&m_fontHeading);
    for (UINT id : {kTitleLabel, kDescriptionLabel})
        if (CWnd* label = GetDlgItem(id))
            label->SetFont(&m_fontLabel);
    m_TextList.SetImageListAndColumns(&m_ImageList);
    m_TextList.DeleteAllItems();
    if (book)
        for (int i = 0; i < book->m_nText; ++i)
            m_TextList.InsertTextRow(&book->m_pTexte[i], i);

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
    m_TextList.EditText(m_TextList.GetItemCount());
    UpdateButtons();
}

void CBookView::EditChapter()
{
    m_TextList.EditText(m_TextList.GetNextItem(-1, LVNI_SELECTED));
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
    // The chapter shown, by its book's title and its own id: another station may save the
    // project while the question is up, and the chapter goes from the project as it is then.
    CString bookTitle;
    CGUID chapterId;
    if (row >= 0) {
        CEditorDoc shown;
        if (OpenBook(shown) && shown.SetActiveKapitel(row) && shown.GetActiveKapitel()) {
            bookTitle = shown.GetActiveBook()->m_Titel;
            chapterId = shown.GetActiveKapitel()->m_IDText;
        }
    }
    auto findAgain = [&](CEditorDoc& project) {
        project.m_bAutoDelete = FALSE;
        if (bookTitle.IsEmpty() || !project.OnOpenDocument(m_TextList.m_strProjectPath))
            return false;
        const POSITION book = project.GetBookByTitlePos(bookTitle);
        if (!book || !project.SetActiveBook(book))
            return false;
        const CBook* active = project.GetActiveBook();
        for (int i = 0; active && i < active->m_nText; ++i)
            if (active->m_pTexte[i].m_IDText == chapterId)
                return project.SetActiveKapitel(i) && project.GetActiveKapitel();
        return false;
    };
    if (row < 0) {
        ::MessageBox(GetSafeHwnd(), TranslatedText(kIdsChooseChapter), TranslatedText(kIdsWarning),
                     MB_OK | MB_ICONWARNING);
    } else if (::MessageBox(GetSafeHwnd(),
                            m_TextList.GetItemText(row, 0) + "\n\n" + TranslatedText(kIdsReallyDeleteChapter),
                            TranslatedText(kIdsWarning), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK) {
        CEditorDoc project;
        if (findAgain(project)) {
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
    const int target = pellix::books::ChapterMoveTarget(s, m_TextList.GetItemCount(), up != FALSE);
    if (target < 0)
        return;
    CEditorDoc project;
    if (!OpenBook(project))
        return;
    CBook* book = project.GetActiveBook();
    if (book->m_nText <= 0)
        return;
    if (up)
        book->MoveUp(s);
    else
        book->MoveDown(s);
    if (!project.OnSaveDocument(m_TextList.m_strProjectPath))
        return;
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return;
    const CString file = pellix::books::BookFilePath(app->GetPathVorlagen(LANGUAGE_ALL), GetProjectFolder(&project),
                                                     book->m_Titel, CString(CStringEx(kIdsBookExt)));
    CBook compiled;
    if (!compiled.OnOpenDocument(file, TRUE, FALSE))
        return;
    if (up)
        compiled.MoveUp(s);
    else
        compiled.MoveDown(s);
    m_nChapterPos = target;
    if (compiled.OnSaveDocument(file, TRUE, FALSE) && doc)
        doc->UpdateViews(nullptr, 0);
}

void CBookView::SaveDescription()
{
    UpdateData(TRUE);
    CEditorDoc project;
    if (!OpenBook(project))
        return;
    CBook* book = project.GetActiveBook();
    if (book->m_Beschreibung == m_strBeschreibung)
        return;
    book->m_Beschreibung = m_strBeschreibung;
    if (!project.OnSaveDocument(m_TextList.m_strProjectPath) || book->m_nText <= 0)
        return;
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return;
    const CString file = pellix::books::BookFilePath(app->GetPathVorlagen(LANGUAGE_ALL), GetProjectFolder(&project),
                                                     book->m_Titel, CString(CStringEx(kIdsBookExt)));
    CBook compiled;
    if (compiled.OnOpenDocument(file, FALSE, FALSE)) {
        compiled.m_Beschreibung = m_strBeschreibung;
        compiled.OnSaveDocument(file, FALSE, FALSE);
    }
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
    if (m_TextList.GetSafeHwnd())
        m_TextList.AdaptSizeToView(TRUE);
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
