/*
 * Finds or makes a private per-user folder, names a lock file and a socket in it, and carries
 * 16-byte frames from one process to another. Claim takes the lock, taking over one whose process
 * is gone, then listens and decodes each complete frame for the handler. ConnectToInstance and
 * Send are the other side of that path. RemoteInstanceWnd turns private messages sent to its
 * hidden window into Post frames over its connection.
 */
#include "platform/ui/InstanceEndpoint.h"

#include "platform/base/Paths.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pellix::ui {

namespace {

// Four 32-bit words per frame; a peer's bytes are only ever read in whole frames.
constexpr qint64 kFrameSize = 16;
// A frame buffer never grows past a few frames: a peer that floods is cut off.
constexpr qint64 kMaxPending = 64 * kFrameSize;

// lstat does not follow links, so a symbolic link fails the directory test; the folder must belong
// to the effective user and grant group and others nothing.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0077) == 0;
}

// Little-endian: 0x01020304 is written as the bytes 04 03 02 01, and GetWord reads them back in
// the same order.
void PutWord(char* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

DWORD GetWord(const char* at)
{
    DWORD value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<DWORD>(static_cast<unsigned char>(at[i])) << (8 * i);
    return value;
}

// Each byte outside letters, digits, '-', '_' and '.' becomes '_', so "My App" gives "My_App" and
// the result never holds a slash; an empty name gives "_".
std::string SafeName(const CString& name)
{
    std::string out;
    for (char c : name.View()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        out += plain ? c : '_';
    }
    return out.empty() ? std::string("_") : out;
}

// The endpoint's file of that kind in the private folder; empty without the folder.
std::string EndpointFile(const std::string& dir, const CString& name, const char* suffix)
{
    // For example, dir "/tmp/pellix-1000", name "Foo" and suffix ".sock" give
    // "/tmp/pellix-1000/pellix-Foo.sock".
    return dir.empty() ? std::string() : dir + "/pellix-" + SafeName(name) + suffix;
}

} // namespace

std::string InstanceEndpointDir()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && IsPrivateFolder(runtime))
        return runtime;
    const std::string dir = paths::TempDir() + "/pellix-" + std::to_string(::geteuid());
    // EEXIST is accepted, but the existing entry must then pass the same privacy test, so one
    // owned by another user or with a looser mode yields "".
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(dir) ? dir : std::string();
}

std::string InstanceLockPath(const CString& name)
{
    return EndpointFile(InstanceEndpointDir(), name, ".lock");
}

std::string InstanceSocketPath(const CString& name)
{
    return EndpointFile(InstanceEndpointDir(), name, ".sock");
}

InstanceEndpoint::InstanceEndpoint() = default;

InstanceEndpoint::~InstanceEndpoint()
{
    Release();
}

bool InstanceEndpoint::Claim(const CString& name, Handler handler)
{
    // Dropping any earlier claim first lets Claim be called again with another name.
    Release();
    // The folder is checked once for both files.
    const std::string dir = InstanceEndpointDir();
    if (dir.empty())
        return false;
    const std::string lockPath = EndpointFile(dir, name, ".lock");
    const std::string socketPath = EndpointFile(dir, name, ".sock");
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(lockPath));
    // Zero turns off age-based staleness, so only the process check below decides whether a lock
    // is abandoned.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // A holder that is gone (killed, crashed) leaves its lock behind: take it over.
        qint64 pid = 0;
        QString host, app;
        // Only a plain "held by another" failure with readable holder info goes on to the liveness
        // check.
        if (lock->error() != QLockFile::LockFailedError || !lock->getLockInfo(&pid, &host, &app))
            return false;
        // Signal 0 only probes: success, or any error other than ESRCH such as EPERM, means the
        // process exists, so the lock is left alone.
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))
            return false;
        lock->removeStaleLockFile();
        // Another starting process may take the lock between the removal and this retry; this one
        // then gives up.
        if (!lock->tryLock(0))
            return false;
    }
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by an earlier holder is removed only once the lock is ours, so it belongs
    // to no live holder.
    QLocalServer::removeServer(QString::fromStdString(socketPath));
    if (!server->listen(QString::fromStdString(socketPath)))
        return false;
    m_handler = std::move(handler);
    QLocalServer* raw = server.get();
    // The lambdas capture this, so they must not outlive the endpoint; Release closes and destroys
    // the server first.
    QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
        while (QLocalSocket* peer = raw->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                // A partial frame stays buffered until a later readyRead brings the rest.
                while (peer->bytesAvailable() >= kFrameSize) {
                    std::array<char, kFrameSize> frame{};
                    if (peer->read(frame.data(), kFrameSize) != kFrameSize)
                        break;
                    const DWORD kind = GetWord(frame.data());
                    // Frames of any other kind are dropped without closing the connection;
                    // m_handler is null after Release.
                    if ((kind == static_cast<DWORD>(InstanceFrame::Raise) ||
                         kind == static_cast<DWORD>(InstanceFrame::Post)) &&
                        m_handler)
                        m_handler(static_cast<InstanceFrame>(kind), GetWord(frame.data() + 4), GetWord(frame.data() + 8),
                                  static_cast<LPARAM>(GetWord(frame.data() + 12)));
                }
                if (peer->bytesAvailable() > kMaxPending)
                    peer->abort();
            });
        }
    });
    m_lock = std::move(lock);
    m_server = std::move(server);
    return true;
}

