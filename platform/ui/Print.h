#pragma once
// Printing through views: OnPreparePrinting -> OnBeginPrinting -> per page OnPrepareDC (which may
// clear m_bContinuePrinting) and OnPrint -> OnEndPrinting, on a Qt printer. m_rectDraw is the
// printable page in device pixels. The print dialog goes through the dialog sink.
#include "platform/ui/UiTypes.h"

#include <memory>

class QPrinter;

#define PD_RETURNDC 0x00000100u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_PRINTSETUP 0x00000040u

class CPrintDialog {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = PD_RETURNDC | PD_NOSELECTION, class CWnd* pParentWnd = nullptr);
    ~CPrintDialog();
    // Through the dialog sink; IDOK when a printer was chosen.
    INT_PTR DoModal();
    DEVMODE* GetDevMode() { return &m_devMode; }
    QPrinter* Printer() const { return m_printer.get(); }
    DWORD m_dwFlags;

private:
    friend class CView;
    DEVMODE m_devMode;
    std::unique_ptr<QPrinter> m_printer;
    class CWnd* m_pParent;
    BOOL m_bSetupOnly;
};

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintDialog* m_pPD;
    BOOL m_bDirect = FALSE;
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;
    CString m_strPageDesc;

    void SetMinPage(UINT nMinPage) { m_nMinPage = nMinPage; }
    // 0xFFFF: not known yet (the loop runs until OnPrepareDC clears m_bContinuePrinting).
    void SetMaxPage(UINT nMaxPage) { m_nMaxPage = nMaxPage; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
    UINT GetFromPage() const { return m_nMinPage; }
    UINT GetToPage() const { return m_nMaxPage; }

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
};
