/*
 * Maps the platform's socket classes onto POSIX IPv4 stream sockets, keeping a Winsock-numbered
 * error per thread. CAsyncSocket makes one non-blocking system call per method. CSocket turns
 * Send, Receive and Connect into blocking calls by retrying after WSAEWOULDBLOCK and waiting in
 * short poll slices, during which the user-interface thread keeps running messages. Because such a
 * message may destroy the socket, every wait is bracketed by a LifeGuard check before any member
 * is touched again. CSocketFile loops over a CSocket and turns failures into file exceptions.
 * AfxSocketInit must come before Create.
 */
#include "platform/base/Socket.h"

#include "platform/base/Clock.h"
#include "platform/base/Liveness.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)
IMPLEMENT_DYNAMIC(CSocket, CAsyncSocket)
IMPLEMENT_DYNAMIC(CSocketFile, CFile)

namespace {

// Set once by AfxSocketInit and read by Create on any thread.
std::atomic<bool> g_socketsReady{false};
// Per thread, so that one thread's failure never changes the error another thread reads.
thread_local int t_lastError = 0;

// One wait of a blocking call: short, so a caller's time-out is checked often.
constexpr int kPollSliceMs = 50;

// Waits up to one slice for the socket. On the user-interface thread messages and timers keep
// running meanwhile: a blocking socket call there must not freeze the windows.
int PollSlice(pollfd& p)
{
    // Off the pump thread this is a plain 50 ms poll. On the pump thread, WaitUntil runs messages
    // while the predicate polls without waiting. The predicate returns true on a ready socket or
    // on a poll error (-1), and `ready` keeps the last poll result, which is 0 when the slice ran
    // out.
    if (!pellix::IsWaitPumpThread())
        return ::poll(&p, 1, kPollSliceMs);
    int ready = 0;
    pellix::WaitUntil([&] { return (ready = ::poll(&p, 1, 0)) != 0; }, kPollSliceMs, 1);
    return ready;
}

int Fd(SOCKET s)
{
    return static_cast<int>(s);
}

void SetErrnoError()
{
    t_lastError = pellix::WsaErrorFromErrno(errno);
}

} // namespace

BOOL AfxSocketInit(void*)
{
    g_socketsReady = true;
    return TRUE;
}

int WSAGetLastError()
{
    return t_lastError;
}

void WSASetLastError(int error)
{
    t_lastError = error;
}

int pellix::WsaErrorFromErrno(int error)
{
    // EINPROGRESS and EAGAIN both become WSAEWOULDBLOCK, which is the one value the CSocket loops
    // treat as "wait and retry". Any errno without a case here becomes WSAEINVAL.
    switch (error) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EINPROGRESS:
    case EAGAIN: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK:
    case EBADF: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

// --- CAsyncSocket ----------------------------------------------------------------------------

CAsyncSocket::CAsyncSocket() = default;

// Close resets m_hSocket, so a descriptor is closed here only if Close has not already closed it.
CAsyncSocket::~CAsyncSocket()
{
    if (m_hSocket != INVALID_SOCKET)
        ::close(Fd(m_hSocket));
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, LONG lEvent, LPCSTR lpszSocketAddress)
{
    if (!g_socketsReady) {
        t_lastError = WSANOTINITIALISED;
        return FALSE;
    }
    if (m_hSocket != INVALID_SOCKET) {
        t_lastError = WSAEINVAL;
        return FALSE;
    }
    if (nSocketType != 1 /* SOCK_STREAM */) {
        t_lastError = WSAEOPNOTSUPP;
        return FALSE;
    }
    // Every socket is non-blocking. Blocking behaviour exists only in CSocket's loops.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetErrnoError();
        return FALSE;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(nSocketPort));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // A null or empty address binds to any address. On a parse failure the new descriptor is
    // closed and m_hSocket is left untouched, so Create can be tried again.
    if (lpszSocketAddress && *lpszSocketAddress && ::inet_pton(AF_INET, lpszSocketAddress, &local.sin_addr) != 1) {
        ::close(fd);
        t_lastError = WSAEINVAL;
        return FALSE;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        SetErrnoError();
        ::close(fd);
        return FALSE;
    }
    m_hSocket = static_cast<SOCKET>(fd);
    m_lEvent = lEvent;
    return TRUE;
}

