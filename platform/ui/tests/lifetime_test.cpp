// Window lifetime: windows that end themselves inside their own handlers, and leaks in handlers
// reached through the Qt event loop.
#include "platform/ui/VirtualClock.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT WM_LATER = WM_USER + 3; // what the window posts itself before it closes
constexpr UINT WM_CLOSE_NOW = WM_APP + 1;
constexpr UINT_PTR TIMER_CLOSE = 7;

struct Outcome {
    int destroyed = 0;
    int late = 0; // messages that reached the window after it ended itself
};

// Posts itself a message and ends itself (deleting its object) from a key, timer or posted
// message handler, the way the reading window closes on Esc.
class SelfClosingWnd : public CWnd {
public:
    explicit SelfClosingWnd(Outcome* o) : m_outcome(o) { m_bAutoDeleteWnd = TRUE; }
    ~SelfClosingWnd() override { ++m_outcome->destroyed; }

    afx_msg void OnKeyDown(UINT c, UINT, UINT)
    {
        if (c == VK_ESCAPE)
            CloseNow();
    }
    afx_msg void OnChar(UINT, UINT, UINT) { ++m_outcome->late; }
    afx_msg void OnTimer(UINT_PTR) { CloseNow(); }
    afx_msg LRESULT OnCloseNow(WPARAM, LPARAM)
    {
        CloseNow();
        return 0;
    }
    afx_msg LRESULT OnLater(WPARAM, LPARAM)
    {
        ++m_outcome->late;
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    void CloseNow()
    {
        PostMessage(WM_LATER);
        DestroyWindow();
    }
    Outcome* m_outcome;
};

BEGIN_MESSAGE_MAP(SelfClosingWnd, CWnd)
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_TIMER()
    ON_MESSAGE(WM_CLOSE_NOW, OnCloseNow)
    ON_MESSAGE(WM_LATER, OnLater)
END_MESSAGE_MAP()

enum class Trigger { Key, Timer, Posted };

TEST(Lifetime, AWindowThatEndsItselfInAHandlerGetsNothingMore)
{
    for (Trigger trigger : {Trigger::Key, Trigger::Timer, Trigger::Posted}) {
        SCOPED_TRACE(static_cast<int>(trigger));
        pellix::ui::VirtualClock clock;
        Outcome outcome;
        auto* w = new SelfClosingWnd(&outcome);
        ASSERT_TRUE(w->CreateEx(0, nullptr, "self", WS_POPUP, CRect(0, 0, 60, 40), nullptr, 0));
        const HWND h = w->m_hWnd;
        switch (trigger) {
        case Trigger::Key: {
            // Esc carries a character too: the bridge must not deliver it to the ended window.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
            QApplication::sendEvent(w->GetWidget(), &esc);
            break;
        }
        case Trigger::Timer:
            ASSERT_NE(w->SetTimer(TIMER_CLOSE, 50, nullptr), 0u);
            clock.Advance(200);
            break;
        case Trigger::Posted:
            ASSERT_TRUE(w->PostMessage(WM_CLOSE_NOW));
            ASSERT_TRUE(w->PostMessage(WM_LATER));
            break;
        }
        pellix::ui::PumpMessages();
        clock.Advance(200);
        EXPECT_EQ(outcome.destroyed, 1);
        EXPECT_EQ(outcome.late, 0);
        EXPECT_FALSE(IsWindow(h));
    }
}

// ---------------------------------------------------------------------------------------------
// Leak checking reaches handlers run from Qt's event loop: a child run of this program leaks in
// a handler reached through PostMessage, and its leak checker must say so.

constexpr UINT WM_LEAK = WM_USER + 40;
constexpr size_t kLeakBytes = 4096;
char* volatile g_leakSink = nullptr;

class LeakingWnd : public CWnd {
public:
    afx_msg LRESULT OnLeak(WPARAM, LPARAM)
    {
        g_leakSink = new char[kLeakBytes];
        std::memset(g_leakSink, 0x5A, kLeakBytes);
        g_leakSink = nullptr;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LeakingWnd, CWnd)
    ON_MESSAGE(WM_LEAK, OnLeak)
END_MESSAGE_MAP()

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

TEST(Lifetime, ALeakInAHandlerReachedThroughPostMessageIsReported)
{
    if (std::getenv("PELLIX_LEAK_PROBE")) { // the child run
        LeakingWnd w;
        ASSERT_TRUE(w.CreateEx(0, nullptr, "leak", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        ASSERT_TRUE(w.PostMessage(WM_LEAK));
        pellix::ui::PumpMessages();
        return;
    }
    if (!kLeakChecked)
        GTEST_SKIP() << "built without the leak checker";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELLIX_LEAK_PROBE", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=Lifetime.ALeakInAHandlerReachedThroughPostMessageIsReported")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_NE(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("detected memory leaks"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("4096 byte(s)"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("LeakingWnd::OnLeak"))) << out.toStdString();
}

} // namespace
