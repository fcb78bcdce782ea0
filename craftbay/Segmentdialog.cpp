/*
 * Runs the segmentation dialog on top of CSegmentRows. OnInitDialog collects the rows and shows
 * them in the word list, and each button or combo change first alters m_rows, then redraws the
 * list from it. The dialog either wraps a single text in a temporary project it owns or works on a
 * project passed in. Typing in the segment edit is checked against the selected word, Return in
 * that edit accepts, and OK writes the rows in stored states into the user map and saves it. When
 * the library is bound its splitter supplies divisions and proposals; otherwise the take-over
 * length takes the place of proposals.
 */
#include <cstdlib>

#include "craftbay/Segmentdialog.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/EditorIds.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"

namespace I = craftbay::ids;


// Rows out of range give -1 instead of asking the control.
int CSegmentWoerterList::GetItemImage(int row) const { return row < 0 || row >= GetItemCount() ? -1 : CListCtrl::GetItemImage(row); }

int CSegmentWoerterList::SetItemImage(int row, int image) { return CListCtrl::SetItemImage(row, image) ? 1 : 0; }

int CSegmentWoerterList::GetNItemFormPos(int y) const
{
    // Starts at the first visible row and returns the row whose rectangle holds y, or -1 when none
    // does.
    for (int row = GetTopIndex(); row >= 0 && row < GetItemCount(); ++row) {
        CRect rect;
        if (GetItemRect(row, &rect, 0) && y >= rect.top && y < rect.bottom)
            return row;
    }
    return -1;
}

BEGIN_MESSAGE_MAP(CSegmentdialog, CDialogEx)
    ON_EN_CHANGE(I::kSegmentEdit, OnChangeSegmentEdit)
    ON_NOTIFY(NM_CLICK, I::kWordList, OnClickListeWoerter)
    ON_BN_CLICKED(I::kAcceptButton, OnGetSegWord)
    ON_BN_CLICKED(I::kProposalsButton, OnMakeSegment)
    ON_BN_CLICKED(I::kUndoButton, OnDelSegment)
    ON_CBN_SELCHANGE(I::kTakeOverCombo, OnSelchangeAutoUebernahme)
    ON_BN_CLICKED(I::kHelpButton, OnHelp)
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CSegmentdialog::CSegmentdialog(const CString& text, CStatusBar* statusBar, CMapStringToString* userMap, CWnd* parent)
    : CDialogEx(I::kSegmentDialog, parent)
{
    // The text goes into a temporary project with one book and one text, which the destructor
    // deletes because m_bOwnsProject is set.
    m_bOwnsProject = 1;
    m_pProject = new CEditorDoc;
    m_pProject->AddBook("tmp", "");
    m_pProject->AddText("tmp2", text, "", -1);
    m_pStatusBar = statusBar;
    m_pUserSegmentMap = userMap;
    m_pOwnerWnd = this;
}

CSegmentdialog::CSegmentdialog(CEditorDoc* project, CStatusBar* statusBar, CMapStringToString* userMap, CWnd* parent)
    : CDialogEx(I::kSegmentDialog, parent), m_pProject(project)
{
    m_pStatusBar = statusBar;
    m_pUserSegmentMap = userMap;
    m_pOwnerWnd = this;
}

CSegmentdialog::~CSegmentdialog()
{
    if (m_bOwnsProject)
        delete m_pProject;
}

void CSegmentdialog::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, I::kTakeOverCombo, m_AutoUebernahme);
    DDX_Control(pDX, I::kProposalsButton, m_MakeSegment);
    DDX_Control(pDX, I::kUndoButton, m_DelSegment);
    DDX_Text(pDX, I::kSegmentEdit, m_strSegment);
}

CSegmentRows::Splitter CSegmentdialog::Splitter()
{
    // Without the library the splitter is empty, so Collect marks every word without a user-map
    // entry red and MakeProposals changes nothing.
    if (!GetApiLoaded())
        return {};
    return [this](CString& out, const CString& word, int mode) { return GetWortSegmentierung2(out, word, mode); };
}

