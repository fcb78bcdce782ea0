#pragma once
// A per-user endpoint named after a window class, through which a second start of the program
// reaches the first: a lock file and a local socket in $XDG_RUNTIME_DIR (else in a private 0700
// folder of the temporary folder). The holder receives 16-byte frames (four little-endian
// 32-bit words: kind, message, wParam, lParam) and decides itself what to act on: frames come
// from another process and are outside input.
#include "platform/base/String.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/Wnd.h"

#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace pellix::ui {

enum class InstanceFrame : DWORD {
    Raise = 1, // restore and raise the holder's window
    Post = 2,  // a message posted to the holder's window
};

// The folder of the endpoints; "" when no private folder can be had.
std::string InstanceEndpointDir();
// The lock file and socket paths of a name (characters other than letters, digits, '-', '_'
// and '.' become '_').
std::string InstanceLockPath(const CString& name);
std::string InstanceSocketPath(const CString& name);

class InstanceEndpoint {
public:
    using Handler = std::function<void(InstanceFrame kind, UINT message, WPARAM wParam, LPARAM lParam)>;

    InstanceEndpoint();
    ~InstanceEndpoint();
    InstanceEndpoint(const InstanceEndpoint&) = delete;
    InstanceEndpoint& operator=(const InstanceEndpoint&) = delete;

    // Takes the lock (a lock left by a process that is gone is taken over) and listens. FALSE
    // when a live process holds it or the socket cannot be made. Frames reach the handler on
    // the user-interface thread while its event loop runs.
    bool Claim(const CString& name, Handler handler);
    void Release();

private:
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    Handler m_handler;
};

// A connection to the holder of a name.
class InstanceConnection {
public:
    explicit InstanceConnection(std::unique_ptr<QLocalSocket> socket);
    ~InstanceConnection();
    InstanceConnection(const InstanceConnection&) = delete;
    InstanceConnection& operator=(const InstanceConnection&) = delete;
    // Writes one frame and waits until it is sent; false when the connection failed.
    bool Send(InstanceFrame kind, UINT message, WPARAM wParam, LPARAM lParam);

private:
    std::unique_ptr<QLocalSocket> m_socket;
};

// A connection to the live holder of a name, or null when none answers.
std::unique_ptr<InstanceConnection> ConnectToInstance(const CString& name);

// Stands in for the holder's window in this process: private messages (WM_USER and above) that
// are posted or sent to it travel to the holder as Post frames; what is still queued when it is
// destroyed is sent first. Hidden, never shown, found by no class name.
class RemoteInstanceWnd : public CWnd {
public:
    explicit RemoteInstanceWnd(std::unique_ptr<InstanceConnection> connection);
    ~RemoteInstanceWnd() override;
    BOOL CreateStandIn();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SendQueued();
    std::unique_ptr<InstanceConnection> m_connection;
    bool m_bForwarding = false;
};

} // namespace pellix::ui
