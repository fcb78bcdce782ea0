#pragma once
// The bases of the system's dialogs: tooltips with the translated string whose id is the
// control's id, and moving the selected entries of one list box into another.
#include "platform/ui/ui.h"

namespace pellix::controls {
// The tooltip answer the three bases share: a request for a control identified by its window
// (and coming from the tooltip control itself, id 0) gets the translated string-table text of
// the control's id, kept in `text` (the class's static string). FALSE with *pResult 0 otherwise.
BOOL AnswerToolTip(UINT_PTR id, NMHDR* pNMHDR, LRESULT* pResult, CString& text);
// Moves the selected entries of a multiple-selection list box to the top of `to`, in order.
void MoveSelected(CListBox& from, CListBox& to);
} // namespace pellix::controls

class CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)
public:
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParent = nullptr);
    explicit CDialogEx(LPCSTR lpszTemplateName, CWnd* pParent = nullptr);
    ~CDialogEx() override;

protected:
    virtual BOOL OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    void CopyMove(CListBox& from, CListBox& to);
    DECLARE_MESSAGE_MAP()

private:
    static CString s_strToolTip;
};

// The same helpers for dialogs that derive from the platform dialog directly; such a dialog
// routes TTN_NEEDTEXT to OnToolTipNotify in its own message map.
class CAbstractHelpers {
public:
    virtual ~CAbstractHelpers();

protected:
    BOOL OnToolTipNotify(UINT_PTR id, NMHDR* pNMHDR, LRESULT* pResult);
    void CopyMove(CListBox& from, CListBox& to);

private:
    static CString s_strToolTip;
};
