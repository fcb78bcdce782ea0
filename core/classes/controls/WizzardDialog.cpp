/*
 * Runs a wizard as a list of modal pages and nested lists. AddTail wires each page to the list and
 * the shared data object and optionally loads its picture; SetWizzardData reaches nested lists
 * too. Start walks the list with m_pos, running each page and stepping back on result 4, and
 * DrawPictures reads m_pos through CurrentIndex to draw the strip of pictures, greying what comes
 * after the current page. The list deletes everything it holds.
 */
#include "core/classes/controls/WizzardDialog.h"

#include "core/classes/controls/ControlGeometry.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWizzardDialog, CDialogEx)

BEGIN_MESSAGE_MAP(CWizzardDialog, CDialogEx)
END_MESSAGE_MAP()

CWizzardDialog::CWizzardDialog(UINT nIDTemplate, CWnd* pParent) : CDialogEx(nIDTemplate, pParent) {}
CWizzardDialog::CWizzardDialog(LPCSTR lpszTemplateName, CWnd* pParent) : CDialogEx(lpszTemplateName, pParent) {}

CWizzardDialog::~CWizzardDialog()
{
    m_pWizzardData = nullptr;
    m_bBack = 0;
}

INT_PTR CWizzardDialog::DoModal()
{
    m_bBack = 0;
    const INT_PTR result = CDialogEx::DoModal();
    // Result 4 means back; it arises only from IDOK with m_bBack set, which is reset before each
    // run.
    return result == IDOK && m_bBack ? 4 : result;
}

void CWizzardDialog::DrawPictures(CDC* pDC, CRect& rect)
{
    if (m_pList)
        m_pList->DrawPictures(pDC, rect);
}

// 10 is the list's allocation block size.
CWizzardDlgList::CWizzardDlgList() : CObList(10) {}

CWizzardDlgList::~CWizzardDlgList()
{
    for (POSITION pos = GetHeadPosition(); pos;)
        delete GetNext(pos);
    RemoveAll();
}

POSITION CWizzardDlgList::AddTail(CWizzardDialog* pPage, CFileName strPicture)
{
    // The page gets the list's current data and a back-pointer its DrawPictures uses.
    pPage->m_pWizzardData = m_pWizzardData;
    pPage->m_pList = this;
    if (!strPicture.IsEmpty()) {
        auto picture = std::make_unique<CEnBitmap>(RGB(255, 255, 255));
        // White is the picture's background colour; a picture that fails to load is dropped and
        // the strip shows a filled box for the page.
        if (picture->LoadImageA(strPicture.GetString(), RGB(255, 255, 255)))
            pPage->m_pBitmap = std::move(picture);
    }
    return CObList::AddTail(pPage);
}

POSITION CWizzardDlgList::AddTail(CWizzardDlgList* pList)
{
    pList->m_pParent = this;
    // The cast picks CObList's own AddTail rather than the page overload.
    return CObList::AddTail(static_cast<CObject*>(pList));
}

void CWizzardDlgList::SetWizzardData(CObject* pData)
{
    m_pWizzardData = pData;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CObject* element = GetNext(pos);
        if (auto* page = dynamic_cast<CWizzardDialog*>(element))
            page->m_pWizzardData = pData;
        else if (auto* list = dynamic_cast<CWizzardDlgList*>(element))
            list->SetWizzardData(pData);
    }
}

BOOL CWizzardDlgList::SetPfeilBild(CString strFile)
{
    auto load = [&strFile]() {
        auto picture = std::make_unique<CEnBitmap>(RGB(255, 255, 255));
        // The same file is loaded twice, a normal arrow and a greyed copy; the result reports only
        // the grey one.
        return picture->LoadImageA(strFile.GetString(), RGB(255, 255, 255)) ? std::move(picture) : nullptr;
    };
    m_pPfeil = load();
    m_pPfeilGrau = load();
    if (m_pPfeilGrau)
        m_pPfeilGrau->GrayImage();
    return m_pPfeilGrau != nullptr;
}

void CWizzardDlgList::SetEmpyPictures(int nBefore, int nAfter)
{
    m_nEmptyBefore = std::max(0, nBefore);
    m_nEmptyAfter = std::max(0, nAfter);
}

void CWizzardDlgList::SetRand(int nTop, int nBottom)
{
    m_nRandTop = nTop;
    m_nRandBottom = nBottom;
}