BOOL CAsyncSocket::Connect(LPCSTR lpszHostAddress, UINT nHostPort)
{
    // Ports above 0xFFFF are rejected before the 16-bit cast, which would otherwise wrap them
    // (65536 would become port 0).
    if (!lpszHostAddress || nHostPort > 0xFFFF) {
        t_lastError = WSAEINVAL;
        return FALSE;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(nHostPort));
    if (::inet_pton(AF_INET, lpszHostAddress, &peer.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // Not a dotted address: the name is resolved, and the first IPv4 result is used.
        if (::getaddrinfo(lpszHostAddress, nullptr, &hints, &found) != 0 || !found) {
            t_lastError = WSAHOST_NOT_FOUND;
            return FALSE;
        }
        peer.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    // Virtual dispatch: CAsyncSocket returns at once, while CSocket waits for the outcome.
    return ConnectHelper(&peer, sizeof peer);
}

BOOL CAsyncSocket::StartConnect(const void* lpSockAddr, int nSockAddrLen)
{
    if (m_hSocket == INVALID_SOCKET) {
        t_lastError = WSAENOTSOCK;
        return FALSE;
    }
    // On a non-blocking socket this usually fails with EINPROGRESS, which is reported as
    // WSAEWOULDBLOCK.
    if (::connect(Fd(m_hSocket), static_cast<const sockaddr*>(lpSockAddr), static_cast<socklen_t>(nSockAddrLen)) ==
        0)
        return TRUE;
    SetErrnoError();
    return FALSE;
}

BOOL CAsyncSocket::ConnectHelper(const void* lpSockAddr, int nSockAddrLen)
{
    return StartConnect(lpSockAddr, nSockAddrLen);
}

void CAsyncSocket::Close()
{
    if (m_hSocket != INVALID_SOCKET) {
        ::close(Fd(m_hSocket));
        m_hSocket = INVALID_SOCKET;
    }
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, reported as WSAECONNRESET, instead
    // of a signal.
    const ssize_t sent = ::send(Fd(m_hSocket), lpBuf, static_cast<size_t>(nBufLen), nFlags | MSG_NOSIGNAL);
    if (sent < 0) {
        SetErrnoError();
        return SOCKET_ERROR;
    }
    return static_cast<int>(sent);
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    const ssize_t got = ::recv(Fd(m_hSocket), lpBuf, static_cast<size_t>(nBufLen), nFlags);
    if (got < 0) {
        SetErrnoError();
        return SOCKET_ERROR;
    }
    // 0 means the peer closed the connection in an orderly way.
    return static_cast<int>(got);
}

void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnClose(int) {}

// --- CSocket ---------------------------------------------------------------------------------

CSocket::CSocket()
{
    // Marks the object alive for the LifeGuard checks around waits.
    pellix::BeginLife(this);
}

CSocket::~CSocket()
{
    pellix::EndLife(this);
}

void CSocket::Close()
{
    CAsyncSocket::Close();
}

BOOL CSocket::PumpMessages(LONG lEvents)
{
    if (m_hSocket == INVALID_SOCKET) {
        t_lastError = WSAENOTSOCK;
        return FALSE;
    }
    pollfd p{};
    p.fd = Fd(m_hSocket);
    // Read, accept and close events wait for input, and write and connect events wait for output.
    if (lEvents & (FD_READ | FD_ACCEPT | FD_CLOSE))
        p.events |= POLLIN;
    if (lEvents & (FD_WRITE | FD_CONNECT))
        p.events |= POLLOUT;
    // The wait runs other messages on the user-interface thread; one may delete this socket.
    const pellix::LifeGuard life(this);
    const int ready = PollSlice(p);
    // An interrupted wait counts as a slice in which nothing arrived.
    if (ready < 0 && errno != EINTR) {
        SetErrnoError();
        return FALSE;
    }
    // Checked before any member is read: if a message run during the wait destroyed this socket,
    // it must not be touched.
    if (!life.Alive()) {
        t_lastError = WSAENOTSOCK;
        return FALSE;
    }
    if (ready <= 0)
        return TRUE;
    // Writability, an error or a hang-up means the pending connect has finished.
    if ((lEvents & FD_CONNECT) && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the connect result, for example ECONNREFUSED, which is stored as 10061
        // and passed to OnConnect.
        if (::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        m_nConnectError = pellix::WsaErrorFromErrno(error);
        OnConnect(m_nConnectError);
    }
    return TRUE;
}

BOOL CSocket::ConnectHelper(const void* lpSockAddr, int nSockAddrLen)
{
    // A message run during the wait could call Connect again on this socket. That nested call
    // fails with WSAEINPROGRESS instead of starting a second connect.
    if (m_bBlocking) {
        t_lastError = WSAEINPROGRESS;
        return FALSE;
    }
    // -1 marks "no result yet" for the loop below. An immediate success returns TRUE and leaves it
    // at -1.
    m_nConnectError = -1;
    if (StartConnect(lpSockAddr, nSockAddrLen))
        return TRUE;
    if (t_lastError != WSAEWOULDBLOCK)
        return FALSE;
    m_bBlocking = TRUE;
    const pellix::LifeGuard life(this);
    // Waits slice by slice until PumpMessages records a result or fails.
    while (m_nConnectError < 0 && PumpMessages(FD_CONNECT)) {
    }
    // The object is gone, so it returns without resetting m_bBlocking or reading anything else.
    if (!life.Alive())
        return FALSE;
    m_bBlocking = FALSE;
    // The wait itself failed, and t_lastError already holds its error.
    if (m_nConnectError < 0)
        return FALSE;
    // Leaves the connect result for GetLastError: 0 on success, a Winsock number otherwise.
    t_lastError = m_nConnectError;
    return m_nConnectError == 0;
}

int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    int total = 0;
    const char* bytes = static_cast<const char*>(lpBuf);
    // Partial sends add up. For example, 10000 bytes might go as 6000 bytes, then a WSAEWOULDBLOCK
    // and a wait, then 4000 bytes, returning 10000. A zero length returns 0 without a call. Any
    // other error returns SOCKET_ERROR, even after part of the data has gone out.
    while (total < nBufLen) {
        const int sent = CAsyncSocket::Send(bytes + total, nBufLen - total, nFlags);
        if (sent >= 0) {
            total += sent;
            continue;
        }
        if (t_lastError != WSAEWOULDBLOCK)
            return SOCKET_ERROR;
        if (!PumpMessages(FD_WRITE))
            return SOCKET_ERROR;
    }
    return total;
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    for (;;) {
        const int got = CAsyncSocket::Receive(lpBuf, nBufLen, nFlags);
        // Returns the first real result, which may hold fewer bytes than asked for. Only
        // WSAEWOULDBLOCK leads to a wait and another try.
        if (got >= 0 || t_lastError != WSAEWOULDBLOCK)
            return got;
        pollfd p{Fd(m_hSocket), POLLIN, 0};
        const pellix::LifeGuard life(this); // the wait may run a message that deletes this socket
        if (PollSlice(p) < 0 && errno != EINTR) {
            SetErrnoError();
            return SOCKET_ERROR;
        }
        if (!life.Alive()) {
            t_lastError = WSAENOTSOCK;
            return SOCKET_ERROR;
        }
    }
}

// --- CSocketFile -----------------------------------------------------------------------------

CSocketFile::CSocketFile(CSocket* pSocket, BOOL) : m_pSocket(pSocket) {}

CSocketFile::~CSocketFile() = default;

UINT CSocketFile::Read(void* lpBuf, UINT nCount)
{
    UINT total = 0;
    char* bytes = static_cast<char*>(lpBuf);
    // Keeps receiving until nCount bytes arrive or the peer closes, so a short count means the
    // peer closed. A receive error throws with its Winsock number.
    while (total < nCount) {
        const int got = m_pSocket->Receive(bytes + total, static_cast<int>(nCount - total));
        if (got == 0)
            break;
        if (got < 0)
            AfxThrowFileException(CFileException::genericException, WSAGetLastError());
        total += static_cast<UINT>(got);
    }
    return total;
}

void CSocketFile::Write(const void* lpBuf, UINT nCount)
{
    // CSocket::Send delivers everything or fails, so any other count means an error.
    if (m_pSocket->Send(lpBuf, static_cast<int>(nCount)) != static_cast<int>(nCount))
        AfxThrowFileException(CFileException::genericException, WSAGetLastError());
}

void CSocketFile::Close()
{
    // Only forgets the socket. It is not closed here, because the socket stays with its owner.
    m_pSocket = nullptr;
}

void CSocketFile::Abort()
{
    m_pSocket = nullptr;
}
