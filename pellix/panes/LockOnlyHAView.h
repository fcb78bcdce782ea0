#pragma once
// Shown instead of an exercise while a loaded homework allows only its own tasks: the user can
// put the homework aside or go to it.
#include "core/classes/imaging/EnBitmap.h"
#include "pellix/panes/AbstractRightView.h"
#include "platform/ui/ui.h"

#include <array>

class CLockOnlyHAView : public CFormView, public CAbstractRightView {
    DECLARE_DYNCREATE(CLockOnlyHAView)
public:
    enum { IDD = 31324 };
    static constexpr UINT kLater = 1056, kWorkOn = 1058;

    ~CLockOnlyHAView() override;
    CWnd* GetView() override { return this; }

    // Where the heading and the note go, in the fonts they are drawn in: from the buttons' left
    // edge to the client's right edge, wrapped at words, the note below the heading.
    struct TextPlace {
        CString text;
        CFont* font;
        CRect rect;
        UINT format;
    };
    std::array<TextPlace, 2> PlaceTexts(CDC* pDC);
    // Puts the buttons below the texts where these need more room than the template leaves above
    // the buttons (a narrow pane, a longer language); never above the template's places.
    void PlaceButtons();

protected:
    CLockOnlyHAView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLater();
    afx_msg void OnWorkOn();
    DECLARE_MESSAGE_MAP()

private:
    CFont m_fontText;
    CFont m_fontHeading;
    CBrush m_brushWhite;
    CEnBitmap m_bmpHomework;
    // The buttons' places in the template, in client coordinates (empty until first placed).
    CRect m_rectLater, m_rectWorkOn;
};
