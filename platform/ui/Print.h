#pragma once
// Printing through views: OnPreparePrinting -> OnBeginPrinting -> per page OnPrepareDC (which may
// clear m_bContinuePrinting) and OnPrint -> OnEndPrinting, on a Qt printer. m_rectDraw is the
// printable page in device pixels. The print dialog goes through the dialog sink.
#include "platform/ui/UiTypes.h"

#include <memory>

class QPrintDialog;
class QPrinter;
class QString;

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
    // The job's name: the printer's document name and the name a print to file is proposed
    // under; empty: the document's title.
    CString m_strDocName;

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

namespace pellix::ui {
// Where a print to file is proposed to go: the job's document name, made a file name, with
// ".pdf" in the folder of the last print to file (the documents folder the first time).
QString ProposedPrintFile(const QPrinter& printer);
// After a printer was chosen: a print to file makes its folder the next proposal's (per user).
void RememberPrintFolder(const QPrinter& printer);
// Puts the proposal into a print dialog's file field (Qt's own proposal is "print.pdf" at home).
void ProposeFileIn(QPrintDialog& dialog, const QPrinter& printer);
} // namespace pellix::ui
