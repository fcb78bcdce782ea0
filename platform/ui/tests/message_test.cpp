// Message queue, dispatch, routing and threads.
#include "platform/media/tests/MediaTestClock.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr UINT WM_TRIGGER = WM_USER + 3;
constexpr UINT WM_OTHER = WM_USER + 12;
constexpr UINT ID_CMD_A = 40001;
constexpr UINT ID_CMD_B = 40002;

class RecordingWnd : public CWnd {
public:
    // Each delivered WM_TRIGGER or WM_OTHER is recorded as message and wParam in arrival order;
    // threads records the thread each OnTrigger ran on.
    std::vector<std::pair<UINT, WPARAM>> got;
    std::vector<Qt::HANDLE> threads;
    int commandsA = 0;
    int commandsB = 0;
    int notified = 0;
    // When set, OnTrigger throws before recording anything.
    bool throwOnTrigger = false;

    bool CreateHidden()
    {
        return CreateEx(0, nullptr, "test", WS_POPUP, CRect(0, 0, 100, 80), nullptr, 0) != FALSE;
    }

    afx_msg LRESULT OnTrigger(WPARAM w, LPARAM)
    {
        if (throwOnTrigger)
            throw std::runtime_error("handler failed");
        got.emplace_back(WM_TRIGGER, w);
        threads.push_back(QThread::currentThreadId());
        // Twice wParam, so the tests can tell a real answer apart from the 0 of a failed call: 21
        // gives 42, 3 gives 6.
        return static_cast<LRESULT>(w) * 2;
    }
    afx_msg LRESULT OnOther(WPARAM w, LPARAM)
    {
        got.emplace_back(WM_OTHER, w);
        return 0;
    }
    afx_msg void OnCmdA() { ++commandsA; }
    // Disables A even though A has a command handler, so the update handler decides the state.
    afx_msg void OnUpdateCmdA(CCmdUI* p) { p->Enable(FALSE); }
    afx_msg void OnNotifyClick(NMHDR*, LRESULT* r)
    {
        ++notified;
        *r = 7;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingWnd, CWnd)
    ON_MESSAGE(WM_TRIGGER, OnTrigger)
    ON_MESSAGE(WM_OTHER, OnOther)
    ON_COMMAND(ID_CMD_A, OnCmdA)
    ON_UPDATE_COMMAND_UI(ID_CMD_A, OnUpdateCmdA)
    ON_NOTIFY(NM_CLICK, 77, OnNotifyClick)
END_MESSAGE_MAP()

// A derived window: its own entry for B, A still reaches the base class's map.
class DerivedWnd : public RecordingWnd {
public:
    afx_msg void OnCmdB() { ++commandsB; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWnd, RecordingWnd)
    ON_COMMAND(ID_CMD_B, OnCmdB)
END_MESSAGE_MAP()

struct Tracked {
    explicit Tracked(int* c) : counter(c) {}
    // Counts destructions, so the tests can see when the queue freed an owned payload.
    ~Tracked() { ++*counter; }
    int* counter;
    int value = 42;
};

TEST(Messages, PostedMessagesArriveInOrder)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    for (WPARAM i = 1; i <= 5; ++i)
        ASSERT_TRUE(w.PostMessage(i % 2 ? WM_TRIGGER : WM_OTHER, i));
    EXPECT_TRUE(w.got.empty()); // nothing runs before the queue is served
    pellix::ui::PumpMessages();
    std::vector<std::pair<UINT, WPARAM>> want = {{WM_TRIGGER, 1}, {WM_OTHER, 2}, {WM_TRIGGER, 3}, {WM_OTHER, 4}, {WM_TRIGGER, 5}};
    EXPECT_EQ(w.got, want);
}

TEST(Messages, PostsFromOtherThreadsKeepTheirOrderAndRunOnTheUiThread)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    HWND h = w.m_hWnd;
    std::thread t([h] {
        for (WPARAM i = 0; i < 300; ++i)
            PostMessage(h, WM_TRIGGER, i, 0);
    });
    // The worker is joined before pumping, so all 300 messages are already queued; the pump must
    // deliver them in posting order on this thread.
    t.join();
    pellix::ui::PumpMessages();
    ASSERT_EQ(w.got.size(), 300u);
    for (WPARAM i = 0; i < 300; ++i)
        EXPECT_EQ(w.got[i].second, i);
    for (auto id : w.threads)
        EXPECT_EQ(id, QThread::currentThreadId());
}

