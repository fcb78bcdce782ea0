// Posting from layers below the windows (sound, outside filters) through the hooks of base.
#include "platform/base/WindowPost.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A window takes WM_ONSET posts made from a worker thread, both a plain value and a Record passed
// as bytes. After the thread joins and the queue is pumped, the test checks that both arrive in
// posting order with the right contents, and that posting to the destroyed handle fails.
constexpr UINT WM_ONSET = WM_USER + 22;

struct Record {
    long long first;
    long long second;
};

class OnsetWnd : public CWnd {
public:
    std::vector<std::pair<WPARAM, Record>> got;

    afx_msg LRESULT OnOnset(WPARAM w, LPARAM l)
    {
        Record r{0, 0};
        // wparam 4 marks a byte post, where lparam points at the posted bytes. Any other wparam
        // carries the value in lparam itself, so 7 with 42 is recorded as {42, 0}.
        if (w == 4)
            std::memcpy(&r, reinterpret_cast<const void*>(l), sizeof r);
        else
            r.first = l;
        got.emplace_back(w, r);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OnsetWnd, CWnd)
    ON_MESSAGE(WM_ONSET, OnOnset)
END_MESSAGE_MAP()

TEST(WindowPostHooks, ValuesAndCopiedRecordsReachTheWindowFromAnyThread)
{
    OnsetWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "onsets", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    HWND h = w.m_hWnd;
    std::thread media([h] {
        const Record record{1234, 1000};
        EXPECT_TRUE(pellix::PostBytesToWindow(h, WM_ONSET, 4, &record, sizeof record));
        EXPECT_TRUE(pellix::PostToWindow(h, WM_ONSET, 7, 42));
    }); // the record the thread posted is gone before the window reads its copy
    media.join();
    // Dispatches the queued posts on this thread, so the byte post made first is checked first.
    pellix::ui::PumpMessages();
    ASSERT_EQ(w.got.size(), 2u);
    EXPECT_EQ(w.got[0].first, 4u);
    EXPECT_EQ(w.got[0].second.first, 1234);
    EXPECT_EQ(w.got[0].second.second, 1000);
    EXPECT_EQ(w.got[1].first, 7u);
    EXPECT_EQ(w.got[1].second.first, 42);
    w.DestroyWindow();
    // Once the window is destroyed its handle is stale, so both kinds of post must report failure.
    EXPECT_FALSE(pellix::PostToWindow(h, WM_ONSET, 7, 1));
    EXPECT_FALSE(pellix::PostBytesToWindow(h, WM_ONSET, 4, "x", 1));
}

} // namespace
