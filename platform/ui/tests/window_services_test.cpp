// Services of the window layer beside single windows: the desktop window, validation of the
// update region, the wait cursor's restore, and the wait that keeps messages and timers going.
#include "platform/base/Clock.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Socket.h"
#include "platform/media/tests/MediaTestClock.h"
#include "platform/ui/DC.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(WindowServices, TheDesktopWindowSpansTheVirtualScreenAndHasADeviceContext)
{
    const HWND h = GetDesktopWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetDesktopWindow(), h);
    EXPECT_TRUE(IsWindow(h));
    CWnd* desktop = CWnd::GetDesktopWindow();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->m_hWnd, h);

    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    CRect r;
    desktop->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height()));
    desktop->GetClientRect(&r);
    EXPECT_EQ(r.Width(), screen.width());
    EXPECT_EQ(r.Height(), screen.height());

    CDC* dc = desktop->GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 96);
    CDC memory;
    EXPECT_TRUE(memory.CreateCompatibleDC(dc));
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateCompatibleBitmap(dc, 20, 10));
    desktop->ReleaseDC(dc);

    // Not a top-level window of the program.
    std::vector<HWND> tops;
    EnumWindows([](HWND w, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(w); return TRUE; },
                 reinterpret_cast<LPARAM>(&tops));
    EXPECT_EQ(std::count(tops.begin(), tops.end(), h), 0);
}

class PaintCountWnd : public CWnd {
public:
    std::vector<CRect> painted;
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        painted.push_back(dc.m_ps.rcPaint);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintCountWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(WindowServices, ValidatedAreasAreLeftOutOfTheNextPaint)
{
    PaintCountWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "paint", WS_POPUP, CRect(0, 0, 40, 20), nullptr, 0));
    w.UpdateWindow();
    w.painted.clear();

    w.Invalidate();
    w.ValidateRect(nullptr);
    w.UpdateWindow();
    EXPECT_TRUE(w.painted.empty());

    w.Invalidate();
    const CRect left(0, 0, 20, 20);
    w.ValidateRect(&left);
    w.UpdateWindow();
    ASSERT_EQ(w.painted.size(), 1u);
    EXPECT_EQ(w.painted[0], CRect(20, 0, 40, 20));

    // Invalidating a validated area puts it back.
    w.ValidateRect(nullptr);
    w.InvalidateRect(&left);
    w.UpdateWindow();
    ASSERT_EQ(w.painted.size(), 2u);
    EXPECT_EQ(w.painted[1], left);
}

TEST(WindowServices, RestoreShowsTheWaitCursorAgainOnlyWhileWaiting)
{
    pellix::ui::QtMessageSink sink;
    pellix::ScopedMessageSink scoped(&sink);
    auto shape = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    };
    {
        CWaitCursor wait;
        EXPECT_EQ(shape(), Qt::WaitCursor);
        QGuiApplication::changeOverrideCursor(Qt::ArrowCursor); // a box took over the cursor
        wait.Restore();
        EXPECT_EQ(shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    CWaitCursor().Restore();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------------------------------------

constexpr UINT WM_PING = WM_USER + 21;

class PollWnd : public CWnd {
public:
    int timers = 0;
    int pings = 0;
    // What a handler run by a wait saw: a modal window's loop, so nothing pulls a window away.
    int seenOutsideAModalLoop = 0;
    afx_msg void OnTimer(UINT_PTR)
    {
        ++timers;
        seenOutsideAModalLoop += pellix::ModalRunning() ? 0 : 1;
    }
    afx_msg LRESULT OnPing(WPARAM w, LPARAM)
    {
        ++pings;
        seenOutsideAModalLoop += pellix::ModalRunning() ? 0 : 1;
        return static_cast<LRESULT>(w) + 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PollWnd, CWnd)
    ON_WM_TIMER()
    ON_MESSAGE(WM_PING, OnPing)
END_MESSAGE_MAP()

TEST(WindowServices, AWaitOnTheUiThreadMovesTheVirtualClockAndFiresTimers)
{
    pellix::ui::VirtualClock clock;
    PollWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "poll", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    w.SetTimer(1, 100, nullptr);
    ASSERT_TRUE(w.PostMessage(WM_PING));
    const uint64_t start = clock.NowMs();
    pellix::WaitFor(450);
    EXPECT_EQ(clock.NowMs() - start, 450u);
    EXPECT_EQ(w.timers, 4);
    EXPECT_EQ(w.pings, 1);
    // As with the real clock: a test sees what the learner's program does.
    EXPECT_EQ(w.seenOutsideAModalLoop, 0);
    // A poll that ends early stops as soon as its condition holds.
    EXPECT_TRUE(pellix::WaitUntil([&] { return w.timers >= 6; }, pellix::kWaitForever, 50));
    EXPECT_EQ(w.timers, 6);
    EXPECT_FALSE(pellix::WaitUntil([] { return false; }, 120, 50));
}

TEST(WindowServices, AWorkersSendMessageIsAnsweredWhileTheUiThreadPolls)
{
    PollWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "poll", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    const HWND h = w.m_hWnd;
    std::atomic<bool> done{false};
    std::atomic<LRESULT> answer{0};
    std::thread worker([&] {
        answer = SendMessage(h, WM_PING, 41, 0); // blocks until the UI thread answers
        done = true;
    });
    const bool finished = pellix::WaitUntil([&] { return done.load(); }, pellix::media::testing::kPatienceMs, 20);
    // A worker stuck in its call cannot be joined: failing here ends the process, saying why.
    ASSERT_TRUE(finished) << "the worker's message was never answered";
    worker.join();
    EXPECT_EQ(answer.load(), 42);
}

TEST(WindowServices, AWaitOffTheUiThreadFollowsTheClockInForce)
{
    pellix::ui::VirtualClock clock;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        pellix::WaitFor(300);
        done = true;
    });
    for (int i = 0; i < 20 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(done.load()); // the virtual clock has not moved
    }
    ASSERT_TRUE(pellix::media::testing::Patiently([&] { return done.load(); }, [&] { clock.Advance(50); }))
        << "the wait never ended";
    worker.join();
}

// A blocking socket call on the UI thread waits the same way: a timer that feeds the socket
// still fires while the call waits for it.
int g_peerFd = -1;

TEST(WindowServices, ABlockingSocketCallOnTheUiThreadKeepsTimersGoing)
{
    ASSERT_TRUE(AfxSocketInit());
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    CSocket client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", ntohs(address.sin_port)));
    g_peerFd = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(g_peerFd, 0);

    PollWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "socket", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_NE(::SetTimer(w.m_hWnd, 3, 20,
                         [](HWND h, UINT, UINT_PTR id, DWORD) {
                             ::KillTimer(h, id);
                             EXPECT_EQ(::write(g_peerFd, "ping", 4), 4);
                         }),
              0u);
    char buffer[8] = {};
    EXPECT_EQ(client.Receive(buffer, 4), 4);
    EXPECT_STREQ(buffer, "ping");
    client.Close();
    ::close(g_peerFd);
    ::close(listener);
}

} // namespace
