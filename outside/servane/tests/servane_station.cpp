// One workstation for the servane tests: an offscreen window and libservane.so, loaded as the
// program loads it. Each line on stdin is a command, its fields separated by tabs; each answer
// is one line on stdout. Messages servane posts to the window are written as they arrive:
// "msg <number - WM_USER> <text>". Texts are Windows-1252, as the program's are.
#include "outside/servane/servane.h"
#include "outside/servane/tests/StationIo.h"
#include "platform/base/Module.h"
#include "platform/ui/Wnd.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

using servane_testing::Say;

namespace {

// The window whose handle servane is given; it writes out the two messages servane posts to it and
// leaves every other message to CWnd.
class StationWnd : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // lParam is read as a pointer to a CString, and a null one prints as empty text; returning
        // 0 keeps these two messages from CWnd's own handling.
        if (message == WM_USER + 14 || message == WM_USER + 15) {
            const auto* text = reinterpret_cast<const CString*>(lParam);
            Say("msg " + std::to_string(message - WM_USER) + " " + (text ? text->GetString() : ""));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A text servane wrote, on one line: its line breaks as "\n".
std::string OneLine(const char* text)
{
    std::string out;
    // Each '\n' becomes a backslash and an 'n', so a text of several lines still fits one answer
    // line: "a\nb" comes out as the four characters a, \, n, b; a '\r' is kept as it is.
    for (const char* p = text; *p; ++p)
        out += *p == '\n' ? std::string("\\n") : std::string(1, *p);
    return out;
}

template <typename F>
F Entry(HMODULE module, const char* name)
{
    // The cast through void* turns the address the name was looked up by into the function pointer
    // type F that the caller names.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the logon dialog is the only window shown
    StationWnd window;
    // The window exists before the library is loaded, so its handle can be handed over right after
    // the load.
    if (!window.CreateEx(0, nullptr, "station", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0))
        return 2;
    // A failed load ends the program with 2 before "ready", as a failed window does.
    HMODULE module = LoadLibrary("servane.dll");
    if (!module) {
        Say("error no servane");
        return 2;
    }
    // This runs before the command loop starts, so every message servane posts from then on
    // reaches StationWnd.
    Entry<PFN_SetClientMainWnd>(module, "SetClientMainWnd")(window.GetSafeHwnd());

    servane_testing::CommandInput input([&](const std::vector<std::string>& f) {
        auto arg = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
        const std::string& command = f[0];
        // The extra byte keeps a terminating zero after kServaneOptionBufferSize bytes; the buffer
        // is zeroed anew for each command.
        char buffer[kServaneOptionBufferSize + 1] = {};
        if (command == "open") {
            const int rc = Entry<PFN_OpenServerConnection>(module, "OpenServerConnection")(
                arg(1).c_str(), arg(2).c_str(), buffer, sizeof buffer);
            Say("ok " + std::to_string(rc) + " " + OneLine(buffer));
        } else if (command == "option") {
            const int rc = Entry<PFN_GetNetworkGobalOption>(module, "GetNetworkGobalOption")(arg(1).c_str(),
                                                                                             arg(2).c_str(), buffer);
            Say("ok " + std::to_string(rc) + " " + buffer);
        } else if (command == "lock") {
            // The size given to the library is the second field, or 100 when that field is empty:
            // "lock\tX" uses 100.
            const int size = arg(2).empty() ? 100 : std::stoi(arg(2));
            const int rc = Entry<PFN_LockCommonRessource>(module, "LockCommonRessource")(arg(1).c_str(), buffer, size);
            Say("ok " + std::to_string(rc) + " " + OneLine(buffer));
        } else if (command == "unlock") {
            Say("ok " + std::to_string(Entry<PFN_UnLockCommonRessource>(module, "UnLockCommonRessource")(arg(1).c_str())));
        } else if (command == "broadcast") {
            Say("ok " + std::to_string(Entry<PFN_BroadcastNetworkGobalOption>(module, "BroadcastNetworkGobalOption")(
                            arg(1).c_str(), arg(2).c_str(), arg(3).c_str())));
        } else if (command == "logon") {
            char path[kServanePathBufferSize] = {};
            // The logon dialog is answered with the fourth field only while NetworkLogon runs;
            // answering stops before the result is written.
            servane_testing::AnswerLogonDialog(arg(4));
            const int rc = Entry<PFN_NetworkLogon>(module, "NetworkLogon")(arg(1).c_str(), arg(2).c_str(), 3,
                                                                         std::stoi(arg(3)), path, 0);
            servane_testing::StopAnsweringLogon();
            Say("ok " + std::to_string(rc) + " " + OneLine(path));
        } else if (command == "logoff") {
            Say("ok " + std::to_string(Entry<PFN_NetworkLogoff>(module, "NetworkLogoff")(arg(1).c_str())));
        } else if (command == "unc") {
            char path[kServanePathBufferSize] = {};
            std::snprintf(path, sizeof path, "%s", arg(1).c_str());
            // Starting at -1 shows in the answer whether the library set the flag at all.
            int isLocal = -1;
            const int rc = Entry<PFN_ConvertPathToUNC>(module, "ConvertPathToUNC")(path, &isLocal);
            Say("ok " + std::to_string(rc) + " " + std::to_string(isLocal) + " " + path);
        } else if (command == "reclaim") {
            // ReclaimLostProfile is looked up as a function with no arguments that returns int.
            Say("ok " + std::to_string(Entry<int (*)()>(module, "ReclaimLostProfile")()));
        } else if (command == "activity") {
            Say("ok " + std::to_string(Entry<PFN_SetNetUserActivity>(module, "SetNetUserActivity")(arg(1).c_str())));
        } else if (command == "getactivity" || command == "asyncactivity") {
            CString user(arg(1).c_str()), query(arg(2).c_str()), result;
            // For asyncactivity the window's handle goes in instead of result, so the answer's
            // text stays empty and anything that follows reaches the window.
            const int rc = command == "getactivity"
                ? Entry<PFN_GetNetUserActivity>(module, "GetNetUserActivity")(result, user, query)
                : Entry<PFN_GetNetUserActivityAsynchron>(module, "GetNetUserActivityAsynchron")(
                      window.GetSafeHwnd(), user, query);
            Say("ok " + std::to_string(rc) + " " + result.GetString());
        } else {
            Say("error unknown command " + command);
        }
    }, [] { QApplication::quit(); });
    Say("ready");
    const int rc = QApplication::exec();
    // The library is freed only after the loop is over, when no command can call into it any more.
    FreeLibrary(module);
    return rc;
}
