#pragma once
// An edit field that shows a grey prompt while it is empty and unfocused, optionally with a
// small symbol icon at its right edge. Typing, caret and selection are the edit's own; the
// prompt and the icon are drawn over it.
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CSymbolEdit : public CEdit {
    DECLARE_DYNAMIC(CSymbolEdit)
public:
    CSymbolEdit();
    ~CSymbolEdit() override;

    // Loads the icon of that id (the control owns it); the previous icon is freed when the
    // control owned it.
    void SetSymbolIcon(UINT iconId, BOOL redraw = TRUE);
    // A given icon stays its owner's.
    void SetSymbolIcon(HICON icon, BOOL redraw = TRUE);
    void DestroyIcon();
    void SetPromptText(LPCSTR text, BOOL redraw = TRUE);
    void SetPromptText(CString text, BOOL redraw = TRUE) { SetPromptText(text.GetString(), redraw); }
    void SetPromptTextColor(COLORREF colour, BOOL redraw = TRUE);
    void SetPromptFont(const LOGFONT* logFont, BOOL redraw = TRUE);
    void SetPromptFont(CFont& font, BOOL redraw = TRUE);

    const CString& GetPromptText() const { return m_strPromptText; }
    HICON GetSymbolIcon() const { return m_hSymbolIcon; }
    BOOL IsIconOwned() const { return m_bInternalIcon; }
    // What the control shows over the edit now: the prompt (empty text, no focus), the icon.
    BOOL IsPromptShown() const;

    void PreSubclassWindow() override;

protected:
    void RecalcLayout();
    void OnWidgetCreated() override;

    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnMyNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    friend class SymbolEditOverlay;
    void EnsureOverlay();
    void Repaint();

    std::unique_ptr<CFont> m_pPromptFont;
    HICON m_hSymbolIcon = nullptr;
    BOOL m_bInternalIcon = FALSE;
    CString m_strPromptText;
    COLORREF m_colPromptText = RGB(127, 127, 127);
    int m_nRightMargin = 0;
    QPointer<QWidget> m_pOverlay; // a child of the edit's widget, deleted with it
};
