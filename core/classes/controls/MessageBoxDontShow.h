#pragma once
// The message box the user can silence: one translated message with OK, an optional Cancel and
// a check box "Diese Meldung nicht mehr anzeigen". A message whose box was checked is never
// shown again for this user. One global switch in the same registry key (the key's default
// value) suppresses every such message; the options dialog reads and writes it through
// GetShowState and SetShowState.
//
// Registry, current user: SOFTWARE\<core string 27057>\<application name>\MessageBoxDontShow;
// the default value is the switch (REG_DWORD), a value named by the decimal message id (any
// REG_DWORD) marks that message.
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class CMessageBoxDontShow : public CDialog {
    DECLARE_DYNAMIC(CMessageBoxDontShow)
public:
    enum { IDD = 27320 };
    // captionId: 0 the application's name, 0xFFFFFFFF the template's caption, else a string id.
    // offerCancel 0 hides Cancel, and DoModal then answers IDOK whatever ended the box.
    CMessageBoxDontShow(UINT messageId, UINT captionId = 0, CWnd* pParent = nullptr, UINT offerCancel = 0);

    // IDOK without showing anything when the switch or the message's marker says so.
    INT_PTR DoModal() override;

    // 0 every message suppressed; 1 no switch (fresh or reset: everything shows); 2 messages
    // show unless marked.
    static int GetShowState();
    // 0 and 2 write the switch; 1 deletes every marker and the switch; others do nothing.
    static void SetShowState(int state);
    // 0xFFFFFFFF: the whole key; else that message's marker.
    static void DeleteMarker(UINT messageId);
    // SOFTWARE\...\MessageBoxDontShow of the running application.
    static CString KeyPath();

    CButton m_btnCancel;
    CButton m_btnOK;
    // Callers may edit it between construction and DoModal.
    CString m_strMessage;
    int m_bDontShow = 0;
    UINT m_bOfferCancel;
    UINT m_nCaptionID;
    UINT m_nMessageID;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
