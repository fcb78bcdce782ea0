#pragma once
// The welcome pane of the exercise root and the own-material root: a picture, the welcome
// text and a button that opens the program description, all centred at any width.
#include "platform/ui/ui.h"

class CHome : public CFormView {
    DECLARE_DYNCREATE(CHome)
public:
    enum { IDD = 31318 };
    static constexpr UINT kPicture = 1080, kWelcome = 1063, kHint = 1064, kDescription = 31092,
                          kTitle = 1079, kEdition = 1077, kMaker = 1078;
    static constexpr UINT kPictureBitmap = 155;
    static constexpr DWORD kDescriptionTopic = 125251;

    ~CHome() override;

protected:
    CHome();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnInitialUpdate() override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDescription();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void ShowPicture();

    CBrush m_brushWhite;
    CFont m_fontWelcome;
    CFont m_fontTitle;
    CFont m_fontEdition;
    CBitmap m_bmpPicture;
};
