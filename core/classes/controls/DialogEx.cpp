/*
 * Tooltip and list-box helpers shared by CDialogEx and CAbstractHelpers. Both classes forward to
 * the same free functions, and each keeps its own static string so that the text handed to the
 * tooltip control outlives the notification.
 */
#include "core/classes/controls/DialogEx.h"

#include "core/classes/app/WinAppEx.h"
#include "platform/base/Resources.h"

#include <vector>

namespace pellix::controls {

BOOL AnswerToolTip(UINT_PTR id, NMHDR* pNMHDR, LRESULT* pResult, CString& text)
{
    auto* ttt = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
    auto refuse = [pResult]() {
        if (pResult)
            *pResult = 0;
        return FALSE;
    };
    if (!ttt || !(ttt->uFlags & TTF_IDISHWND) || id != 0)
        return refuse();
    // With TTF_IDISHWND set, idFrom carries the control's window handle rather than an id.
    CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(pNMHDR->idFrom));
    const int ctrlId = control ? control->GetDlgCtrlID() : 0;
    if (ctrlId == 0 || !text.LoadString(static_cast<UINT>(ctrlId)))
        return refuse();
    if (CWinAppEx* app = AfxGetAppEx())
        app->Translate(text);
    // The tooltip reads this pointer after the call returns, so it points into the caller's static
    // string. The next request overwrites that string.
    ttt->lpszText = const_cast<LPSTR>(text.GetString());
    ttt->hinst = AfxGetResourceHandle();
    return TRUE;
}

void MoveSelected(CListBox& from, CListBox& to)
{
    const int count = from.GetCount();
    if (count <= 0)
        return;
    std::vector<int> selected(static_cast<size_t>(count));
    // A single-selection box returns LB_ERR (-1) here, so nothing moves.
    const int n = from.GetSelItems(count, selected.data());
    // Walking the selection backwards keeps the indices still to be read valid after each
    // DeleteString. Inserting each entry at 0 restores the order: selected entries 2 and 5 end up
    // as 2 above 5 at the top of `to`.
    for (int k = n - 1; k >= 0; --k) {
        const int i = selected[static_cast<size_t>(k)];
        CString s;
        from.GetText(i, s);
        const DWORD_PTR data = from.GetItemData(i);
        const int at = to.InsertString(0, s);
        to.SetItemData(at, data);
        from.DeleteString(static_cast<UINT>(i));
    }
}

} // namespace pellix::controls

IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

CString CDialogEx::s_strToolTip;

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
    ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnToolTipNotify)
END_MESSAGE_MAP()

CDialogEx::CDialogEx(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}
CDialogEx::CDialogEx(LPCSTR lpszTemplateName, CWnd* pParent) : CDialog(lpszTemplateName, pParent) {}
CDialogEx::~CDialogEx() = default;

BOOL CDialogEx::OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult)
{
    return pellix::controls::AnswerToolTip(id, pNMHDR, pResult, s_strToolTip);
}

void CDialogEx::CopyMove(CListBox& from, CListBox& to)
{
    pellix::controls::MoveSelected(from, to);
}

CString CAbstractHelpers::s_strToolTip;

CAbstractHelpers::~CAbstractHelpers() = default;

BOOL CAbstractHelpers::OnToolTipNotify(UINT_PTR id, NMHDR* pNMHDR, LRESULT* pResult)
{
    return pellix::controls::AnswerToolTip(id, pNMHDR, pResult, s_strToolTip);
}

void CAbstractHelpers::CopyMove(CListBox& from, CListBox& to)
{
    pellix::controls::MoveSelected(from, to);
}
