#include "core/classes/services/ClientSock.h"

#include "platform/base/Clock.h"
#include "platform/base/Liveness.h"

IMPLEMENT_DYNAMIC(CClientSock, CSocket)

namespace {

// Whole seconds of the platform's clock: monotonic, so setting the wall clock back never stalls
// a connect, and the one that tests replace with a virtual clock.
long long ClockSeconds()
{
    return static_cast<long long>(pellix::GetClock().NowMs() / 1000);
}

} // namespace

CClientSock::CClientSock() = default;

CClientSock::~CClientSock()
{
    if (m_pArchiveIn)
        m_pArchiveIn->Close();
    m_pArchiveIn.reset();
    if (m_pArchiveOut)
        m_pArchiveOut->Close();
    m_pArchiveOut.reset();
    m_pFile.reset();
}

void CClientSock::CreateArchives()
{
    m_pFile = std::make_unique<CSocketFile>(this, TRUE);
    m_pArchiveIn = std::make_unique<CArchive>(m_pFile.get(), CArchive::load, 4096);
    m_pArchiveOut = std::make_unique<CArchive>(m_pFile.get(), CArchive::store, 4096);
}

BOOL CClientSock::ConnectHelper(const void* lpSockAddr, int nSockAddrLen)
{
    if (m_bBlocking) {
        WSASetLastError(WSAEINPROGRESS);
        return FALSE;
    }
    m_nConnectError = -1;
    if (StartConnect(lpSockAddr, nSockAddrLen)) {
        m_bNotConnectedAtOnce = 0;
        return TRUE;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK)
        return FALSE;
    const long long start = ClockSeconds();
    m_bBlocking = TRUE;
    // Each slice of the wait runs other messages, which may delete this socket: PumpMessages
    // answers FALSE then, and nothing of it is read afterwards.
    const pellix::LifeGuard life(static_cast<CSocket*>(this));
    while (m_nConnectError < 0 && ClockSeconds() <= start + m_nTimeOut && PumpMessages(FD_CONNECT)) {
    }
    if (!life.Alive())
        return FALSE;
    m_bBlocking = FALSE;
    if (m_nConnectError < 0)
        return FALSE;
    WSASetLastError(m_nConnectError);
    return m_nConnectError == 0;
}

CString CClientSock::GetErrorText(int code)
{
    switch (code) {
    case 10022: return " The socket has not been bound with Bind or is already connected. ";
    case 10024: return " No more file descriptors are available. ";
    case 10036: return "A blocking Windows Sockets operation is in progress. ";
    case 10038: return " The descriptor is not a socket. ";
    case 10045: return " The referenced socket is not of a type that supports the Listen operation. ";
    case 10048: return "An attempt has been made to listen on an address in use. ";
    case 10050: return "The Windows Sockets implementation detected that the network subsystem failed. ";
    case 10055: return " No buffer space is available. ";
    case 10056: return " The socket is already connected. ";
    case 10093: return "A successful AfxSocketInit must occur before using this API. ";
    default: return "Error not defined";
    }
}
