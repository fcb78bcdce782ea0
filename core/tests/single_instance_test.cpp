/*
 * Tests the single-instance protocol between two processes that share a runtime folder and
 * registry files. A first instance registers a unique window class, which leaves a lock file
 * holding its pid. A second start, run in the INSTANCE_PEER helper, finds that instance, stores
 * the file it was given in the registry, posts one private message and exits. A lock left by a
 * killed holder is taken over. Separate cases check the search by window title and the closing of
 * a splash window by its title.
 */
#include "core/tests/WinAppExTestApp.h"
#include "platform/media/tests/MediaTestClock.h"
#include "platform/ui/InstanceEndpoint.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace {

// Class name used for the window class, the lock file and the peer's arguments.
constexpr const char* kClass = "PellixTestInstance";

// The main window of the first instance: records the private messages it gets.
class RecordingWnd : public CWnd {
public:
    struct Got {
        UINT message;
        WPARAM wParam;
    };
    std::vector<Got> got;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only private messages, WM_USER and above, are recorded, so ordinary window traffic does
        // not count; every message still goes on to the base handler.
        if (message >= WM_USER)
            got.push_back({message, wParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class SingleInstanceTest : public WinAppExFixture {
protected:
    void SetUp() override
    {
        WinAppExFixture::SetUp();
        // Each case has its own runtime folder: endpoints never meet another test's.
        m_runtime = m_dir / "runtime";
        std::filesystem::create_directories(m_runtime);
        ::chmod(m_runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }
    void TearDown() override
    {
        // A peer still running is killed and waited for, so no process outlives its test.
        if (m_peer && m_peer->state() != QProcess::NotRunning) {
            m_peer->kill();
            m_peer->waitForFinished(-1);
        }
        m_peer.reset();
        WinAppExFixture::TearDown();
    }
    QProcess& StartPeer(const QStringList& arguments)
    {
        m_peer = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The peer is pointed at this test's registry files, so what it writes is what this
        // process reads.
        env.insert("PELLIX_REGISTRY_USER", QString::fromStdString((m_dir / "user.reg").string()));
        env.insert("PELLIX_REGISTRY_MACHINE", QString::fromStdString((m_dir / "machine.reg").string()));
        env.insert("PELLIX_REGISTRY_OVERLAY", QString::fromStdString((m_dir / "overlay.reg").string()));
        m_peer->setProcessEnvironment(env);
        m_peer->start(INSTANCE_PEER, arguments);
        EXPECT_TRUE(m_peer->waitForStarted(-1));
        return *m_peer;
    }
    // Runs both event loops until the condition holds, however long the peer takes on a busy
    // machine; false for a peer that never gets there.
    template <typename Condition>
    bool PumpUntil(Condition condition)
    {
        // Both Qt's loop and the window message loop are pumped, because the peer's message
        // arrives through the window layer.
        return pellix::media::testing::Patiently(condition, [] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            pellix::ui::PumpMessages();
        });
    }
    // Runs both event loops for a while: a message that should not come has had its chance.
    static void PumpFor(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            pellix::ui::PumpMessages();
        }
    }

    std::filesystem::path m_runtime;
    std::unique_ptr<QProcess> m_peer;
};

TEST_F(SingleInstanceTest, SecondStartHandsTheHomeworkOver)
{
    CTestPellixApp& app = MakeApp(m_dir);
    // A sentinel value shows that a first instance leaves the output untouched.
    CWnd* found = reinterpret_cast<CWnd*>(0x1);
    EXPECT_TRUE(app.FirstInstance(kClass, &found));
    EXPECT_EQ(found, reinterpret_cast<CWnd*>(0x1));

    ASSERT_TRUE(app.RegisterUniqueWindowClass(kClass, 128));
    EXPECT_TRUE(app.m_bClassRegistered);
    RecordingWnd main;
    ASSERT_TRUE(main.CreateEx(0, kClass, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    // In the same process the window itself is found.
    EXPECT_FALSE(app.FirstInstance(kClass, &found));
    EXPECT_EQ(found, &main);

    QProcess& peer = StartPeer({"second", kClass, "/media/stick/Anna.hal"});
    ASSERT_TRUE(PumpUntil([&] { return peer.state() == QProcess::NotRunning; })) << "the second program never ended";
    // The peer prints "first=0": it found an instance and was not first.
    EXPECT_EQ(peer.readAllStandardOutput().trimmed(), "first=0");
    // The stand-in for our window went with the second program's run, not after it.
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    ASSERT_TRUE(PumpUntil([&] { return !main.got.empty(); })) << "the second program's message never came";
    PumpFor(500); // anything else would arrive now
    // Exactly one private message arrives, with a wParam of 0.
    ASSERT_EQ(main.got.size(), 1u);
    EXPECT_EQ(main.got[0].message, static_cast<UINT>(WM_USER + 12));
    EXPECT_EQ(main.got[0].wParam, 0u);

    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "SOFTWARE\\Morvath Applications\\PellixTest", KEY_READ), ERROR_SUCCESS);
    char value[261] = {};
    ULONG chars = sizeof value;
    // The peer stored the file it was given under "HaToOpen"; the buffer holds 261 characters, and
    // chars is set to its full size before the query.
    ASSERT_EQ(key.QueryStringValue("HaToOpen", value, &chars), ERROR_SUCCESS);
    EXPECT_STREQ(value, "/media/stick/Anna.hal");

    main.DestroyWindow();
    app.UnregisterUniqueWindowClass(kClass);
    // Unregistering the class removes the lock file.
    EXPECT_FALSE(std::filesystem::exists(pellix::ui::InstanceLockPath(kClass)));
}

TEST_F(SingleInstanceTest, LockOfAKilledHolderIsTakenOver)
{
    QProcess& peer = StartPeer({"first", kClass});
    ASSERT_TRUE(peer.waitForReadyRead(static_cast<int>(pellix::media::testing::kPatienceMs)))
        << "the other program never said it was ready";
    // The peer prints "ready" once it holds the class and the lock.
    EXPECT_EQ(peer.readAllStandardOutput().trimmed(), "ready");
    CTestPellixApp& app = MakeApp(m_dir);
    CWnd* found = nullptr;
    EXPECT_FALSE(app.FirstInstance(kClass, &found));
    ASSERT_NE(found, nullptr); // the stand-in for the other process's window

    ::kill(static_cast<pid_t>(peer.processId()), SIGKILL);
    ASSERT_TRUE(peer.waitForFinished(-1));
    EXPECT_TRUE(std::filesystem::exists(pellix::ui::InstanceLockPath(kClass))); // left behind
    // The stale lock no longer counts, and registering rewrites the file with this process's pid.
    EXPECT_TRUE(app.FirstInstance(kClass, &found));
    ASSERT_TRUE(app.RegisterUniqueWindowClass(kClass, 128));
    std::ifstream lock(pellix::ui::InstanceLockPath(kClass));
    long long pid = 0;
    lock >> pid;
    EXPECT_EQ(pid, static_cast<long long>(::getpid()));
    app.UnregisterUniqueWindowClass(kClass);
}

TEST_F(SingleInstanceTest, SplashAndTitleSearch)
{
    CTestPellixApp& app = MakeApp(m_dir);
    CWnd splash, other;
    ASSERT_TRUE(splash.CreateEx(0, nullptr, "Pellix startet", WS_POPUP, CRect(0, 0, 100, 50), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "Pellix", WS_POPUP, CRect(0, 0, 100, 50), nullptr, 0));
    // The expectations show that a match needs the exact title "Pellix" and that the window passed
    // in is not counted. With splash passed, the window other is found, so the answer is FALSE.
    EXPECT_TRUE(app.FirstInstance2("Pellix", &splash) == FALSE);
    EXPECT_TRUE(app.FirstInstance2("Pellix", &other));
    EXPECT_TRUE(app.FirstInstance2("Niemand", nullptr));

    // An empty title fails; a title that no window has still succeeds.
    EXPECT_FALSE(app.CloseSpashScreen(""));
    EXPECT_TRUE(app.CloseSpashScreen("Kein Fenster"));
    EXPECT_TRUE(app.CloseSpashScreen("Pellix startet"));
    const HWND handle = splash.GetSafeHwnd();
    // The splash is gone only after the message loop has run.
    pellix::ui::PumpMessages();
    EXPECT_FALSE(::IsWindow(handle));
    other.DestroyWindow();
}

} // namespace