TEST(Messages, OwnedPayloadIsFreedAfterTheHandlerOrWithTheWindow)
{
    int freed = 0;
    {
        RecordingWnd w;
        ASSERT_TRUE(w.CreateHidden());
        // The queue takes ownership of the Tracked payload; once the handler has run, freed is 1.
        ASSERT_TRUE(pellix::ui::PostMessageOwned(w.m_hWnd, WM_TRIGGER, 9, std::make_unique<Tracked>(&freed)));
        pellix::ui::PumpMessages();
        EXPECT_EQ(freed, 1);
        ASSERT_TRUE(pellix::ui::PostMessageOwned(w.m_hWnd, WM_TRIGGER, 10, std::make_unique<Tracked>(&freed)));
        HWND h = w.m_hWnd;
        w.DestroyWindow();
        EXPECT_EQ(freed, 2); // dropped with the queue
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(PostMessage(h, WM_TRIGGER, 1, 0));
        // Posting to a destroyed window fails, yet the payload handed over is still freed,
        // bringing the count to 3.
        EXPECT_FALSE(pellix::ui::PostMessageOwned(h, WM_TRIGGER, 11, std::make_unique<Tracked>(&freed)));
        EXPECT_EQ(freed, 3);
    }
    pellix::ui::PumpMessages();
}

TEST(Messages, PeekMessageRemovesQueuedMessagesOfOneKind)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    w.PostMessage(WM_TRIGGER, 1);
    w.PostMessage(WM_OTHER, 2);
    w.PostMessage(WM_TRIGGER, 3);
    MSG m;
    int removed = 0;
    // With both filter bounds set to WM_TRIGGER, only the two triggers are removed; WM_OTHER stays
    // queued, and PM_NOREMOVE below looks at it without taking it.
    while (PeekMessage(&m, w.m_hWnd, WM_TRIGGER, WM_TRIGGER, PM_REMOVE))
        ++removed;
    EXPECT_EQ(removed, 2);
    EXPECT_TRUE(PeekMessage(&m, w.m_hWnd, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_OTHER);
    pellix::ui::PumpMessages();
    std::vector<std::pair<UINT, WPARAM>> want = {{WM_OTHER, 2}};
    EXPECT_EQ(w.got, want);
}

TEST(Messages, SendMessageFromAWorkerRunsOnTheUiThreadAndReturnsTheResult)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    HWND h = w.m_hWnd;
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread t([&] {
        // SendMessage blocks the worker until the UI thread handles the message, so this thread
        // must keep processing events for the call to return.
        result = SendMessage(h, WM_TRIGGER, 21, 0);
        done = true;
    });
    const bool answered = pellix::media::testing::Patiently([&] {
        // Events are processed in slices of at most 10 ms, and each pass reports whether the
        // worker has finished; Patiently's result says whether done was seen.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done.load();
    });
    // A worker stuck in its call cannot be joined: failing here ends the process, saying why.
    ASSERT_TRUE(answered) << "the sent message was never answered";
    t.join();
    EXPECT_EQ(result.load(), 42);
    ASSERT_EQ(w.threads.size(), 1u);
    EXPECT_EQ(w.threads[0], QThread::currentThreadId());
}

TEST(Messages, AnExceptionInAHandlerIsCaughtAndTheWindowGoesOn)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    w.throwOnTrigger = true;
    // The throwing handler yields 0 for a sent message, and a posted one that throws is swallowed
    // by the pump; the final send returning 6 shows the window still works.
    EXPECT_EQ(w.SendMessage(WM_TRIGGER, 1), 0);
    w.PostMessage(WM_TRIGGER, 2);
    pellix::ui::PumpMessages();
    w.throwOnTrigger = false;
    EXPECT_EQ(w.SendMessage(WM_TRIGGER, 3), 6);
}

TEST(Messages, CommandsNotificationsAndUpdateHandlersFollowTheMaps)
{
    DerivedWnd w;
    ASSERT_TRUE(w.CreateHidden());
    w.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CMD_A, 0), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CMD_B, 0), 0);
    // An unhandled command is ignored, and neither counter moves.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(40099, 0), 0); // nobody handles it
    EXPECT_EQ(w.commandsA, 1);
    EXPECT_EQ(w.commandsB, 1);

    CCmdUI ui;
    ui.m_nID = ID_CMD_A;
    // DoUpdate returns TRUE because an update handler exists, and that handler disabled the item.
    EXPECT_TRUE(ui.DoUpdate(&w, TRUE));
    EXPECT_FALSE(ui.m_bEnabled);
    CCmdUI noHandler;
    noHandler.m_nID = 40099;
    EXPECT_FALSE(noHandler.DoUpdate(&w, TRUE));
    EXPECT_FALSE(noHandler.m_bEnabled); // no command handler: disabled
    CCmdUI commandOnly;
    commandOnly.m_nID = ID_CMD_B;
    // B has a command handler but no update handler, so it is left enabled.
    commandOnly.DoUpdate(&w, TRUE);
    EXPECT_TRUE(commandOnly.m_bEnabled);

    // The notify handler is matched on the sender id 77 and the NM_CLICK code; no sending window
    // is needed.
    NMHDR hdr{nullptr, 77, NM_CLICK};
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&hdr)), 7);
    EXPECT_EQ(w.notified, 1);
}

} // namespace
