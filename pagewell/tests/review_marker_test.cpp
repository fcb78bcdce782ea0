// The review's marker strip: which marks of the current page it fills, and in which colour.
#include "pagewell/LesenDetailsFehlerButton.h"

#include "core/classes/recording/WaveTag.h"
#include "core/classes/recording/WaveWithTags.h"

#include <gtest/gtest.h>

namespace {

struct MarkCase {
    const char* name;
    UINT word;
    DWORD flags; // wrong, delay valid
    int delay;
    int delayedTenths;
    bool filled;
    COLORREF colour;
};

TEST(ReviewMarker, FillsWrongAndInTimeMarksOfTheCurrentPageOnly)
{
    const COLORREF red = CLesenDetailsFehlerButton::kWrong;
    const COLORREF green = CLesenDetailsFehlerButton::kInTime;
    // Words 0 to 9 are on page 0, 10 to 19 on page 1; the text has 20 words.
    const MarkCase cases[] = {
        {"wrong", 1, CWaveTag::FlagWrong, 0, 0, true, red},
        {"wrong though fast", 2, CWaveTag::FlagWrong, 50, 0, true, red},
        {"fast, default 200 ms", 3, 0, 199, 0, true, green},
        {"at the default limit", 4, 0, 200, 0, false, 0},
        {"below a set limit", 5, 0, 499, 5, true, green},
        {"at a set limit", 6, 0, 500, 5, false, 0},
        {"delay not valid", 7, 0, -1, 0, false, 0},
        {"other page", 12, CWaveTag::FlagWrong, 0, 0, false, 0},
        {"word beyond the text", 40, CWaveTag::FlagWrong, 0, 0, false, 0},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWaveWithTags wave;
        CWaveTag tag;
        tag.m_nWord = c.word;
        tag.m_nSegment = 2;
        if (c.delay >= 0)
            tag.SetDelay(c.delay);
        tag.SetFlag(c.flags);
        wave.AddTag(tag);
        int rectCalls = 0;
        const auto fills = CLesenDetailsFehlerButton::CollectFills(
            wave, 0, [](int word) { return word < 10 ? 0 : word < 20 ? 1 : -1; },
            [&](int word, int segment) {
                ++rectCalls;
                return CRect(word, segment, word + 10, segment + 10);
            },
            c.delayedTenths);
        ASSERT_EQ(fills.size(), c.filled ? 1u : 0u);
        EXPECT_EQ(rectCalls, c.filled ? 1 : 0); // no rectangle asked for a mark off the page
        if (c.filled) {
            EXPECT_EQ(fills[0].colour, c.colour);
            EXPECT_EQ(fills[0].rect, CRect(static_cast<int>(c.word), 2, static_cast<int>(c.word) + 10, 12));
        }
    }
}

} // namespace
