// Printing of CRichEditCtrlGS: the direct job with a page title, and the page-by-page protocol a
// view forwards. Both page through FormatRange; a page on which not one more character fits
// ends the job (else it would print blank pages without end).
#include "core/classes/controls/RichEditCtrlGS.h"

#include "core/classes/app/WinAppEx.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Print.h"
#include "platform/ui/PrintJob.h"
#include "platform/ui/WinApp.h"

#include <QPrinter>

namespace {

// Twips at the device's resolution.
int TwipsToDevice(long twips, int dpi)
{
    // The product is taken in 64 bits before dividing by 1440 twips per inch; e.g. 1440 twips at
    // 600 dpi gives 600 pixels, 720 twips gives 300.
    return static_cast<int>(static_cast<long long>(twips) * dpi / 1440);
}

// While set, the protocol's OnPrint formats without drawing (pagination).
bool g_bPaginating = false;

} // namespace

void CRichEditCtrlGS::SetPageTitle(const CString& title)
{
    // The title lives in a function-local static, so one title is shared by every control and by
    // both printing paths; DrawTitle reads it again for each page.
    GetPageTitleStorage() = title;
}

const CString& CRichEditCtrlGS::GetPageTitle()
{
    return GetPageTitleStorage();
}

CString& CRichEditCtrlGS::GetPageTitleStorage()
{
    static CString title;
    return title;
}

int CRichEditCtrlGS::PrintTheContents()
{
    // The dialog hands back the printer; cancelling it, or getting no printer, returns 0 before
    // any job starts.
    CPrintDialog dlg(FALSE, PD_RETURNDC | PD_PRINTSETUP | PD_NOPAGENUMS | PD_NOSELECTION, this);
    if (dlg.DoModal() != IDOK || !dlg.Printer())
        return 0;
    QPrinter* printer = dlg.Printer();
    auto dc = std::make_unique<CDC>();
    // The device context is released by the reset before returning; a failed attach returns 0 and
    // nothing has been sent.
    if (!dc->AttachDevice(printer, printer->resolution(), printer->resolution(), TRUE))
        return 0;

    const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    // The page rectangle in twips, from the printable size in whole inches: 4960 pixels at 600 dpi
    // is 8 inches after the integer division, so 11520 twips.
    const CRect page(0, 0, dc->GetDeviceCaps(HORZRES) / dpiX * 1440, dc->GetDeviceCaps(VERTRES) / dpiY * 1440);
    FORMATRANGE fr{};
    fr.hdc = fr.hdcTarget = dc->GetSafeHdc();
    fr.rcPage = page;
    // From the first character to the end of the text; cpMin moves on to each next page's start.
    fr.chrg = {0, -1};

    CString docName = AfxGetAppName();
    // The name the job carries in the print queue.
    docName += " - Hilfe";
    DOCINFOA info{static_cast<int>(sizeof info), docName.GetString(), nullptr, nullptr, 0};
    dc->SetMapMode(MM_TEXT);
    StartDoc(fr.hdc, &info);
    const long length = GetTextLength();
    // Each page gets the title first, then the text in a rectangle starting one inch (1440 twips)
    // from the top and left; FormatRange returns the index of the first character that did not
    // fit.
    for (int number = 1;; ++number) {
        StartPage(fr.hdc);
        DrawTitle(fr.hdc, number);
        fr.rc = CRect(1440, 1440, page.right, page.bottom);
        const long next = FormatRange(&fr, TRUE);
        // Breaking skips this page's EndPage; the one after the loop closes it, so each page is
        // ended exactly once.
        if (next >= length || next <= fr.chrg.cpMin)
            break;
        EndPage(fr.hdc);
        fr.chrg.cpMin = next;
    }
    // Frees the formatting the control caches between FormatRange calls.
    FormatRange(nullptr, FALSE);
    EndPage(fr.hdc);
    EndDoc(fr.hdc);
    dc.reset();
    return 1;
}