int CWizzardDlgList::Start()
{
    m_pos = GetHeadPosition();
    while (m_pos) {
        const POSITION current = m_pos;
        CObject* element = GetNext(m_pos);
        if (auto* list = dynamic_cast<CWizzardDlgList*>(element)) {
            // A nested list runs its pages in place; only its cancel ends this list too.
            if (list->Start() == 2)
                return 2;
            continue;
        }
        auto* page = dynamic_cast<CWizzardDialog*>(element);
        if (!page)
            continue;
        const INT_PTR result = page->DoModal();
        // IDOK with m_bFinish ends the whole wizard as finished; a plain IDOK or any other result
        // moves on.
        if (result == IDOK && page->m_bFinish)
            return 1;
        if (result == IDCANCEL)
            return 2;
        // Back: with pages A, B, C, back on B sets m_pos to A so A runs next; back on the first
        // page runs it again.
        if (result == 4) {
            POSITION previous = current;
            GetPrev(previous);
            m_pos = previous ? previous : current;
        }
    }
    return 1;
}

int CWizzardDlgList::CurrentIndex() const
{
    // m_pos already points past the running page, hence the -1: with A, B, C and B running it is
    // C's position, two steps in, giving 1; null means the last page is running.
    if (!m_pos)
        return static_cast<int>(GetCount()) - 1;
    int index = 0;
    for (POSITION pos = GetHeadPosition(); pos && pos != m_pos; GetNext(pos))
        ++index;
    return index - 1;
}

void CWizzardDlgList::DrawPictures(CDC* pDC, CRect& rect)
{
    if (!pDC)
        return;
    const COLORREF white = RGB(255, 255, 255);
    pDC->FillSolidRect(&rect, white);
    const int n = static_cast<int>(GetCount());
    // Page i uses cell 2i and the arrow after it cell 2i+1.
    const auto cells = pellix::controls::StripCells(rect, n, m_nEmptyBefore, m_nEmptyAfter, m_nRandTop, m_nRandBottom);
    if (cells.empty())
        return;
    const int w = cells.front().rect.Width();
    // Top and bottom bands, n cell widths across, are painted white.
    if (m_nRandTop > 0)
        pDC->FillSolidRect(rect.left, rect.top, n * w, m_nRandTop, white);
    if (m_nRandBottom > 0)
        pDC->FillSolidRect(rect.left, rect.bottom - m_nRandBottom, n * w, m_nRandBottom, white);
    const int current = CurrentIndex();
    auto drawScaled = [pDC](CEnBitmap& picture, const CRect& cell, bool grey) {
        if (!grey) {
            picture.DrawBitmap(pDC, cell.TopLeft(), cell.Size());
            return;
        }
        CEnBitmap copy(picture.GetBackgroundColor());
        if (copy.CopyImage(&picture) && copy.GrayImage())
            copy.DrawBitmap(pDC, cell.TopLeft(), cell.Size());
    };
    int i = 0;
    for (POSITION pos = GetHeadPosition(); pos; ++i) {
        CObject* element = GetNext(pos);
        const CRect& cell = cells[static_cast<size_t>(2 * i)].rect;
        // Pages after the current one are drawn grey, or dark grey without a picture; those up to
        // it in colour, or black.
        const bool after = i > current;
        auto* page = dynamic_cast<CWizzardDialog*>(element);
        if (page && page->m_pBitmap)
            drawScaled(*page->m_pBitmap, cell, after);
        else
            pDC->FillSolidRect(&cell, after ? RGB(100, 100, 100) : RGB(0, 0, 0));
        if (i + 1 < n) {
            // Arrows from the current page on are grey, those before it normal.
            CEnBitmap* arrow = i >= current ? m_pPfeilGrau.get() : m_pPfeil.get();
            if (arrow)
                arrow->DrawBitmap(pDC, cells[static_cast<size_t>(2 * i + 1)].rect.TopLeft(), cells[static_cast<size_t>(2 * i + 1)].rect.Size());
        }
    }
    // The current page gets a 4-wide red frame 2 units outside its cell, drawn with a hollow brush
    // so the picture shows through.
    if (current >= 0 && current < n) {
        CRect frame = cells[static_cast<size_t>(2 * current)].rect;
        frame.InflateRect(2, 2);
        LOGBRUSH lb{BS_SOLID, RGB(200, 0, 0), 0};
        CPen pen(PS_GEOMETRIC | PS_SOLID, 4, &lb);
        CPen* oldPen = pDC->SelectObject(&pen);
        CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
        pDC->Rectangle(&frame);
        pDC->SelectObject(oldPen);
        pDC->SelectObject(oldBrush);
    }
}
