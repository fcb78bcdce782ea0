/*
 * Keeps m_listPages, one dialog per tab in the same order as the tab items, and owns those pages:
 * RemoveAt, RemoveAll and the destructor delete them. A selection change, whether by notification,
 * by SetCurSel or by WM_USER+16, runs ChangePage. ChangePage hides the old page, takes the page at
 * the current selection, lays it out below the tab rows and shows it. m_pAktPage is cleared
 * whenever its page is deleted.
 */
#include "core/classes/controls/FrameTabCtrl.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFrameTabCtrl, CEnTabCtrl)

BEGIN_MESSAGE_MAP(CFrameTabCtrl, CEnTabCtrl)
    ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
    ON_MESSAGE(WM_USER + 12, OnRelayToParent)
    ON_MESSAGE(WM_USER + 16, OnSelectPage)
    ON_MESSAGE(WM_USER + 15, OnBroadcast)
END_MESSAGE_MAP()

CFrameTabCtrl::CFrameTabCtrl() : CAbstractExtendedClass(this)
{
    m_bCostumBkgnd = 1;
}

CFrameTabCtrl::~CFrameTabCtrl()
{
    // The window may already be gone here; RemoveAll checks for it before deleting tab items.
    RemoveAll();
}

CDialog* CFrameTabCtrl::InsertItem(int nIndex, CString strText, UINT nIDTemplate, CRuntimeClass* pPageClass, int nImage)
{
    // The control's window is needed because the page is created as its child.
    if (!pPageClass || !GetSafeHwnd())
        return nullptr;
    CObject* object = pPageClass->CreateObject();
    // CreateObject may make an object of any class; an object that is not a dialog is deleted
    // again.
    auto* page = dynamic_cast<CDialog*>(object);
    if (!page) {
        delete object;
        return nullptr;
    }
    if (!page->Create(nIDTemplate, this)) {
        delete page;
        return nullptr;
    }
    const int count = GetItemCount();
    // An index out of range appends the tab: with 3 tabs, both 7 and -1 become 3.
    if (nIndex < 0 || nIndex > count)
        nIndex = count;
    // An empty text takes the page's own caption.
    if (strText.IsEmpty())
        page->GetWindowText(strText);
    page->ModifyStyle(WS_POPUP | WS_CAPTION | WS_THICKFRAME, WS_CHILD);
    // The style alone does not move a window: the page becomes a real child of the control.
    page->SetParent(this);
    // FindIndex(count) finds nothing, so the page is appended. This keeps each list position equal
    // to its tab index.
    if (POSITION pos = m_listPages.FindIndex(nIndex))
        m_listPages.InsertBefore(pos, page);
    else
        m_listPages.AddTail(page);
    TCITEM ti{};
    ti.mask = TCIF_TEXT | (nImage != -1 ? TCIF_IMAGE : 0u);
    ti.pszText = const_cast<LPSTR>(strText.GetString());
    ti.iImage = nImage;
    CTabCtrl::InsertItem(nIndex, &ti);
    return page;
}

void CFrameTabCtrl::DeletePage(CDialog* pPage)
{
    // Sent rather than posted, so the page handles it while its window still exists.
    if (pPage->GetSafeHwnd())
        pPage->SendMessage(WM_USER + 17, 0, 0);
    delete pPage;
}

void CFrameTabCtrl::RemoveAll()
{
    // Cleared first, so nothing points at a deleted page.
    m_pAktPage = nullptr;
    for (POSITION pos = m_listPages.GetHeadPosition(); pos;)
        DeletePage(static_cast<CDialog*>(m_listPages.GetNext(pos)));
    m_listPages.RemoveAll();
    if (GetSafeHwnd())
        DeleteAllItems();
}

void CFrameTabCtrl::RemoveAt(int nIndex)
{
    POSITION pos = m_listPages.FindIndex(nIndex);
    // An unknown index changes nothing.
    if (!pos)
        return;
    auto* page = static_cast<CDialog*>(m_listPages.GetAt(pos));
    // Deleting the current page leaves no current page, and no other page is shown in its place.
    if (page == m_pAktPage)
        m_pAktPage = nullptr;
    DeletePage(page);
    m_listPages.RemoveAt(pos);
    if (GetSafeHwnd())
        DeleteItem(nIndex);
}

CDialog* CFrameTabCtrl::GetItemDlg(int nItem) const
{
    POSITION pos = m_listPages.FindIndex(nItem);
    return pos ? static_cast<CDialog*>(m_listPages.GetAt(pos)) : nullptr;
}

int CFrameTabCtrl::SetCurSel(int nItem)
{
    // The cached backgrounds belong to the selected tab's place.
    DropCachedBackgrounds();
    const int prev = CTabCtrl::SetCurSel(nItem);
    // Setting the selection in code raises no selection-change notification, so the page is
    // switched here. This happens even when the selection is unchanged.
    ChangePage();
    return prev;
}

int CFrameTabCtrl::FindItem(CString strText) const
{
    char text[256];
    for (int i = 0; i < GetItemCount(); ++i) {
        TCITEM ti{};
        ti.mask = TCIF_TEXT;
        ti.pszText = text;
        ti.cchTextMax = sizeof text;
        text[0] = '\0';
        // Only the first 100 characters are compared.
        if (GetItem(i, &ti) && std::strncmp(text, strText.GetString(), 100) == 0)
            return i;
    }
    return -1;
}

