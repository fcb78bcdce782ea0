// TCM_SETMINTABWIDTH: tabs grow to the minimum, report the previous one, and -1 gives the
// default back.
#include "platform/ui/Controls.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

namespace {

TEST(TabMinWidthTest, TabsKeepTheMinimumUntilItIsReset)
{
    CWinApp app("Reiter");
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Reiter", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 200), nullptr, 0));
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 40), &parent, 1));
    tabs.InsertItem(0, "A");
    tabs.InsertItem(1, "Lesen");
    // Returns tab i's width and also checks that GetItemRect succeeds.
    auto width = [&](int i) {
        CRect r;
        EXPECT_TRUE(tabs.GetItemRect(i, &r));
        return r.Width();
    };
    const int narrow = width(0);
    ASSERT_LT(narrow, 120);

    // Each step sets the minimum, expects the previous minimum back (0 at the start), and checks
    // that both tabs are at least atLeast wide. After -1, tab "A" must be under narrow + 1, that
    // is, back to its own width.
    const struct {
        int cx;
        LRESULT previous;
        int atLeast, below; // below 0: no upper bound checked
    } steps[] = {
        {150, 0, 150, -1},
        {200, 150, 200, -1},
        {-1, 200, narrow, narrow + 1}, // the default again
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.cx);
        EXPECT_EQ(tabs.SendMessage(TCM_SETMINTABWIDTH, 0, s.cx), s.previous);
        for (int i : {0, 1})
            EXPECT_GE(width(i), s.atLeast);
        if (s.below >= 0) {
            EXPECT_LT(width(0), s.below);
        }
    }
    // After the -1 reset, the previous minimum reads as 0 again, just as before any minimum was
    // set.
    EXPECT_EQ(tabs.SetMinTabWidth(120), 0);
    EXPECT_GE(width(0), 120);
    parent.DestroyWindow();
}

} // namespace
