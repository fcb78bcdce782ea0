#pragma once
// A colour button: a swatch with its caption in one of four arrangements (0 swatch with the
// caption below, 1 caption on the colour left-aligned, 2 caption centred with an optional
// subtitle, 3 caption centred and framed). Owner-drawn: the button needs BS_OWNERDRAW.
#include "platform/ui/ui.h"

class CButtonColour : public CButton {
    DECLARE_DYNAMIC(CButtonColour)
public:
    CButtonColour();
    ~CButtonColour() override;

    void SetBackGroundColour(COLORREF crColour);
    COLORREF GetBackGroundColour() const { return m_crColour; }
    int SetDarstellung(int nMode);
    int GetDarstellung() const { return m_nDarstellung; }
    void SetUntertitel(const CString& strText);
    // The largest point font of that face (from nPointSize tenths down to 10.1 points) in which
    // the text fits the button; the caller owns it. Null without a window.
    CFont* CreateFont(const CString& strFace, int nPointSize, CString strText);

    void DrawItem(LPDRAWITEMSTRUCT lpdis) override;

protected:
    COLORREF GreyColor(COLORREF crColor);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int m_nDarstellung = 0;
    COLORREF m_crColour = 0x7D7D7D;
    int m_bPressed = 0;
    CString m_strUntertitel;
};
