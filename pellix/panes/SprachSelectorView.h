#pragma once
// The strip of content-language buttons below the navigation tree. A click asks the frame to
// change the content language; the current language's button stays marked.
#include "core/classes/controls/FormViewEx.h"
#include "core/classes/controls/ProButtonCtrl.h"

class CSprachSelectorView : public CFormViewEx {
    DECLARE_DYNCREATE(CSprachSelectorView)
public:
    enum { IDD = 31526 };
    static constexpr UINT kHoverTimer = 1;
    static constexpr UINT kHoverMs = 100;
    static constexpr UINT kIconNormal = 158, kIconCurrent = 2258, kIconDisabled = 2261;

    ~CSprachSelectorView() override;

    // Colours, icons and enabling of every button, the given one current.
    void MarkCurrentButton(CProButtonCtrl* pButton);
    // Stretches the tree's row so that the strip just fits below it.
    void FitTreeRow();
    // The lowest bottom edge of the children (client coordinates).
    int GetLowestChildBottom();
    // Whether the tree's current node is a task of a homework file.
    BOOL IsHomeworkTaskSelected();
    CProButtonCtrl* GetButton(UINT nId);
    CProButtonCtrl* GetCurrentButton() const { return m_pCurrent; }

protected:
    CSprachSelectorView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    afx_msg void OnLanguageButton(UINT nId);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    BOOL OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

private:
    void SetUpButtons();
    void MarkCurrentLanguage();
    void ApplyHover(CWnd* pHovered);

    CBrush m_brushWhite;
    CProButtonCtrl m_buttons[5];
    CProButtonCtrl* m_pCurrent = nullptr;
    // A fresh button's colours; the current and hover colours are the strip's (LanguageStrip.h).
    COLORREF m_crDefaultFirst;
    COLORREF m_crDefaultSecond;
    CString m_strToolTip; // the tip being shown
};
