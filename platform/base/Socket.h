#pragma once
// A minimal stand-in for the platform's socket classes over POSIX sockets: CAsyncSocket (a
// non-blocking stream socket), CSocket (blocking calls that wait on the socket in short poll
// slices) and CSocketFile (a CFile over a connected CSocket, for archives).
//
// Errors are the Winsock numbers callers compare with (errno mapped: ECONNREFUSED -> 10061,
// EINPROGRESS -> WSAEWOULDBLOCK ...), kept per thread and read with GetLastError. No signal is
// raised when the peer has gone (MSG_NOSIGNAL). Only IPv4 stream sockets are offered.
#include "platform/base/File.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

typedef UINT_PTR SOCKET;
inline constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;

inline constexpr LONG FD_READ = 0x01;
inline constexpr LONG FD_WRITE = 0x02;
inline constexpr LONG FD_OOB = 0x04;
inline constexpr LONG FD_ACCEPT = 0x08;
inline constexpr LONG FD_CONNECT = 0x10;
inline constexpr LONG FD_CLOSE = 0x20;
inline constexpr LONG FD_ALL_EVENTS = 0x3F;

// Marks socket support as set up; sockets made before it fail with WSANOTINITIALISED.
BOOL AfxSocketInit(void* lpwsaData = nullptr);
int WSAGetLastError();
void WSASetLastError(int error);

namespace pellix {
// The Winsock number of an errno value (WSAEINVAL for those without a twin).
int WsaErrorFromErrno(int error);
} // namespace pellix

class CAsyncSocket : public CObject {
    DECLARE_DYNAMIC(CAsyncSocket)
public:
    CAsyncSocket();
    ~CAsyncSocket() override;
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    SOCKET m_hSocket = INVALID_SOCKET;

    // A non-blocking IPv4 stream socket bound to the port (0: any) and address (null: any).
    // Only SOCK_STREAM (1) is offered.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = 1, LONG lEvent = FD_ALL_EVENTS,
                LPCSTR lpszSocketAddress = nullptr);
    // Resolves the host (dotted address or name) and connects; a non-blocking socket answers
    // FALSE with WSAEWOULDBLOCK while the connect is under way.
    BOOL Connect(LPCSTR lpszHostAddress, UINT nHostPort);
    virtual void Close();
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    static int GetLastError() { return WSAGetLastError(); }

protected:
    virtual BOOL ConnectHelper(const void* lpSockAddr, int nSockAddrLen);
    virtual void OnConnect(int nErrorCode);
    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnClose(int nErrorCode);
    // The raw connect step without waiting.
    BOOL StartConnect(const void* lpSockAddr, int nSockAddrLen);
    LONG m_lEvent = 0;
};

class CSocket : public CAsyncSocket {
    DECLARE_DYNAMIC(CSocket)
public:
    CSocket();
    ~CSocket() override;

    // Time-out of the blocking calls; read as seconds by the connect of a derived class.
    int m_nTimeOut = 2000;

    BOOL IsBlocking() const { return m_bBlocking; }
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    void Close() override;

protected:
    // Waits one short slice for the socket's events and delivers what arrived: the result of a
    // pending connect goes to m_nConnectError (and OnConnect). FALSE when waiting failed, or when
    // a message run during the wait deleted this socket (WSAENOTSOCK): then touch it no more.
    virtual BOOL PumpMessages(LONG lEvents);
    BOOL ConnectHelper(const void* lpSockAddr, int nSockAddrLen) override;
    // -1 while no connect result has arrived, else its Winsock number (0: connected).
    int m_nConnectError = -1;
    BOOL m_bBlocking = FALSE;
};

// A CFile over a connected socket: Read receives (fewer bytes only when the peer closed),
// Write sends everything. Seeking and lengths are not offered.
class CSocketFile : public CFile {
    DECLARE_DYNAMIC(CSocketFile)
public:
    explicit CSocketFile(CSocket* pSocket, BOOL bArchiveCompatible = TRUE);
    ~CSocketFile() override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void Close() override;
    void Abort() override;
    void Flush() override {}

private:
    CSocket* m_pSocket;
};
