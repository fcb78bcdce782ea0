/*
 * Paints coloured rectangles over the review window's current page. OnPaint passes the static
 * CollectFills two lambdas, one mapping a word to its page and one mapping a word's segment to a
 * client rectangle, and gets one fill per qualifying mark. It then fills each rectangle. SetReview
 * must have been given both pointers before anything is drawn.
 */
#include "pagewell/LesenDetailsFehlerButton.h"

#include "core/classes/recording/WaveTag.h"
#include "core/classes/recording/WaveWithTags.h"
#include "pagewell/LesenReadOnly2.h"
#include "platform/ui/DC.h"

BEGIN_MESSAGE_MAP(CLesenDetailsFehlerButton, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CLesenDetailsFehlerButton::CLesenDetailsFehlerButton()
{
    m_brushHatch.CreateHatchBrush(HS_BDIAGONAL, RGB(100, 100, 100));
}

CLesenDetailsFehlerButton::~CLesenDetailsFehlerButton() = default;

void CLesenDetailsFehlerButton::SetReview(CLesenReadOnly2* window, const CWaveWithTags* wave)
{
    m_pWindow = window;
    m_pWave = wave;
}

std::vector<CLesenDetailsFehlerButton::CFill> CLesenDetailsFehlerButton::CollectFills(
    const CWaveWithTags& wave, int page, const std::function<int(int word)>& pageOf,
    const std::function<CRect(int word, int segment)>& rectOf, int delayedTenths)
{
    // delayedTenths counts tenths of a second, so 3 gives a 300 ms limit; 0 or below falls back to
    // 200 ms.
    const int limitMs = delayedTenths > 0 ? delayedTenths * 100 : 200;
    std::vector<CFill> fills;
    POSITION pos = wave.GetTagHeadPosition();
    while (pos) {
        const CWaveTag* tag = wave.GetNextTag(pos);
        if (!tag || pageOf(static_cast<int>(tag->m_nWord)) != page)
            continue;
        COLORREF colour;
        // A wrong mark is red whatever its delay; a mark that is neither wrong nor in time gets no
        // fill at all.
        if (tag->GetFlagWrongMark())
            colour = kWrong;
        else if (tag->GetDelayValid() && tag->GetDelay() < limitMs)
            colour = kInTime;
        else
            continue;
        fills.push_back({rectOf(static_cast<int>(tag->m_nWord), static_cast<int>(tag->m_nSegment)), colour});
    }
    return fills;
}

void CLesenDetailsFehlerButton::OnPaint()
{
    CPaintDC dc(this);
    // The CPaintDC is still created when nothing is drawn, so the invalid region is validated and
    // painting does not repeat.
    if (!m_pWindow || !m_pWave)
        return;
    CLesenReadOnly2* window = m_pWindow;
    const auto fills = CollectFills(
        *m_pWave, window->GetAktPage(),
        // A mark of a file may name a word beyond the text: it is on no page.
        [window](int word) {
            return static_cast<UINT>(word) < window->GetNWort() ? window->GetWort(word).m_nPage : -1;
        },
        [window](int word, int segment) { return window->GetCursorClientRect(word, segment); },
        window->GetTextProp().bDelayedBeep);
    for (const CFill& fill : fills)
        dc.FillSolidRect(&fill.rect, fill.colour);
}
