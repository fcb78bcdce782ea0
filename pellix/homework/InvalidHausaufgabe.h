#pragma once
// Shown for a homework task that this computer cannot do: it names the task's type, read from a
// word-list settings file on a removable medium when there is one, and offers to load again.
#include "pellix/panes/AbstractRightView.h"
#include "platform/ui/ui.h"

class CInvalidHausaufgabe : public CFormView, public CAbstractRightView {
    DECLARE_DYNCREATE(CInvalidHausaufgabe)
public:
    enum { IDD = 31320 };
    static constexpr UINT kType = 1038, kReload = 1001;

    ~CInvalidHausaufgabe() override;
    CWnd* GetView() override { return this; }

    // The settings name of the first settings file on the removable media, or "<Fehler>".
    static CString FindTaskType();

    CString m_strType;

protected:
    CInvalidHausaufgabe();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnReload();
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_brushWhite;
};
