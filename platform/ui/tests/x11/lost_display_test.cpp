// The lost display on a real X server (a private Xvfb, skipped where there is none): what is
// saved without windows is saved even when the save shows a window (a homework's progress),
// whose native window would go through the broken connection's Xlib side.
#include "platform/ui/SessionEnd.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Saves as a homework's save does: its progress shows in a window of its own, titled.
class ShowingApp : public CWinApp {
public:
    ShowingApp() : CWinApp("LostDisplayTest") {}
    BOOL SaveWithoutWindows() override
    {
        CWnd progress;
        if (!progress.CreateEx(0, nullptr, "Speichern", WS_POPUP, CRect(0, 0, 200, 20), nullptr, 0))
            return FALSE;
        progress.ShowWindow(SW_SHOW);
        progress.UpdateWindow();
        progress.SetWindowText("Speichern 100 %");
        progress.DestroyWindow();
        std::fprintf(stderr, "saved\n");
        return TRUE;
    }
};

bool XvfbThere()
{
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// A private X server on a display of its own, far from the ones people and other tests take
// first. ready: a pipe end the server writes its display's number to once it takes clients.
pid_t StartXvfb(std::string& display, int& ready)
{
    const int base = 300 + static_cast<int>(::getpid() % 300);
    for (int n = base; n < base + 20; ++n) {
        if (::access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
            continue;
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return -1;
        const std::string name = ":" + std::to_string(n);
        const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", "640x480x24", "-noreset",
                              "-nolisten", "tcp", "-nolisten", "unix", "-displayfd", "3", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
        // Nothing else of the test's: a server outliving a child that died would keep the death
        // test's pipe open.
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        pid_t pid = -1;
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (spawned != 0) {
            ::close(pipeEnds[0]);
            return -1;
        }
        display = name;
        ready = pipeEnds[0];
        return pid;
    }
    return -1;
}

// Whether the server said it takes clients: its number on the pipe, or the pipe's end when it
// went first. The wait is bounded only against a server that hangs.
bool Accepts(int ready)
{
    std::string said;
    char c = 0;
    pollfd in{ready, POLLIN, 0};
    while (::poll(&in, 1, 120000) == 1 && ::read(ready, &c, 1) == 1 && c != '\n')
        said += c;
    ::close(ready);
    return c == '\n' && !said.empty();
}

// The child: a program on the private server, which then goes while a window is up.
[[noreturn]] void LoseTheDisplay()
{
    std::string display;
    int ready = -1;
    const pid_t xvfb = StartXvfb(display, ready);
    if (xvfb <= 0)
        std::exit(5);
    if (!Accepts(ready))
        std::exit(6);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "lost_display_test";
    char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    ShowingApp app;
    pellix::ui::WatchForLostDisplay();
    QWidget main;
    main.show();
    QTimer::singleShot(0, [xvfb] {
        ::kill(xvfb, SIGTERM); // the display goes
        ::waitpid(xvfb, nullptr, 0);
    });
    // Bounded: a program that noticed nothing ends with 7.
    QTimer::singleShot(60000, [] { std::exit(7); });
    QApplication::exec();
    std::exit(7);
}

} // namespace

TEST(LostX11Display, AWindowShownWhileTheWorkIsSavedDoesNotEndTheSave)
{
    if (!XvfbThere())
        GTEST_SKIP() << "Xvfb is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The X11 keyboard library hands strndup a name that its buffer does not end with a NUL,
    // which strndup allows; the sanitizer's strict string checks would report it as a read past
    // the buffer. The child, started anew, reads its options from here.
    if (const char* options = std::getenv("ASAN_OPTIONS")) {
        std::string relaxed = options;
        if (const size_t at = relaxed.find("strict_string_checks=1"); at != std::string::npos)
            relaxed.replace(at, std::strlen("strict_string_checks=1"), "strict_string_checks=0");
        ::setenv("ASAN_OPTIONS", relaxed.c_str(), 1);
    }
    EXPECT_EXIT(LoseTheDisplay(), ::testing::ExitedWithCode(0),
                "saved\n.*the connection to the display was lost: the program ends, its work saved");
}
