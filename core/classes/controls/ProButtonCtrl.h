#pragma once
// A push button with a horizontal two-colour gradient face, an icon for the enabled and one
// for the disabled state and a user data word; mouse moves are passed on to the parent.
// Owner-drawn: the button needs BS_OWNERDRAW.
#include "platform/ui/ui.h"

class CProButtonCtrl : public CButton {
    DECLARE_DYNCREATE(CProButtonCtrl)
public:
    CProButtonCtrl();
    ~CProButtonCtrl() override;

    void SetColors(COLORREF crFirst, COLORREF crSecond);
    void GetColors(COLORREF& crFirst, COLORREF& crSecond) const;
    // Icon resources by id (a second id of 0 adds none; an icon that does not load is skipped).
    int SetIcon(int nIconID, int nDisabledIconID = 0);
    int SetIcon(HICON hIcon, HICON hDisabledIcon = nullptr);
    void SetData(DWORD dwData) { m_dwData = dwData; }
    DWORD GetData() const { return m_dwData; }
    int GetIconCount() const { return m_imageList.GetSafeHandle() ? m_imageList.GetImageCount() : 0; }

    void DrawItem(LPDRAWITEMSTRUCT lpdis) override;
    void PreSubclassWindow() override;

protected:
    COLORREF Grey(COLORREF crColor);
    void OnWidgetCreated() override;
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void EmptyIcons();
    CImageList m_imageList;
    COLORREF m_crFirst = 0xFFFFFF;
    COLORREF m_crSecond = 0xFDC7BB;
    DWORD m_dwData = 0;
};
