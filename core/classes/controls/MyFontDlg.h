#pragma once
// The system's font chooser: the installed TrueType and device fonts, filtered by part of their
// name, a range of point sizes, a preview, and a check that the font has every character the
// content language needs (a font lacking one is marked in red and must be confirmed). The
// caller's LOGFONTA gives the starting font and, after OK, holds the chosen one.
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"

class CMyFontDlg : public CDialog {
    DECLARE_DYNAMIC(CMyFontDlg)
public:
    enum { IDD = 31600 };
    // Sizes -1 and -1: no size choice.
    CMyFontDlg(LOGFONTA* pFont, int nMinSize, int nMaxSize, CWnd* pParent = nullptr);

    // Runs with the application's modal flag cleared.
    INT_PTR DoModal() override;
    // The chosen face (empty before OK).
    CString GetFaceName() const { return m_strFaceName; }

    // TRUE when the font has a glyph for every test character of the content language.
    BOOL TestFontComplete(CString faceName);
    static BOOL TestFontComplete(LOGFONTA* pFont, CDC* pDC);
    static BOOL TestFontComplete(CFont* pFont, CDC* pDC);
    // The test characters: string 31124 through the content language's table.
    static CString TestCharacters();

    CStatic m_ctlSizeGroup;
    CComboBox m_ctlSize;
    CEdit m_ctlPreview;
    CListBox m_ctlFontList;
    CString m_strFilter;
    CStatic m_ctlWarning;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSelchangeFontList();
    afx_msg void OnSelchangeSize();
    afx_msg void OnChangeFilter();
    afx_msg void OnResetFilter();
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    static int AddFont(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM param);
    void LoadFontData();
    void Redraw();
    CString SelectedName() const;

    LOGFONTA* m_pLogFont;
    int m_nPointSize = 0;
    CBrush m_brBackground;
    CString m_strFaceName;
    int m_nMinSize;
    int m_nMaxSize;
};