void CRichEditCtrlGS::DrawTitle(HDC hdc, int page)
{
    const CString& title = GetPageTitle();
    CDC* dc = CDC::FromHandle(hdc);
    // Nothing is drawn when no title is set.
    if (title.IsEmpty() || !dc)
        return;
    const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    CRect r = GetPrintRect(*dc);
    // The title box is the print rectangle shrunk by a twentieth of its width on every side, e.g.
    // 12240 twips wide gives 612 twips in from each edge.
    const int shrink = r.Width() / 20;
    r.DeflateRect(shrink, shrink);
    // The rectangle is in twips; the page is drawn in device pixels (MM_TEXT).
    CRect device(TwipsToDevice(r.left, dpiX), TwipsToDevice(r.top, dpiY), TwipsToDevice(r.right, dpiX),
                 TwipsToDevice(r.bottom, dpiY));
    CString text = title;
    CString number;
    number.Format("%d", page);
    // Each "%s" in the title becomes the page number, so "Seite %s" on page 3 reads "Seite 3".
    text.Replace("%s", number);

    CFont font;
    font.CreatePointFont(100, "Arial", dc);
    CFont* oldFont = dc->SelectObject(&font);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
    CRect measured = device;
    // DT_CALCRECT only measures; its height places the rule just under the right-aligned line
    // drawn next.
    dc->DrawText(text, &measured, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    const int height = measured.Height();
    dc->DrawText(text, &device, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    // A line three screen pixels thick at the device's resolution.
    CPen pen(PS_SOLID, std::max(1, 3 * dpiY / 96), RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    dc->MoveTo(device.left, device.top + height);
    dc->LineTo(device.right, device.top + height);
    // Pen, colour, mode and font are put back in the reverse of their selection, leaving the
    // caller's DC as it was.
    dc->SelectObject(oldPen);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

CRect CRichEditCtrlGS::GetPageRect(CDC& dc)
{
    // The attribute DC, when there is one, holds the device's metrics; without a usable width the
    // page is 12240 by 15840 twips, 8.5 by 11 inches.
    CDC* attrib = dc.m_hAttribDC ? CDC::FromHandle(dc.m_hAttribDC) : &dc;
    if (!attrib || attrib->GetDeviceCaps(PHYSICALWIDTH) <= 0)
        return CRect(0, 0, 12240, 15840);
    // Paper size in pixels converted to twips, e.g. 5100 pixels at 600 dpi gives 12240.
    return CRect(0, 0, attrib->GetDeviceCaps(PHYSICALWIDTH) * 1440 / attrib->GetDeviceCaps(LOGPIXELSX),
                 attrib->GetDeviceCaps(PHYSICALHEIGHT) * 1440 / attrib->GetDeviceCaps(LOGPIXELSY));
}

CRect CRichEditCtrlGS::GetPrintRect(CDC& dc)
{
    CRect r = GetPageRect(dc);
    // The margins are in twips like the page rectangle and shrink it on all four sides.
    r.left += m_rcPrintMargins.left;
    r.top += m_rcPrintMargins.top;
    r.right -= m_rcPrintMargins.right;
    r.bottom -= m_rcPrintMargins.bottom;
    return r;
}

void CRichEditCtrlGS::OnBeginPrinting(CDC*, CPrintInfo*)
{
    m_aPageStart.RemoveAll();
    // Page 1 starts at character 0; OnPrint appends each next page's start as pages are printed or
    // paginated.
    m_aPageStart.Add(0);
    FormatRange(nullptr, FALSE);
}

void CRichEditCtrlGS::OnEndPrinting(CDC*, CPrintInfo*)
{
    FormatRange(nullptr, FALSE);
    m_aPageStart.RemoveAll();
}

void CRichEditCtrlGS::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC)
        return;
    pDC->SetMapMode(MM_TEXT);
    // A page past the known starts needs pagination first; if the text ends before that page,
    // printing stops.
    if (pInfo && pInfo->m_nCurPage > static_cast<UINT>(m_aPageStart.GetSize()) && !PaginateTo(pDC, pInfo))
        pInfo->m_bContinuePrinting = FALSE;
}

int CRichEditCtrlGS::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo || pInfo->m_nCurPage < 1 || pInfo->m_nCurPage > static_cast<UINT>(m_aPageStart.GetSize()))
        return 0;
    // m_aPageStart[k-1] holds page k's first character.
    const long start = static_cast<long>(m_aPageStart[pInfo->m_nCurPage - 1]);
    const long next = PrintPage(pDC, start, -1);
    // The last page, or one on which nothing fits, ends the job: the page count is fixed at this
    // page and 0 tells the caller there is no next page.
    if (next >= GetTextLength() || next <= start) {
        pInfo->SetMaxPage(pInfo->m_nCurPage);
        return 0;
    }
    // Only the last known page appends, so printing an earlier page again adds no duplicate start.
    if (pInfo->m_nCurPage == static_cast<UINT>(m_aPageStart.GetSize()))
        m_aPageStart.Add(static_cast<DWORD>(next));
    return 1;
}

