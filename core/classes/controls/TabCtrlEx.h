#pragma once
// An owner-drawn tab control for core's own dialogs: a font, a background and a text colour
// for the selected tab and another set for the others, and an optional image list for the
// selected tab. Its tabs are painted through the item drawing.
#include "platform/ui/ui.h"

class CTabCtrlEx : public CTabCtrl {
    DECLARE_DYNAMIC(CTabCtrlEx)
public:
    CTabCtrlEx();
    ~CTabCtrlEx() override;

    void SetBkColors(COLORREF crSelected, COLORREF crNormal);
    void SetTextColors(COLORREF crSelected, COLORREF crNormal);
    CImageList* SetSelItemImageList(CImageList* pImageList);
    // From the control's font (the system message font without one) with the given weight,
    // italic and underline per state; the selected tab's font becomes the control's font.
    void SetFonts(int nSelWeight = FW_BOLD, BOOL bSelItalic = FALSE, BOOL bSelUnderline = FALSE,
                  int nNormalWeight = FW_NORMAL, BOOL bNormalItalic = FALSE, BOOL bNormalUnderline = FALSE);
    // Copies of two given fonts.
    void SetFonts(CFont* pSelFont, CFont* pNormalFont);

    void DrawItem(LPDRAWITEMSTRUCT lpdis) override;
    void PreSubclassWindow() override;

protected:
    void OnWidgetCreated() override;

private:
    CFont m_fontSelected;
    CFont m_fontNormal;
    COLORREF m_crBkSelected;
    COLORREF m_crBkNormal;
    COLORREF m_crTextSelected = 0xFF0000;
    COLORREF m_crTextNormal = 0x323232;
    CImageList* m_pSelImages = nullptr;
};