BOOL CSegmentdialog::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    craftbay::CreateInPlace(this, I::kWordList, m_WoerterList);
    AfxBeginWaitCursor();
    // The pane text is saved here and restored at the end, so the progress messages do not stay in
    // the status bar.
    const CString pane = GetPaneText();
    SetPaneText(CString(CStringEx(22123)) + " ...");
    const int bound = LoadAPI();
    // With the library bound, the proposal buttons stay and the take-over controls are hidden;
    // without it the reverse, plus a hint about the take-over length.
    if (bound) {
        InitializeHyphora2(ContentLanguage());
        GetDlgItem(I::kTakeOverLabel)->ShowWindow(SW_HIDE);
        m_AutoUebernahme.ShowWindow(SW_HIDE);
    } else {
        m_MakeSegment.ShowWindow(SW_HIDE);
        m_DelSegment.ShowWindow(SW_HIDE);
        GetDlgItem(I::kTakeOverLabel)->ShowWindow(SW_SHOW);
        m_AutoUebernahme.ShowWindow(SW_SHOW);
        SetDlgItemText(I::kHintText, pellix::FromUtf8("Alternativ können Sie unten festlegen, bis zu welcher Länge die "
                                                     "rot markierten Wörter automatisch als ein Segment übernommen "
                                                     "werden."));
    }
    CString share;
    GetDlgItemText(I::kShareText, share);
    // The dialog's share text holds a %s for the automatic share; the instruction used for an
    // owned project has none, so no share is shown there.
    if (m_bOwnsProject)
        share = pellix::FromUtf8("Bearbeiten Sie hier die ausgewählten Wörter wie folgt nach:");
    SetPaneText(CStringEx(22006));

    m_pImages = std::make_unique<CImageListEx>();
    m_pImages->Create(16, 16, ILC_COLOR32, 8, 0);
    // Each row's icon value is passed as its image index, so the order of icons added here must
    // match CSegmentRows' icon positions.
    for (const int icon : I::kSegmentIcons)
        m_pImages->AddIcon(icon, "", 0);
    m_WoerterList.InsertColumn(0, CStringEx(27010), LVCFMT_LEFT, 150);
    m_WoerterList.InsertColumn(1, CStringEx(22015), LVCFMT_LEFT, 150);
    m_WoerterList.SetImageList(m_pImages.get(), LVSIL_NORMAL);
    m_WoerterList.SetImageList(m_pImages.get(), LVSIL_SMALL);

    // The pane shows the percentage of words looked up so far.
    m_rows.Collect(m_pProject, m_pUserSegmentMap, Splitter(), m_nMode, [this](int n, int count) {
        SetPanePercent(22006, n * 100.0 / count);
    });
    ShowRows();
    for (const CString& choice : m_rows.TakeOverChoices())
        m_AutoUebernahme.AddString(choice);
    m_AutoUebernahme.SetCurSel(0);
    // Without rows, every editing control is disabled, and a single-column list shows text 22014
    // instead.
    if (m_rows.m_rows.empty()) {
        for (int id : {I::kSegmentEdit, I::kAcceptButton, I::kWordList, static_cast<int>(IDOK), I::kTakeOverCombo})
            GetDlgItem(id)->EnableWindow(FALSE);
        m_WoerterList.DeleteColumn(1);
        m_WoerterList.SetColumnWidth(0, 350);
        m_WoerterList.SetImageList(nullptr, LVSIL_SMALL);
        m_WoerterList.InsertItem(0, CStringEx(22014));
    } else {
        SelectRow(0);
    }
    // Without red rows, the proposal, undo and take-over controls are disabled.
    if (m_rows.m_nNotSegmented == 0) {
        for (int id : {I::kProposalsButton, I::kUndoButton, I::kTakeOverLabel, I::kTakeOverCombo, I::kHintText})
            GetDlgItem(id)->EnableWindow(FALSE);
    }
    share.Replace("%s", m_rows.AutomaticShare());
    SetDlgItemText(I::kShareText, share);
    SetPaneText(pane);
    EnableToolTips(TRUE);
    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(GetDlgItem(I::kSegmentEdit));
        app->SetWndNoTranslation(&m_WoerterList);
        app->SetWndNoTranslation(&m_AutoUebernahme);
        app->Translate(this);
    }
    AfxEndWaitCursor();
    // TRUE lets the dialog put the focus on its first control.
    return TRUE;
}

void CSegmentdialog::ShowRows()
{
    // Rebuilds the whole list from m_rows, so list index and row index stay equal, which
    // OnGetSegWord relies on.
    m_WoerterList.DeleteAllItems();
    for (size_t i = 0; i < m_rows.m_rows.size(); ++i) {
        const CSegmentRows::Row& row = m_rows.m_rows[i];
        m_WoerterList.InsertItem(static_cast<int>(i), row.word, row.icon);
        m_WoerterList.SetItemText(static_cast<int>(i), 1, row.division);
    }
}

void CSegmentdialog::SelectRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.m_rows.size()))
        return;
    m_WoerterList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_WoerterList.EnsureVisible(row, FALSE);
    // m_strCurrentWord is the word the edit is checked against, and m_strSegment the last accepted
    // edit text.
    m_strCurrentWord = m_rows.m_rows[static_cast<size_t>(row)].word;
    m_strSegment = m_rows.EditText(row);
    SetDlgItemText(I::kSegmentEdit, m_strSegment);
}

void CSegmentdialog::OnClickListeWoerter(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The list's own hit test names the row under the click.
    const int row = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iItem;
    // A click outside any row gives -1 and keeps the current selection.
    if (row >= 0)
        SelectRow(row);
    *pResult = 0;
}