void InstanceEndpoint::Release()
{
    // The server closes before the lock is freed, so no new peer reaches an endpoint that no
    // longer holds the name.
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    m_handler = nullptr;
}

InstanceConnection::InstanceConnection(std::unique_ptr<QLocalSocket> socket) : m_socket(std::move(socket)) {}

InstanceConnection::~InstanceConnection() = default;

std::unique_ptr<InstanceConnection> ConnectToInstance(const CString& name)
{
    const std::string path = InstanceSocketPath(name);
    if (path.empty())
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(QString::fromStdString(path));
    // Waits up to one second; with no listener, or only a stale socket file, the result is null.
    if (!socket->waitForConnected(1000))
        return nullptr;
    return std::make_unique<InstanceConnection>(std::move(socket));
}

bool InstanceConnection::Send(InstanceFrame kind, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return false;
    std::array<char, kFrameSize> frame{};
    PutWord(frame.data(), static_cast<DWORD>(kind));
    PutWord(frame.data() + 4, message);
    // wParam and lParam travel as 32 bits, so any higher bits are dropped.
    PutWord(frame.data() + 8, static_cast<DWORD>(wParam));
    PutWord(frame.data() + 12, static_cast<DWORD>(lParam));
    if (m_socket->write(frame.data(), kFrameSize) != kFrameSize)
        return false;
    // Blocks until every buffered byte is written, or fails when a single one-second wait runs
    // out.
    while (m_socket->bytesToWrite() > 0)
        if (!m_socket->waitForBytesWritten(1000))
            return false;
    return true;
}

RemoteInstanceWnd::RemoteInstanceWnd(std::unique_ptr<InstanceConnection> connection)
    : m_connection(std::move(connection))
{
}

RemoteInstanceWnd::~RemoteInstanceWnd()
{
    if (m_hWnd) {
        SendQueued();
        // Forwarding is switched off before DestroyWindow, so messages at or above WM_USER that
        // arrive during destruction reach CWnd rather than the connection.
        m_bForwarding = false;
        DestroyWindow();
    }
}

BOOL RemoteInstanceWnd::CreateStandIn()
{
    if (!CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0))
        return FALSE;
    // Forwarding starts only after creation succeeds, so messages sent during creation take the
    // normal path.
    m_bForwarding = true;
    return TRUE;
}

void RemoteInstanceWnd::SendQueued()
{
    MSG msg{};
    // Messages below WM_USER are removed from the queue and dropped.
    while (::PeekMessage(&msg, m_hWnd, 0, 0, PM_REMOVE))
        if (msg.message >= WM_USER && m_connection)
            m_connection->Send(InstanceFrame::Post, msg.message, msg.wParam, msg.lParam);
}

LRESULT RemoteInstanceWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The sender always gets 0, and whether the frame was sent is not reported.
    if (m_bForwarding && message >= WM_USER) {
        if (m_connection)
            m_connection->Send(InstanceFrame::Post, message, wParam, lParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace pellix::ui
