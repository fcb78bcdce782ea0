// The other process of the single-instance tests.
//   instance_peer first <class>          holds the endpoint with a window of the class until killed
//   instance_peer second <class> <path>  hands the homework path over to the first instance
#include "core/classes/app/WinAppEx.h"
#include "platform/base/Registry.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

namespace {

class PeerApp : public CWinAppEx {};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    QApplication qt(argc, argv);
    int result = 0;
    {
        PeerApp app;
        app.m_pszAppName = "PellixTest";
        const CString className = argv[2];
        if (std::strcmp(argv[1], "first") == 0) {
            app.RegisterUniqueWindowClass(className, 128);
            CWnd main;
            main.CreateEx(0, className, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0);
            std::printf("ready\n");
            std::fflush(stdout);
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 30000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                pellix::ui::PumpMessages();
            }
            main.DestroyWindow();
        } else if (argc >= 4) {
            CWnd* found = nullptr;
            const BOOL first = app.FirstInstance(className, &found);
            if (!first && found) {
                CRegKey key;
                if (key.Create(HKEY_CURRENT_USER, "SOFTWARE\\Morvath Applications\\PellixTest") == ERROR_SUCCESS &&
                    key.SetStringValue("HaToOpen", argv[3]) == ERROR_SUCCESS)
                    found->PostMessage(WM_USER + 12, 0, 0);
                found->PostMessage(WM_USER + 99, 1, 2); // not part of the hand-over: dropped there
            }
            std::printf("first=%d\n", first);
            result = first ? 1 : 0;
        }
    }
    return result;
}