void CSegmentdialog::OnChangeSegmentEdit()
{
    CString typed;
    GetDlgItemText(I::kSegmentEdit, typed);
    // An edit that no longer spells the word is reset to the last accepted text with the caret one
    // place back, so a wrong letter or a second hyphen has no effect.
    if (CSegmentRows::IsAcceptableEdit(typed, m_strCurrentWord)) {
        m_strSegment = typed;
        return;
    }
    CEdit* edit = static_cast<CEdit*>(GetDlgItem(I::kSegmentEdit));
    int start = 0, end = 0;
    edit->GetSel(start, end);
    edit->SetWindowText(m_strSegment);
    edit->SetSel(start > 0 ? start - 1 : 0, start > 0 ? start - 1 : 0);
}

void CSegmentdialog::OnGetSegWord()
{
    // With nothing selected, row is -1 and Accept refuses.
    const int row = m_WoerterList.GetNextItem(-1, LVNI_SELECTED);
    const int next = m_rows.Accept(row, m_strSegment);
    if (next < 0)
        return;
    // Only this row's cells are redrawn; Accept changes no other row.
    m_WoerterList.SetItemText(row, 1, m_rows.m_rows[static_cast<size_t>(row)].division);
    m_WoerterList.SetItemImage(row, m_rows.m_rows[static_cast<size_t>(row)].icon);
    SelectRow(next);
    GetDlgItem(I::kSegmentEdit)->SetFocus();
}

void CSegmentdialog::OnMakeSegment()
{
    m_rows.MakeProposals(Splitter());
    ShowRows();
}

void CSegmentdialog::OnDelSegment()
{
    m_rows.UndoProposals();
    ShowRows();
}

void CSegmentdialog::OnSelchangeAutoUebernahme()
{
    const int choice = m_AutoUebernahme.GetCurSel();
    const int last = m_AutoUebernahme.GetCount() - 1;
    // Item 0 is none and the last item is all; the items between carry their length as text, as
    // TakeOverChoices built them.
    if (choice == 0)
        m_rows.SetTakeOver(0);
    else if (choice == last)
        m_rows.SetTakeOver(-1);
    else {
        CString number;
        m_AutoUebernahme.GetLBText(choice, number);
        m_rows.SetTakeOver(atoi(number));
    }
    ShowRows();
}

void CSegmentdialog::OnHelp()
{
    if (CWinAppEx* app = AfxGetAppEx())
        app->WinHelpA(283256, 1);
}

void CSegmentdialog::OnOK()
{
    AfxBeginWaitCursor();
    const CString pane = GetPaneText();
    // Each entry overwrites any user-map entry for the same word.
    const auto entries = m_rows.StoredEntries();
    int n = 0;
    for (const auto& [word, division] : entries) {
        // The loop runs only when entries is not empty, so the division is never by zero.
        SetPanePercent(22006, ++n * 100.0 / static_cast<double>(entries.size()));
        if (m_pUserSegmentMap)
            m_pUserSegmentMap->SetAt(word, division);
    }
    // Confirmed corrections are kept at once: the program may not end cleanly.
    if (!entries.empty())
        SaveUserSegmentations();
    SetPaneText(pane);
    AfxEndWaitCursor();
    EndDialog(IDOK);
}

BOOL CSegmentdialog::PreTranslateMessage(MSG* pMsg)
{
    CWnd* edit = GetDlgItem(I::kSegmentEdit);
    // Return in the segment edit accepts the word instead of pressing the default button, which
    // would close the dialog.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && edit && pMsg->hwnd == edit->GetSafeHwnd()) {
        OnGetSegWord();
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(pMsg);
}

void CSegmentdialog::OnSize(UINT nType, int cx, int cy)
{
    CDialogEx::OnSize(nType, cx, cy);
    CRect rect;
    GetWindowRect(&rect);
    // The first size seen becomes the minimum; later sizes keep its width and no smaller height.
    if (m_rectFirst.IsRectEmpty()) {
        m_rectFirst = rect;
        return;
    }
    // The width stays; the height may only grow.
    if (rect.Width() != m_rectFirst.Width() || rect.Height() < m_rectFirst.Height())
        SetWindowPos(nullptr, 0, 0, m_rectFirst.Width(), std::max(rect.Height(), m_rectFirst.Height()),
                     SWP_NOMOVE | SWP_NOZORDER);
    // The list may not exist yet while the dialog is being created.
    if (m_WoerterList.GetSafeHwnd())
        m_WoerterList.AdaptSizeToView(TRUE);
}

void CSegmentdialog::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CDialogEx::OnVScroll(nSBCode, nPos, pScrollBar);
    if (m_WoerterList.GetSafeHwnd())
        m_WoerterList.AdaptSizeToView(TRUE);
}

void CSegmentdialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CDialogEx::OnHScroll(nSBCode, nPos, pScrollBar);
    if (m_WoerterList.GetSafeHwnd())
        m_WoerterList.AdaptSizeToView(TRUE);
}
