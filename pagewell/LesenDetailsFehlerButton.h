#pragma once
// A marker strip for the review: paints the cursor rectangle of every time mark on the review
// window's current page, red for a mark judged wrong, green for a mark read in time.
#include "platform/ui/Gdi.h"
#include "platform/ui/Wnd.h"

#include <functional>
#include <vector>

class CLesenReadOnly2;
class CWaveWithTags;

class CLesenDetailsFehlerButton : public CWnd {
public:
    CLesenDetailsFehlerButton();
    ~CLesenDetailsFehlerButton() override;

    // The window whose current page is marked and the recording holding the marks; either may
    // be null (nothing is painted then). Both must outlive the control or be reset.
    void SetReview(CLesenReadOnly2* window, const CWaveWithTags* wave);

    struct CFill {
        CRect rect;
        COLORREF colour;
    };
    static constexpr COLORREF kWrong = RGB(255, 0, 0);
    static constexpr COLORREF kInTime = RGB(0, 255, 0);

    // The fills for the marks of page: pageOf gives a word's page, rectOf a word's segment
    // rectangle; a mark is in time when its delay is valid and below delayedTenths x 100 ms
    // (200 ms when that is 0). A wrong mark is red whatever its delay.
    static std::vector<CFill> CollectFills(const CWaveWithTags& wave, int page,
        const std::function<int(int word)>& pageOf,
        const std::function<CRect(int word, int segment)>& rectOf, int delayedTenths);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_brushHatch;
    CLesenReadOnly2* m_pWindow = nullptr;
    const CWaveWithTags* m_pWave = nullptr;
};
