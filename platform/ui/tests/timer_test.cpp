// Timers on the virtual clock, and timers and posts inside a modal loop on the real one.
#include "platform/ui/Dialog.h"
#include "platform/ui/Timers_p.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using pellix::ui::VirtualClock;

// Hidden window that records each WM_TIMER delivery with the tick it came at, plus a text log that
// posted messages share, so a test can check the order of timers and posts together.
class TimerWnd : public CWnd {
public:
    struct Fire {
        UINT_PTR id;
        DWORD tick;
        // The defaulted comparison lets whole vectors of deliveries be checked in one EXPECT_EQ.
        bool operator==(const Fire&) const = default;
    };
    std::vector<Fire> fired;
    std::vector<std::string> log;
    // Id of a timer the handler kills on its own delivery; 0 matches no timer the tests set.
    UINT_PTR killOnFire = 0;
    // When set, each delivery posts WM_USER + 1 carrying the timer id, which OnPosted logs.
    bool postOnFire = false;

    bool CreateHidden() { return CreateEx(0, nullptr, "timers", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }

    afx_msg void OnTimer(UINT_PTR id)
    {
        // GetTickCount reads the virtual clock while one is in force, so the recorded tick is the
        // virtual time of delivery.
        fired.push_back({id, GetTickCount()});
        log.push_back("timer" + std::to_string(id));
        if (killOnFire == id)
            KillTimer(id);
        if (postOnFire)
            PostMessage(WM_USER + 1, id);
    }
    afx_msg LRESULT OnPosted(WPARAM w, LPARAM)
    {
        log.push_back("posted" + std::to_string(w));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TimerWnd, CWnd)
    ON_WM_TIMER()
    ON_MESSAGE(WM_USER + 1, OnPosted)
END_MESSAGE_MAP()

TEST(Timers, DueTimersFireInOrderAtTheirOwnTimes)
{
    // Timer 1 every 100 and timer 2 every 250 from 10000; advancing 500 fires timer 1 five times
    // (10100 to 10500) and timer 2 twice (10250 and 10500).
    VirtualClock clock(10'000);
    TimerWnd w;
    ASSERT_TRUE(w.CreateHidden());
    w.SetTimer(1, 100);
    w.SetTimer(2, 250);
    clock.Advance(500);
    // At 10500 both timers are due, and timer 1 is expected first.
    std::vector<TimerWnd::Fire> want = {{1, 10'100}, {1, 10'200}, {2, 10'250}, {1, 10'300},
                                        {1, 10'400}, {1, 10'500}, {2, 10'500}};
    EXPECT_EQ(w.fired, want);
    // The clock ends at exactly the start plus the advance, 10000 + 500.
    EXPECT_EQ(GetTickCount(), 10'500u);
}

// Each VirtualClock, on leaving its scope, puts back the clock that was in force when it was made:
// inner gives back outer, outer gives back fixed.
TEST(Timers, AVirtualClockHandsBackTheClockThatWasInForce)
{
    struct FixedClock final : pellix::Clock {
        uint64_t NowMs() const override { return 42; }
    } fixed;
    pellix::SetClock(&fixed);
    {
        VirtualClock outer(1'000);
        {
            VirtualClock inner(5'000);
            EXPECT_EQ(GetTickCount(), 5'000u);
        }
        EXPECT_EQ(GetTickCount(), 1'000u);
    }
    EXPECT_EQ(GetTickCount(), 42u);
    // fixed is a local, so the test clears the clock it set before fixed goes out of scope.
    pellix::SetClock(nullptr);
}

TEST(Timers, ReArmingReplacesAndKillingStops)
{
    VirtualClock clock(0);
    TimerWnd w;
    ASSERT_TRUE(w.CreateHidden());
    w.SetTimer(1, 100);
    clock.Advance(60);
    w.SetTimer(1, 100); // now due at 160, not 100
    clock.Advance(60);
    EXPECT_TRUE(w.fired.empty());
    clock.Advance(40);
    ASSERT_EQ(w.fired.size(), 1u);
    // Re-arming at 60 restarts the period: 60 + 100 = 160.
    EXPECT_EQ(w.fired[0].tick, 160u);
    EXPECT_TRUE(w.KillTimer(1));
    // The second kill finds no timer and returns false.
    EXPECT_FALSE(w.KillTimer(1));
    clock.Advance(1000);
    EXPECT_EQ(w.fired.size(), 1u);
}

// A repeating timer whose ticks are handled late stays on its beat: each next tick is due one
// period after the one before was due. Ticks missed while far behind are left out, not fired in
// a burst, and the beat goes on where it would have been.
TEST(Timers, ARepeatingTimerKeepsItsBeatWhenItsTicksComeLate)
{
    VirtualClock clock(0);
    TimerWnd w;
    ASSERT_TRUE(w.CreateHidden());
    w.SetTimer(1, 40);
    // FireNext is handed the time of handling directly, so each tick can be handled late while the
    // virtual clock stays where it is.
    auto& timers = pellix::ui::TimerService::Instance();
    // Each row is a handling time and the due time expected next. Handled at 87, 7 late: the next
    // is 80 + 40 = 120, not 127. At 330, 240 was due; 280 and 320 are skipped and the beat goes on
    // at 360. At 1000 the next is 1040, the beat after 1000 counted from 400.
    const struct {
        uint64_t handledAt;
        uint64_t nextDue;
    } ticks[] = {{41, 80}, {87, 120}, {120, 160}, {199, 200}, {200, 240}, {330, 360}, {361, 400}, {1000, 1040}, {1079, 1080}};
    for (const auto& t : ticks) {
        ASSERT_TRUE(timers.FireNext(t.handledAt)) << t.handledAt;
        EXPECT_EQ(timers.NextDue(), std::optional<uint64_t>(t.nextDue)) << "handled at " << t.handledAt;
        // A second FireNext at the same time must find nothing due.
        EXPECT_FALSE(timers.FireNext(t.handledAt)) << "no burst at " << t.handledAt;
    }
    EXPECT_EQ(w.fired.size(), std::size(ticks));
}

TEST(Timers, AHandlerMayKillItsOwnTimerAndItsPostsRunBeforeTheNextTimer)
{
    VirtualClock clock(0);
    TimerWnd w;
    ASSERT_TRUE(w.CreateHidden());
    w.postOnFire = true;
    w.killOnFire = 2;
    w.SetTimer(1, 100);
    w.SetTimer(2, 150);
    clock.Advance(200);
    // At 100 timer 1 fires and its post runs before timer 2 at 150; timer 2 kills itself; at 200
    // timer 1 fires again.
    std::vector<std::string> want = {"timer1", "posted1", "timer2", "posted2", "timer1", "posted1"};
    EXPECT_EQ(w.log, want);
}

TEST(Timers, ArmedFromAnotherThreadAndGoneWithTheWindow)
{
    VirtualClock clock(0);
    auto w = std::make_unique<TimerWnd>();
    ASSERT_TRUE(w->CreateHidden());
    HWND h = w->m_hWnd;
    // Armed through the raw handle from another thread; joined before the clock moves, so the
    // timer exists when time passes.
    std::thread t([h] { SetTimer(h, 8, 500, nullptr); });
    t.join();
    clock.Advance(500);
    ASSERT_EQ(w->fired.size(), 1u);
    EXPECT_EQ(w->fired[0].id, 8u);
    w->DestroyWindow();
    clock.Advance(2000); // nothing left to fire at a dead window
    // Once the window is gone, arming a timer on its old handle fails with 0.
    EXPECT_EQ(SetTimer(h, 8, 500, nullptr), 0u);
}

// A dialog that ends when its owner's timer has fired often enough.
class EndOnMessageDlg : public CDialog {
public:
    afx_msg LRESULT OnEnd(WPARAM w, LPARAM)
    {
        // The message's wParam becomes DoModal's result.
        EndDialog(static_cast<int>(w));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EndOnMessageDlg, CDialog)
    ON_MESSAGE(WM_USER + 50, OnEnd)
END_MESSAGE_MAP()

class TickingWnd : public CWnd {
public:
    HWND dialog = nullptr;
    int ticks = 0;
    afx_msg void OnTimer(UINT_PTR)
    {
        // The third tick posts 77 to the dialog, which ends it with that value.
        if (++ticks == 3)
            ::PostMessage(dialog, WM_USER + 50, 77, 0);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TickingWnd, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class InitHookDlg : public EndOnMessageDlg {
public:
    std::function<void(CDialog*)> onInit;
    // The hook runs after the base init, once the dialog's window exists, so a test can start
    // timers or threads that target it.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (onInit)
            onInit(this);
        return TRUE;
    }
};

std::shared_ptr<pellix::ui::DialogTemplate> SmallTemplate()
{
    auto t = std::make_shared<pellix::ui::DialogTemplate>();
    t->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t->cx = 100;
    t->cy = 40;
    t->caption = "modal";
    t->items.push_back({"BUTTON", "OK", IDOK, 5, 5, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON});
    return t;
}

TEST(Timers, FireInsideANestedModalLoopOnTheRealClock)
{
    TickingWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    InitHookDlg dlg;
    dlg.SetTemplate(SmallTemplate());
    dlg.onInit = [&](CDialog* d) {
        owner.dialog = d->m_hWnd;
        // A real-time 15 ms timer, armed from init so its ticks must arrive inside DoModal's loop.
        owner.SetTimer(1, 15);
    };
    // The third tick ends the dialog; a loop that starves the timers hangs until the test's
    // time limit instead of failing on a measured second.
    EXPECT_EQ(dlg.DoModal(), 77);
    // At least three: more ticks can come before the loop returns.
    EXPECT_GE(owner.ticks, 3);
    owner.KillTimer(1);
}

TEST(Timers, AWorkerPostReachesADialogInItsModalLoop)
{
    InitHookDlg dlg;
    dlg.SetTemplate(SmallTemplate());
    std::thread worker;
    dlg.onInit = [&](CDialog* d) {
        HWND h = d->m_hWnd;
        // The worker posts 5 as the end code; it is joined after DoModal because a joinable
        // std::thread must not be destroyed.
        worker = std::thread([h] { ::PostMessage(h, WM_USER + 50, 5, 0); });
    };
    EXPECT_EQ(dlg.DoModal(), 5);
    worker.join();
}

} // namespace
