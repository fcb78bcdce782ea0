#include "pagewell/PagewellCtrl2.h"

#include "core/classes/values/StringEx.h"
#include "pagewell/ReadingColours.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr UINT kContrastHintText = 28713;
constexpr UINT kEndHintText = 28714;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Where a hint band of the given height goes inside `within` on a page whose lines take the rows
// in `lines` (top, bottom; sorted, none overlapping): its edges never cut a line. Over a blank
// part when one is high enough, else from a gap between lines to a later one, covering whole
// lines, as few as can be; nearest to `centre` among those; never over keepClear.
CRect HintBand(const CRect& within, const std::vector<std::pair<int, int>>& lines, int height, int centre,
               const CRect& keepClear)
{
    // The rows an edge may lie on: above the first line, between lines (a single row where they
    // touch) and below the last, as far as they are within.
    std::vector<std::pair<int, int>> gaps;
    auto addGap = [&](int from, int to) {
        from = std::max(from, static_cast<int>(within.top));
        to = std::min(to, static_cast<int>(within.bottom));
        if (from <= to)
            gaps.emplace_back(from, to);
    };
    int y = within.top;
    for (const auto& [top, bottom] : lines) {
        addGap(y, top);
        y = std::max(y, bottom);
    }
    addGap(y, within.bottom);

    CRect best;
    size_t bestCovered = 0;
    int bestDistance = 0;
    for (size_t i = 0; i < gaps.size(); ++i)
        for (size_t j = i; j < gaps.size(); ++j) {
            const auto [upperFrom, upperTo] = gaps[i];
            const auto [lowerFrom, lowerTo] = gaps[j];
            if (lowerTo - upperFrom < height)
                continue;
            // As near the centre as the two gaps allow.
            const int top = std::clamp(centre - height / 2, upperFrom, std::min(upperTo, lowerTo - height));
            const int bottom = std::max(top + height, lowerFrom);
            const CRect band(within.left, top, within.right, bottom);
            CRect overlap;
            if (!keepClear.IsRectEmpty() && overlap.IntersectRect(&band, &keepClear))
                continue;
            const auto covered = static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
                return line.first >= top && line.second <= bottom;
            }));
            const int distance = std::abs((top + bottom) / 2 - centre);
            if (best.IsRectEmpty() || covered < bestCovered || (covered == bestCovered && distance < bestDistance)) {
                best = band;
                bestCovered = covered;
                bestDistance = distance;
            }
        }
    if (best.IsRectEmpty()) // no room for the hint: it stands where it was asked for
        best = CRect(within.left, centre - height / 2, within.right, centre - height / 2 + height);
    return best;
}

} // namespace

IMPLEMENT_DYNAMIC(CPagewellCtrl2, CButton)

BEGIN_MESSAGE_MAP(CPagewellCtrl2, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CPagewellCtrl2::CPagewellCtrl2() = default;

CPagewellCtrl2::~CPagewellCtrl2() = default;

void CPagewellCtrl2::SetTextProp(CTextProp& props)
{
    // The background is the one the control held first (in the reading window: the text's).
    if (!m_brushBack.GetSafeHandle())
        m_brushBack.CreateSolidBrush(m_TextProp.nHintergrundfarbeLesefenster);
    _SetTextProp(props);
    const COLORREF back = m_TextProp.nHintergrundfarbeLesefenster;
    for (int i = 0; i < 3; ++i)
        m_crCursor[i] = pagewell::BlendColour(m_TextProp.nHintergrundfarbe[i], back, m_TextProp.GetCursorKontrast());
    pagewell::TextColoursAroundCursor(m_TextProp, m_crBeforeCursor, m_crAfterCursor);
    m_crPrint1 = props.m_crPrint1;
    m_crPrint2 = props.m_crPrint2;
    Repaint(nullptr, TRUE);
}

int CPagewellCtrl2::SetText(CString text, CTextProp& props)
{
    auto base = std::make_unique<CLesenbase>();
    if (base->SetText(text) == 0) {
        m_pLesenbase = std::move(base);
        PostProcessText(&props);
    }
    SetTextProp(props);
    return 0;
}

void CPagewellCtrl2::SetFont(CFont* pFont, int redraw)
{
    _SetFont(pFont, redraw);
}

void CPagewellCtrl2::SetLeseCursor(int word, int segment, int forceFull)
{
    m_nCursorWort = word;
    m_nCursorPhonem = segment;
    const int previous = m_nPrevCursorWort;
    m_nPrevCursorWort = word;
    m_nPrevCursorPhonem = segment;

    const CWortPrint* before = WordAt(previous);
    const CWortPrint* now = WordAt(word);
    if (word == previous) {
        CRect area = GetPrintRect(word, -1);
        area.InflateRect(2, 2);
        Repaint(&area, FALSE);
    } else if (before && now && before->m_nPage == now->m_nPage && !forceFull) {
        CRect oldArea = GetPrintRect(previous, -1);
        CRect newArea = GetPrintRect(word, -1);
        oldArea.InflateRect(2, 2);
        newArea.InflateRect(2, 2);
        CRect area;
        area.UnionRect(&oldArea, &newArea);
        Repaint(&area, FALSE);
    } else {
        Repaint(nullptr, forceFull ? TRUE : FALSE);
    }
}

void CPagewellCtrl2::Repaint(const CRect* area, BOOL erase)
{
    if (GetSafeHwnd())
        RedrawWindow(area, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | (erase ? RDW_ERASE : 0u));
}

void CPagewellCtrl2::ShowHinweisText(int hint, int repaint)
{
    m_nHinweis = hint;
    if (repaint)
        Repaint(nullptr, TRUE);
}

int CPagewellCtrl2::GetFirstWordFromPage(int page) const
{
    const auto it = m_mapPageStart.find(page);
    return it == m_mapPageStart.end() ? -1 : it->second;
}

int CPagewellCtrl2::GetPrintPageFromWord(int word) const
{
    if (word < 0 || m_nWortPrint == 0)
        return 0;
    return m_pWortPrint[std::min(word, m_nWortPrint - 1)].m_nPage;
}

int CPagewellCtrl2::GetLineFromWord(int word) const
{
    const CWortPrint* w = WordAt(word);
    return w ? w->m_nLine : 0;
}

CRect CPagewellCtrl2::GetPhonemFrame(int word, int segment) const
{
    const CWortPrint* w = WordAt(word);
    return w ? w->GetPresegmentFrame(segment) : CRect();
}

int CPagewellCtrl2::TestTextPropChanged(tagTextPropStruct& record) const
{
    return std::memcmp(&record, &m_TextProp.GetStruct(), sizeof(tagTextPropStruct)) != 0 ? 1 : 0;
}

int CPagewellCtrl2::TestTextPropChanged(CTextProp& props) const
{
    return props != m_TextProp ? 1 : 0;
}

void CPagewellCtrl2::PostProcessText(const CTextProp* props)
{
    CAbstractTextPrint::PostProcessText(props);
    if (m_TextProp.m_bUseSecondLoopForPresegments)
        return;
    for (int i = 0; i < m_nWortPrint; ++i) {
        CWortPrint& word = m_pWortPrint[i];
        for (UINT s = 0; s < word.GetNPhoneme(); ++s)
            word.SetPhonemDrawFlags(s, word.GetPhonemDrawFlags(s));
    }
}

void CPagewellCtrl2::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* pDC = CDC::FromHandle(dis->hDC);
    if (!pDC)
        return;
    const CRect client(dis->rcItem);
    if (m_brushBack.GetSafeHandle())
        pDC->FillRect(&client, &m_brushBack);
    PrintUebung(client, pDC, nullptr);
    DrawHint(pDC, client);
}

