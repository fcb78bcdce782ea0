#pragma once
// A gauge drawn as a button: a three-colour scale between a minimum and a maximum, faded right
// of the value, a triangular marker at the value and the value as text. Owner-drawn: the
// button needs BS_OWNERDRAW.
#include "platform/ui/ui.h"

class CButtonBenchmark : public CButton {
    DECLARE_DYNAMIC(CButtonBenchmark)
public:
    CButtonBenchmark();
    ~CButtonBenchmark() override;

    // -1 keeps the left, middle and right colour; the margin colour is always taken (-1: none).
    void SetColors(COLORREF crLeft, COLORREF crMiddle, COLORREF crRight, COLORREF crMargin);
    void SetMinMax(int nMin, int nMax);
    void SetPos(int nPos);
    void SetKontrastLeftPart(double dKontrast);
    void SetTextInvalidData(const CString& strText);

    void DrawItem(LPDRAWITEMSTRUCT lpdis) override;

protected:
    COLORREF GetColorFromLine(int nColumn, CRect& rectScale, double dKontrast);
    COLORREF GreyColor(COLORREF crColor);

private:
    int m_nLayout = 0;
    COLORREF m_crLeft = 0x0000FF;
    COLORREF m_crMiddle = 0x00FFFF;
    COLORREF m_crRight = 0x00FF00;
    COLORREF m_crMarker = 0x000000;
    COLORREF m_crMargin = static_cast<COLORREF>(-1);
    CString m_strInvalidData;
    double m_dKontrast = 0.7;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
};
