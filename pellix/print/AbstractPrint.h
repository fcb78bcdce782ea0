#pragma once
// The print mix-in of a view: the job's pen, brush and font, the time the job started, and the
// page metrics of the reference page (PrintRules.h) for the printer at hand. The GDI objects
// live from BeginPrinting to EndPrinting; the metrics are taken again for every page.
#include "platform/base/base.h"
#include "platform/ui/ui.h"

#include <memory>

class CAbstractPrint {
public:
    CAbstractPrint();
    CAbstractPrint(const CAbstractPrint&) = delete;
    CAbstractPrint& operator=(const CAbstractPrint&) = delete;
    virtual ~CAbstractPrint();

    // Black brush, black pen 5 wide, the point font (tenths) of that face for the DC, time now.
    void BeginPrinting(CDC* pDC, int nPointSize, const CString& strFace);
    // Orientation, scales and page area for the printable rectangle; the body top (1400 units)
    // is taken once per job and becomes the area's top.
    void CalcPageMetrics(CPrintInfo* pInfo);
    int ScaleX(int units) const;
    int ScaleY(int units) const;
    void EndPrinting();
    // A page border and a grid of header rules with page label, print time and title.
    void DrawPageFrame(CDC* pDC, CPrintInfo* pInfo, const CString& strTitle);

    int GetBodyTop() const { return m_nBodyTop; }
    const CRect& GetPageArea() const { return m_rectPage; }
    double GetScaleX() const { return m_dScaleX; }
    double GetScaleY() const { return m_dScaleY; }
    int GetOrientation() const { return m_nOrientation; }
    const COleDateTime& GetPrintTime() const { return m_timePrint; }

protected:
    int m_nBodyTop = 0;
    COleDateTime m_timePrint;
    std::unique_ptr<CFont> m_pFont;
    std::unique_ptr<CPen> m_pPen;
    std::unique_ptr<CBrush> m_pBrush;
    CPen* m_pOldPen = nullptr;
    CFont* m_pOldFont = nullptr;
    CRect m_rectPage;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    // Nothing fills them yet; the end of a job frees them.
    std::unique_ptr<int[]> m_pIntArray;
    CMap<int, int, int, int> m_mapPages{10};
    int m_nOrientation = DMORIENT_PORTRAIT;
};
