// The virtual clock that runs itself: idle loops, nested modal ones included, move time to the
// next due timer, so a paced sequence with modal questions runs without anyone advancing it.
#include "platform/ui/Dialog.h"
#include "platform/ui/VirtualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using pellix::ui::VirtualClock;

// Each call builds a fresh 100 by 40 modal popup template with a single default OK button, so the
// outer and inner dialogs never share one.
std::shared_ptr<pellix::ui::DialogTemplate> SmallTemplate(const char* caption)
{
    auto t = std::make_shared<pellix::ui::DialogTemplate>();
    t->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t->cx = 100;
    t->cy = 40;
    t->caption = caption;
    t->items.push_back({"BUTTON", "OK", IDOK, 5, 5, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON});
    return t;
}

// A dialog whose timers are scripted: OnInitDialog arms the first; each handler says what's next.
class TimedDlg : public CDialog {
public:
    // Must point at the test's log before DoModal, since OnInitDialog and OnTimer both append to
    // it.
    std::vector<std::string>* log = nullptr;
    std::string name;
    UINT firstDelay = 0;
    // Decides what each tick does: it must kill or rearm the timer and finally end the dialog, or
    // the modal loop keeps running.
    std::function<void(TimedDlg*, UINT_PTR)> onTimer;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        log->push_back(name + " opens at " + std::to_string(GetTickCount()));
        // Id 1 is due firstDelay ms of virtual time after opening; with the clock running when
        // idle, the idle modal loop jumps the tick count straight to that moment.
        SetTimer(1, firstDelay, nullptr);
        return TRUE;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        log->push_back(name + " timer " + std::to_string(id) + " at " + std::to_string(GetTickCount()));
        onTimer(this, id);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TimedDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// Two timers due together; the first one's handler posts to the dialog.
class PostingDlg : public CDialog {
public:
    std::vector<std::string>* log = nullptr;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Both timers fall due at the same virtual moment, 5000 + 100 = 5100; the test checks how
        // the post from timer 1's handler is ordered against timer 2.
        SetTimer(1, 100, nullptr);
        SetTimer(2, 100, nullptr);
        return TRUE;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        // Killed first so neither timer repeats while the dialog is still open.
        KillTimer(id);
        log->push_back("timer " + std::to_string(id) + " at " + std::to_string(GetTickCount()));
        if (id == 1)
            PostMessage(WM_USER + 7);
        else
            EndDialog(IDOK);
    }
    afx_msg LRESULT OnPosted(WPARAM, LPARAM)
    {
        log->push_back("posted at " + std::to_string(GetTickCount()));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PostingDlg, CDialog)
    ON_WM_TIMER()
    ON_MESSAGE(WM_USER + 7, OnPosted)
END_MESSAGE_MAP()

TEST(SelfRunningClock, RunsThroughTwoNestedModalDialogs)
{
    VirtualClock clock(10'000);
    clock.RunWhenIdle(true);
    std::vector<std::string> log;

    TimedDlg outer;
    outer.SetTemplate(SmallTemplate("outer"));
    outer.log = &log;
    outer.name = "outer";
    outer.firstDelay = 1000;
    // Trace: outer opens at 10000, its timer 1 fires at 11000 and opens inner, whose timer fires
    // at 11000 + 500 = 11500 and ends it with IDOK (1); timer 2 then counts from 11500 and ends
    // outer at 13500 with IDCANCEL.
    outer.onTimer = [&](TimedDlg* self, UINT_PTR id) {
        // Killed before the nested DoModal, so timer 1 cannot fire again while the inner dialog's
        // loop runs inside this handler.
        self->KillTimer(id);
        if (id == 2) {
            self->EndDialog(IDCANCEL);
            return;
        }
        // The question: a modal dialog that a timer of its own answers.
        TimedDlg inner;
        inner.SetTemplate(SmallTemplate("inner"));
        inner.log = &log;
        inner.name = "inner";
        inner.firstDelay = 500;
        inner.onTimer = [](TimedDlg* in, UINT_PTR innerId) {
            in->KillTimer(innerId);
            in->EndDialog(IDOK);
        };
        // The outer loop is blocked inside this call, so the clock has to advance from the inner
        // dialog's own loop to reach 11500.
        log.push_back("inner returns " + std::to_string(inner.DoModal()));
        // Armed only after the inner dialog has returned, which is why the final time is 13500 and
        // not 13000.
        self->SetTimer(2, 2000, nullptr);
    };

    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    const std::vector<std::string> want = {
        "outer opens at 10000",   "outer timer 1 at 11000", "inner opens at 11000",
        "inner timer 1 at 11500", "inner returns 1",        "outer timer 2 at 13500",
    };
    EXPECT_EQ(log, want);
    // The virtual clock stays at the last timer's due time once both loops have ended.
    EXPECT_EQ(GetTickCount(), 13'500u);
}

TEST(SelfRunningClock, WhatAHandlerPostsArrivesBeforeTheNextTimerDueAtTheSameTime)
{
    VirtualClock clock(5'000);
    clock.RunWhenIdle(true);
    std::vector<std::string> log;
    PostingDlg dlg;
    dlg.SetTemplate(SmallTemplate("posts"));
    dlg.log = &log;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // All three entries read 5100: the clock does not move while a message is still queued, and
    // the post lands between the two timers.
    const std::vector<std::string> want = {"timer 1 at 5100", "posted at 5100", "timer 2 at 5100"};
    EXPECT_EQ(log, want);
}

} // namespace