std::vector<std::pair<int, int>> CPagewellCtrl2::LinesOfCursorPage() const
{
    std::vector<std::pair<int, int>> lines;
    const CWortPrint* cursor = WordAt(std::clamp(m_nCursorWort, 0, std::max(m_nWortPrint - 1, 0)));
    if (!cursor)
        return lines;
    for (int i = 0; i < m_nWortPrint; ++i) {
        if (m_pWortPrint[i].m_nPage != cursor->m_nPage)
            continue;
        const CRect word = GetPrintRect(i, -1);
        if (!word.IsRectEmpty())
            lines.emplace_back(word.top, word.bottom);
    }
    std::sort(lines.begin(), lines.end());
    // The words of a line make one band of rows.
    std::vector<std::pair<int, int>> merged;
    for (const auto& line : lines) {
        if (!merged.empty() && line.first < merged.back().second)
            merged.back().second = std::max(merged.back().second, line.second);
        else
            merged.push_back(line);
    }
    return merged;
}

void CPagewellCtrl2::DrawHint(CDC* pDC, const CRect& client)
{
    if (m_nHinweis != 1 && m_nHinweis != 2)
        return;
    const int third = client.Height() / 3;
    CFont font;
    CString text;
    CRect within = client;
    CRect keepClear;
    if (m_nHinweis == 1) {
        // The contrast hint keeps to the lower third, or to the upper one when the cursor is low,
        // and never hides the cursor word.
        const CRect lower(client.left, client.top + 2 * third, client.right, client.bottom);
        within = lower;
        if (const CWortPrint* word = WordAt(m_nCursorWort)) {
            const CRect cursor = word->GetRectDraw(0, 0);
            if (lower.PtInRect(cursor.TopLeft()) || lower.PtInRect(cursor.BottomRight()))
                within = CRect(client.left, client.top, client.right, client.top + third);
            keepClear = GetPrintRect(m_nCursorWort, -1);
        }
        font.CreatePointFont(200, "Arial", pDC);
        CString percent;
        percent.Format("%d", static_cast<int>(m_TextProp.bKontrast));
        text = CStringEx(kContrastHintText) + ": " + percent + " %";
    } else {
        font.CreatePointFont(300, "Arial", pDC);
        text = CStringEx(kEndHintText);
    }
    CFont* oldFont = pDC->SelectObject(&font);
    // The text's height and a quarter of it above and below.
    const int textHeight = std::max(pDC->GetTextExtent(text).cy, 1);
    const CRect band =
        HintBand(within, LinesOfCursorPage(), textHeight + textHeight / 2, within.CenterPoint().y, keepClear);
    pDC->SetBkColor(kWhite);
    pDC->FillSolidRect(&band, kWhite);
    const int oldMode = m_nHinweis == 1 ? pDC->SetBkMode(TRANSPARENT) : pDC->GetBkMode();
    CRect textArea = band;
    pDC->DrawText(text, &textArea, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    pDC->SetBkMode(oldMode);
    pDC->SelectObject(oldFont);
}

void CPagewellCtrl2::Trigger(CPoint point, LPARAM source)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // Only a reading window keeps the point; a preview's host is some other window.
    if (auto* reader = dynamic_cast<CAbstractLastClick*>(parent)) {
        ClientToScreen(&point);
        reader->m_ptLastClick = point;
    }
    parent->PostMessage(kTriggerMessage, kTriggerCommand, source);
}

void CPagewellCtrl2::OnLButtonDown(UINT, CPoint point)
{
    Trigger(point, kSourceLeftClick);
}

void CPagewellCtrl2::OnRButtonDown(UINT, CPoint point)
{
    Trigger(point, kSourceRightClick);
}

HBRUSH CPagewellCtrl2::CtlColor(CDC*, UINT)
{
    return nullptr;
}
