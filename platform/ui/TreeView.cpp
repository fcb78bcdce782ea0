#include "platform/ui/TreeView.h"

IMPLEMENT_DYNCREATE(CTreeView, CView)

BEGIN_MESSAGE_MAP(CTreeView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
constexpr UINT kTreeId = 1;
} // namespace

CTreeView::CTreeView() : m_pTree(std::make_unique<CTreeCtrl>()) {}

CTreeView::~CTreeView() = default;

int CTreeView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    // The tree control's own style bits are the low word of the view's style.
    const DWORD style = (GetStyle() & 0xFFFFu) | WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    return m_pTree->Create(style, rc, this, kTreeId) ? 0 : -1;
}

void CTreeView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_pTree->m_hWnd)
        m_pTree->MoveWindow(0, 0, cx, cy);
}

void CTreeView::OnSetFocus(CWnd*)
{
    if (m_pTree->m_hWnd)
        m_pTree->SetFocus();
}

void CTreeView::OnDestroy()
{
    // While the view still hears them: the tree's own destruction would tell nobody.
    if (m_pTree->m_hWnd)
        m_pTree->DeleteAllItems();
    CView::OnDestroy();
}

void CTreeView::OnDraw(CDC*) {}

BOOL CTreeView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || !m_pTree->m_hWnd || hdr->hwndFrom != m_pTree->m_hWnd)
        return CView::OnNotify(wParam, lParam, pResult);
    // The tree's notification is the view's own: its reflected handlers first.
    if (ReflectChildNotify(WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    CWnd* parent = GetParent();
    if (!parent)
        return FALSE;
    const NMHDR saved = *hdr;
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    m_bForwarding = true;
    const HWND self = m_hWnd;
    const LRESULT r = parent->SendMessage(WM_NOTIFY, hdr->idFrom, lParam);
    if (::IsWindow(self))
        m_bForwarding = false;
    *hdr = saved;
    if (pResult)
        *pResult = r;
    return TRUE;
}

BOOL CTreeView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Reflected here already before it went up.
    if (m_bForwarding)
        return FALSE;
    return CView::OnChildNotify(message, wParam, lParam, pResult);
}
