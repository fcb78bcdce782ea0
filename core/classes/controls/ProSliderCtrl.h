#pragma once
// The system's slider: a trackbar whose thumb and channel are painted here through the
// trackbar's custom-draw notification. Beside the trackbar's own value it carries a second,
// progress-style value (the operations with a leading underscore) that fills the channel of a
// vertical slider like a level meter. It can draw plus and minus marks, highlight the thumb
// under the mouse, and freeze: frozen, it ignores clicks and blinks once a second.
#include "platform/ui/ui.h"

class CProSliderCtrl : public CSliderCtrl {
    DECLARE_DYNAMIC(CProSliderCtrl)
public:
    CProSliderCtrl();
    ~CProSliderCtrl() override;

    void _SetRange(short nMin, short nMax);
    void _SetRange32(int nMin, int nMax);
    void _GetRange(int& nMin, int& nMax) const;
    int _SetPos(int nPos);
    int _OffsetPos(int nDelta);
    int _GetPos() const { return m_nPos; }
    int _SetStep(int nStep);
    // Position plus step, less the trackbar's own maximum once it reaches or passes it.
    int _StepIt();
    COLORREF _SetBkColor(COLORREF crColor);
    COLORREF _SetChColor(COLORREF crColor);
    COLORREF _SetThumbColor(COLORREF crColor);
    int _EnableBorders(BOOL bEnable);
    int _IsEnabled() const { return m_bBorders; }
    void SetChannelStyle(int nStyle) { m_nChannelStyle = nStyle; }
    void ShowPlus(BOOL bShow, COLORREF crPlus, COLORREF crMinus);
    // Toggles freezing; returns the previous state.
    int Freeze();
    BOOL IsFrozen() const { return m_bFrozen; }
    COLORREF GetThumbColor() const { return m_crThumb; }
    COLORREF GetBorderColor() const { return m_crBorder; }

    static constexpr UINT_PTR kBlinkTimer = 62467;

protected:
    void SetThumbColor(COLORREF crColor);
    void Draw(CDC* pDC, CRect rectThumb);
    void DrawSliderBorder(CDC* pDC);
    void DrawSliderChannel(CDC* pDC);
    void DrawPlusMinus(CDC* pDC);
    void DrawPlus(CDC* pDC, CRect rect);
    void DrawMinus(CDC* pDC, CRect rect);
    void RecursiveRect(CDC* pDC, CRect rect, COLORREF crColor, BOOL bFirst);
    void RecursiveChannel(CDC* pDC, CRect rect, COLORREF crColor, int a, int b, int nStep);

    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Repaint();
    COLORREF Shown(COLORREF crColor) const;

    COLORREF m_crBorder = 0x969696;
    COLORREF m_crChannel = 0xCC6666;
    int m_nMin = 0;
    int m_nMax = 0;
    int m_nPos = 0;
    int m_nStep = 10;
    COLORREF m_crHot = 0x0066FF;
    COLORREF m_crNormal = 0xC6A482;
    COLORREF m_crPressed = 0xCC6699;
    COLORREF m_crThumb = 0xC6A482;
    int m_bBorders = 1;
    int m_bFrozen = 0;
    COLORREF m_crSavedThumb = 0;
    COLORREF m_crSavedBorder = 0;
    int m_bBlink = 0;
    int m_bShowPlus = 0;
    COLORREF m_crPlus = 0;
    COLORREF m_crMinus = 0;
    int m_nChannelStyle = -1;
};
