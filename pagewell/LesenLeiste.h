#pragma once
// The reading window's tool bar: a modal strip along the bottom of the reading window in which
// the learner picks the reading speed, the delayed beep and the text contrast, and then starts
// or continues the reading ("Start" / "Fortsetzen", Enter) or ends it ("Ende"). The contrast
// reaches the reading window at once (WM_MYNOTIFY 1); speed, delay and contrast are written
// into the window's properties on Start. Esc in a bar opened during the reading goes back to the
// contrast the bar opened with; in the bar that opens at the start it ends, as "Ende" does.
//
// DoModal: IDOK after Start, Enter or Esc during the reading; IDCANCEL after "Ende" or Esc at the
// start (the reading window closes).
#include "core/classes/controls/DialogEx.h"
#include "core/classes/text/TextProp.h"
#include "platform/ui/Controls.h"

class CLesenReadOnly2;

class CLesenLeiste : public CDialogEx {
    DECLARE_DYNAMIC(CLesenLeiste)
public:
    enum { IDD = 6031 };
    static constexpr int kIdStart = 2277;
    static constexpr int kIdReset = 1085;
    static constexpr int kIdEnde = 6031;
    static constexpr int kIdHilfe = 1088;
    static constexpr int kIdTextName = 2242;
    static constexpr int kIdGeschw = 21145;
    static constexpr int kIdDelay = 21361;
    static constexpr int kIdKontrast = 21150;
    static constexpr int kIdOpenAtStartup = 28715;
    static constexpr int kIdHint = 28702;
    CLesenLeiste(CLesenReadOnly2* parent, CTextProp& props, int startedFromKey);
    ~CLesenLeiste() override;

    // "OpenLeseleisteAtStartup" in the user's registry; another value type reads 0.
    static int GetOpenAtStartup();
    static void SetOpenAtStartup(int open);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CString m_strTextName;
    CComboBox m_comboGeschw;
    CComboBox m_comboDelay;
    CComboBox m_comboKontrast;
    int m_bOpenAtStartup = 0;
    int m_nGeschwIndex = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Reset();
    void UpdateResetButton();
    // The selected contrast sent to the reading window.
    void ApplyKontrast();
    int SelectedKontrast() const;
    double SelectedSpeedFactor() const;
    double SelectedDelaySeconds() const;

    afx_msg void OnStart();
    afx_msg void OnReset();
    afx_msg void OnEnde();
    afx_msg void OnSelchangeKontrast();
    afx_msg void OnSelchangeGeschw();
    afx_msg void OnSelchangeDelay();
    afx_msg LRESULT OnMyNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CLesenReadOnly2* m_pReadingWnd;
    CTextProp* m_pTextProp;
    int m_bStartedFromKey;
    int m_nInitKontrast;
    int m_nInitDelay;
    double m_dInitSpeedFactor;
};