void CFrameTabCtrl::UpdateData(BOOL bSaveAndValidate)
{
    // Reaches every page, hidden or shown.
    for (POSITION pos = m_listPages.GetHeadPosition(); pos;)
        static_cast<CDialog*>(m_listPages.GetNext(pos))->UpdateData(bSaveAndValidate);
}

void CFrameTabCtrl::CloseAllPopups()
{
    if (!m_pAktPage || !m_pAktPage->GetSafeHwnd())
        return;
    // Only dialogs that are direct children of the current page are ended, each with IDCANCEL.
    for (CWnd* child = m_pAktPage->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (auto* dialog = dynamic_cast<CDialog*>(child))
            dialog->EndDialog(IDCANCEL);
}

void CFrameTabCtrl::DrawHinweis(const CString& strText)
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    CFont* oldFont = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    CRect window;
    GetWindowRect(&window);
    window.OffsetRect(-window.left, -window.top);
    CRect text = window;
    // The text is measured first, then centred: in a window 200 wide, a text 80 wide starts at 60.
    dc.DrawText(strText, &text, DT_CALCRECT);
    text.OffsetRect((window.Width() - text.Width()) / 2, (window.Height() - text.Height()) / 2);
    dc.DrawText(strText, &text, 0);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void CFrameTabCtrl::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    for (POSITION pos = m_listPages.GetHeadPosition(); pos;) {
        auto* page = static_cast<CDialog*>(m_listPages.GetNext(pos));
        // The current page is skipped, as is any page without a window. The hint is posted, so it
        // arrives later.
        if (page != m_pAktPage && page->GetSafeHwnd())
            page->PostMessage(WM_USER + 12, static_cast<WPARAM>(lHint), reinterpret_cast<LPARAM>(pHint));
    }
}

void CFrameTabCtrl::AdaptSizeToView()
{
    CAbstractExtendedClass::AdaptSizeToView(TRUE);
    LayoutPage();
}

void CFrameTabCtrl::AdaptSizeToWnd(CWnd* pRefWnd)
{
    CAbstractExtendedClass::AdaptSizeToWnd(pRefWnd);
    LayoutPage();
}

void CFrameTabCtrl::LayoutPage()
{
    if (!GetSafeHwnd() || !m_pAktPage)
        return;
    CRect r, tab;
    GetWindowRect(&r);
    // The page starts below the tab rows, taking item 0's height for each row: 20 × 2 rows = 40.
    if (GetItemRect(0, &tab))
        r.top += tab.Height() * GetRowCount();
    r.DeflateRect(4, 4);
    // The page is a child, so its rectangle is turned into the control's client coordinates.
    ScreenToClient(&r);
    m_pAktPage->MoveWindow(&r, TRUE);
    // Code 0 tells the page it has been laid out.
    m_pAktPage->PostMessage(WM_USER + 12, 0, 0);
}

void CFrameTabCtrl::ChangePage()
{
    // With no pages there is no current page.
    if (m_listPages.IsEmpty()) {
        m_pAktPage = nullptr;
        return;
    }
    CWnd* parent = GetParent();
    if (m_pAktPage) {
        // The parent hears code 3 with the leaving page before that page is hidden.
        if (parent)
            parent->PostMessage(WM_USER + 12, 3, reinterpret_cast<LPARAM>(m_pAktPage));
        m_pAktPage->ShowWindow(SW_HIDE);
    }
    m_pAktPage = GetItemDlg(GetCurSel());
    // With no selected tab, no page is shown.
    if (!m_pAktPage)
        return;
    LayoutPage();
    if (parent)
        parent->PostMessage(WM_USER + 12, 20, reinterpret_cast<LPARAM>(m_pAktPage));
    m_pAktPage->PostMessage(WM_USER + 12, 2, 0);
    m_pAktPage->ShowWindow(SW_SHOW);
}

void CFrameTabCtrl::OnSelChange(NMHDR*, LRESULT* pResult)
{
    ChangePage();
    *pResult = 0;
}

LRESULT CFrameTabCtrl::OnRelayToParent(WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParent();
    // Messages from the pages go to the parent unchanged; the result says whether the post
    // succeeded.
    return parent ? parent->PostMessage(WM_USER + 12, wParam, lParam) : FALSE;
}

LRESULT CFrameTabCtrl::OnSelectPage(WPARAM wParam, LPARAM lParam)
{
    const int prev = SetCurSel(static_cast<int>(wParam));
    // A nonzero lParam points to an int that receives the previous selection.
    if (lParam)
        *reinterpret_cast<int*>(lParam) = prev;
    return 0;
}

LRESULT CFrameTabCtrl::OnBroadcast(WPARAM wParam, LPARAM lParam)
{
    for (POSITION pos = m_listPages.GetHeadPosition(); pos;) {
        auto* page = static_cast<CDialog*>(m_listPages.GetNext(pos));
        if (page->GetSafeHwnd())
            page->PostMessage(WM_USER + 15, wParam, lParam);
    }
    return 0;
}