long CRichEditCtrlGS::PrintPage(CDC* pDC, long start, long stop)
{
    // The device origin sits at the printable area's corner while the page and print rectangles
    // are measured from the paper's edge; the negative physical offset lines them up.
    pDC->SetViewportOrg(-pDC->GetDeviceCaps(PHYSICALOFFSETX), -pDC->GetDeviceCaps(PHYSICALOFFSETY));
    FORMATRANGE fr{};
    fr.hdc = pDC->GetSafeHdc();
    // Formatting measures against the attribute DC when there is one.
    fr.hdcTarget = pDC->m_hAttribDC ? pDC->m_hAttribDC : fr.hdc;
    fr.rc = GetPrintRect(*pDC);
    fr.rcPage = GetPageRect(*pDC);
    fr.chrg = {static_cast<LONG>(start), static_cast<LONG>(stop)};
    // During pagination the range is only measured, not drawn.
    return FormatRange(&fr, g_bPaginating ? FALSE : TRUE);
}

int CRichEditCtrlGS::PaginateTo(CDC* pDC, CPrintInfo* pInfo)
{
    const int saved = pDC->SaveDC();
    // An empty clip region keeps anything from reaching the page while OnPrint runs for measuring.
    pDC->IntersectClipRect(0, 0, 0, 0);
    const CRect savedRect = pInfo->m_rectDraw;
    const UINT savedPage = pInfo->m_nCurPage;
    const UINT wanted = pInfo->m_nCurPage;
    g_bPaginating = true;
    // Each pass runs OnPrint on the last known page, which appends the next start, and stops early
    // when OnPrint reports the end; e.g. wanting page 3 with one start known, passes for pages 1
    // and 2 give three starts.
    while (static_cast<UINT>(m_aPageStart.GetSize()) < wanted) {
        pInfo->m_nCurPage = static_cast<UINT>(m_aPageStart.GetSize());
        CRect draw(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
        pDC->DPtoLP(&draw);
        pInfo->m_rectDraw = draw;
        if (!OnPrint(pDC, pInfo))
            break;
    }
    g_bPaginating = false;
    pDC->RestoreDC(saved);
    pInfo->m_rectDraw = savedRect;
    pInfo->m_nCurPage = savedPage;
    // 1 when the wanted page now has a start, 0 when the text ended first.
    return static_cast<UINT>(m_aPageStart.GetSize()) >= wanted ? 1 : 0;
}

int CRichEditCtrlGS::GetNSeiten(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo)
        return 0;
    // The page table, current page and maximum page are saved because counting rebuilds the table
    // from page 1 and OnPrint sets the maximum.
    CDWordArray saved;
    saved.Copy(m_aPageStart);
    const UINT savedPage = pInfo->m_nCurPage;
    const UINT savedMax = pInfo->GetMaxPage();
    m_aPageStart.RemoveAll();
    m_aPageStart.Add(0);
    int pages = 0;
    g_bPaginating = true;
    // The page on which OnPrint returns 0 still counts: text filling two pages and part of a third
    // yields 3.
    for (pInfo->m_nCurPage = 1;; ++pInfo->m_nCurPage) {
        ++pages;
        if (!OnPrint(pDC, pInfo))
            break;
    }
    g_bPaginating = false;
    m_aPageStart.Copy(saved);
    pInfo->m_nCurPage = savedPage;
    pInfo->SetMaxPage(savedMax);
    return pages;
}

long CRichEditCtrlGS::PrintInsideRect(CDC* pDC, RECT& rect, long start, long stop, BOOL render)
{
    // Cached formatting is cleared before and after, so this measurement neither uses nor leaves
    // state from another job.
    FormatRange(nullptr, FALSE);
    FORMATRANGE fr{};
    // Device and target are the same DC; rect serves as both page and layout area, in
    // FormatRange's twips.
    fr.hdc = fr.hdcTarget = pDC ? pDC->GetSafeHdc() : nullptr;
    fr.rc = rect;
    fr.rcPage = rect;
    fr.chrg = {static_cast<LONG>(start), static_cast<LONG>(stop)};
    const long next = FormatRange(&fr, render);
    FormatRange(nullptr, FALSE);
    // rect gets back fr.rc as FormatRange left it; the return value is the first character past
    // what fit, and render FALSE only measures.
    rect = fr.rc;
    return next;
}
