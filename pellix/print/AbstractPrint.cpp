/*
 * Holds one print job's drawing tools and page geometry for a view that mixes it in. BeginPrinting
 * makes the pen, brush and font and stamps the job time. CalcPageMetrics turns the printable
 * rectangle into scales and a page area, which ScaleX and ScaleY apply to reference-page units.
 * DrawPageFrame measures the page itself, so one call per page draws a framed, labelled page.
 * EndPrinting frees what BeginPrinting made.
 */
#include "pellix/print/AbstractPrint.h"

#include "pellix/panes/ShellAccess.h"
#include "pellix/print/PrintRules.h"

namespace {

constexpr UINT kIdsPage = 27157; // "Seite"
constexpr int kBodyTop = 1400;

} // namespace

CAbstractPrint::CAbstractPrint() = default;

CAbstractPrint::~CAbstractPrint() = default;

void CAbstractPrint::BeginPrinting(CDC* pDC, int nPointSize, const CString& strFace)
{
    m_pBrush = std::make_unique<CBrush>(RGB(0, 0, 0));
    m_pPen = std::make_unique<CPen>(PS_SOLID, 5, RGB(0, 0, 0));
    m_pFont = std::make_unique<CFont>();
    m_pFont->CreatePointFont(nPointSize, strFace, pDC);
    m_timePrint = COleDateTime::GetCurrentTime();
    // Zero marks the body top as not yet taken, so the next job measures it anew.
    m_nBodyTop = 0;
}

void CAbstractPrint::CalcPageMetrics(CPrintInfo* pInfo)
{
    if (!pInfo)
        return;
    const int orientation = pInfo->m_pPD ? pInfo->m_pPD->GetDevMode()->dmOrientation : DMORIENT_PORTRAIT;
    const pellix::print::PageMetrics m = pellix::print::ComputePageMetrics(pInfo->m_rectDraw, orientation);
    m_nOrientation = m.orientation;
    m_dScaleX = m.scaleX;
    m_dScaleY = m.scaleY;
    m_rectPage = m.area;
    // Only the first measurement of a job scales the 1400 units; later pages reuse it, so the body
    // top stays put.
    if (m_nBodyTop == 0)
        m_nBodyTop = ScaleY(kBodyTop);
    m_rectPage.top = m_nBodyTop;
}

int CAbstractPrint::ScaleX(int units) const
{
    return pellix::print::ScaleUnits(m_dScaleX, units);
}

int CAbstractPrint::ScaleY(int units) const
{
    return pellix::print::ScaleUnits(m_dScaleY, units);
}

void CAbstractPrint::EndPrinting()
{
    m_pBrush.reset();
    m_pPen.reset();
    m_pFont.reset();
    m_pIntArray.reset();
    m_mapPages.RemoveAll();
    m_pOldPen = nullptr;
    m_pOldFont = nullptr;
}

void CAbstractPrint::DrawPageFrame(CDC* pDC, CPrintInfo* pInfo, const CString& strTitle)
{
    if (!pDC || !pInfo)
        return;
    CalcPageMetrics(pInfo);
    const CRect& a = m_rectPage;
    // Everything selected here goes with the saved state.
    const int saved = pDC->SaveDC();
    if (m_pPen)
        pDC->SelectObject(m_pPen.get());
    // Hollow brush: the border is outlined, not filled.
    pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(&a);
    // Rules 250 and 500 units down give a top band for page and time and a second band for the
    // title.
    for (int y : {250, 500}) {
        pDC->MoveTo(a.left, a.top + ScaleY(y));
        pDC->LineTo(a.right, a.top + ScaleY(y));
    }
    // The page label at right minus 750 falls right of the 800 divider; the time at right minus
    // 1950 falls between the 2000 and 800 dividers.
    const int xs[] = {a.left + ScaleX(250), a.right - ScaleX(800), a.right - ScaleX(2000)};
    for (int x : xs) {
        pDC->MoveTo(x, a.top);
        pDC->LineTo(x, a.top + ScaleY(250));
    }
    CString label = pellix::panes::TranslatedText(kIdsPage);
    label.AppendFormat(" %u", pInfo->m_nCurPage);
    // While the maximum page is still 0xFFFF no total is known, so no " / n" is added.
    if (pInfo->GetMaxPage() != 0xFFFF)
        label.AppendFormat(" / %u", pInfo->GetMaxPage());
    pDC->SetBkMode(TRANSPARENT);
    if (m_pFont)
        pDC->SelectObject(m_pFont.get());
    pDC->TextOut(a.right - ScaleX(750), a.top + ScaleY(90), label);
    pDC->TextOut(a.right - ScaleX(1950), a.top + ScaleY(90), m_timePrint.Format("%d.%m.%Y %H:%M"));
    // The local title font is deselected by the restore below before it is destroyed on return.
    CFont title;
    title.CreatePointFont(200, "Arial", pDC);
    pDC->SelectObject(&title);
    pDC->TextOut(a.left + ScaleX(200), a.top + ScaleY(270), strTitle);
    pDC->RestoreDC(saved);
}
