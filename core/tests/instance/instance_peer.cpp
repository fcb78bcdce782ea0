// The other process of the single-instance tests. Like the program, it keeps its application
// object global and runs it through AfxWinMain, so what that object holds must be gone before
// the process ends.
//   instance_peer first <class>          holds the endpoint with a window of the class until killed
//                                        or until its standard input closes (the test is gone)
//   instance_peer second <class> <path>  hands the homework path over to the first instance
#include "core/classes/app/WinAppEx.h"
#include "platform/base/Registry.h"
#include "platform/ui/Wnd.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

// The test holds our standard input open while it runs; the end of it means it is gone.
bool TestStillThere()
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return true;
    char byte = 0;
    return ::read(STDIN_FILENO, &byte, 1) > 0;
}

class PeerApp : public CWinAppEx {
public:
    PeerApp() { m_pszAppName = "PellixTest"; }
    int result = 2;

    // Either role runs here and ends the program: nothing is left for a message loop.
    BOOL InitInstance() override
    {
        if (m_argc < 3)
            return FALSE;
        const CString className = m_argv[2];
        if (std::strcmp(m_argv[1], "first") == 0) {
            RegisterUniqueWindowClass(className, 128);
            CWnd main;
            main.CreateEx(0, className, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0);
            std::printf("ready\n");
            std::fflush(stdout);
            while (TestStillThere()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                pellix::ui::PumpMessages();
            }
            main.DestroyWindow();
            result = 0;
        } else if (m_argc >= 4) {
            CWnd* found = nullptr;
            const BOOL first = FirstInstance(className, &found);
            if (!first && found) {
                CRegKey key;
                if (key.Create(HKEY_CURRENT_USER, "SOFTWARE\\Morvath Applications\\PellixTest") == ERROR_SUCCESS &&
                    key.SetStringValue("HaToOpen", m_argv[3]) == ERROR_SUCCESS)
                    found->PostMessage(WM_USER + 12, 0, 0);
                found->PostMessage(WM_USER + 99, 1, 2); // not part of the hand-over: dropped there
            }
            std::printf("first=%d\n", first);
            std::fflush(stdout);
            result = first ? 1 : 0;
        }
        m_nInitExitCode = result;
        return FALSE;
    }
};

PeerApp thePeer;

} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
