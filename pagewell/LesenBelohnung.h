#pragma once
// The reward after the questions: two bars fill up to the shares of right and wrong answers,
// one step every 12 ms, and the dialog closes five seconds after both have arrived.
#include "platform/ui/ui.h"

class CLesenBelohnung : public CDialog {
    DECLARE_DYNAMIC(CLesenBelohnung)
public:
    enum { IDD = 6009 };
    static constexpr UINT kRightBar = 1142;
    static constexpr UINT kWrongBar = 1141;
    static constexpr UINT kRightCount = 6007;
    static constexpr UINT kWrongCount = 6006;
    static constexpr UINT kRightPicture = 2228;
    static constexpr UINT kWrongPicture = 2229;

    CLesenBelohnung(CWnd* pParent, int right, int wrong, int count);
    ~CLesenBelohnung() override;

    // IDCANCEL at once, without a window, when there is nothing to show.
    INT_PTR DoModal() override;
    double GetRightTarget() const { return m_dRightTarget; }
    double GetWrongTarget() const { return m_dWrongTarget; }

    CProgressCtrl m_barRight;
    CProgressCtrl m_barWrong;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void StopTimers();

    int m_nRight;
    int m_nWrong;
    double m_dRightTarget = 0;
    double m_dWrongTarget = 0;
    CBitmap m_bmpRight;
    CBitmap m_bmpWrong;
};
