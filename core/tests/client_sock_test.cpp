#include "core/classes/services/ClientSock.h"
#include "core/classes/services/InternetCheck.h"
#include "core/tests/QtAppFixture.h"
#include "core/tests/WinAppExTestApp.h"
#include "platform/media/tests/MediaTestClock.h"
#include "platform/ui/VirtualClock.h"

#include <QMetaObject>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A loopback listener on a free port; backlog 0 and never accepting fills its queue at once.
class Listener {
public:
    explicit Listener(int backlog = 8)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, backlog);
        socklen_t length = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
    }
    ~Listener()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_fd);
    }
    UINT Port() const { return m_port; }
    // Connections nobody accepts, until the queue is full: a connect made then stays pending.
    void Fill()
    {
        for (int i = 0; i < 8; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(m_port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            m_fillers.push_back(fd);
        }
        ASSERT_TRUE(pellix::media::testing::Patiently([&] { return QueueFull(); }))
            << "the listener's queue never filled";
    }

private:
    // For a listening socket the kernel reports its accept queue's length and limit.
    bool QueueFull() const
    {
        tcp_info info{};
        socklen_t length = sizeof info;
        if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
            return false;
        return info.tcpi_unacked > info.tcpi_sacked;
    }

    int m_fd = -1;
    UINT m_port = 0;
    std::vector<int> m_fillers;
};

UINT UnusedPort()
{
    Listener gone;
    return gone.Port(); // closed again when the listener goes
}

// The time-out counts whole seconds of the platform's clock; here a virtual one, which the
// connect's own waits move forward.
TEST(ClientSock, ConnectsRefusesAndTimesOut)
{
    AfxSocketInit();
    pellix::ui::VirtualClock clock(1'000'500); // half a second into a whole second
    {
        Listener listener;
        CClientSock sock;
        sock.m_nTimeOut = 2;
        ASSERT_TRUE(sock.Create());
        EXPECT_TRUE(sock.Connect("127.0.0.1", listener.Port()));
        const char hello[] = "hallo";
        EXPECT_EQ(sock.Send(hello, 5), 5);
    }
    {
        CClientSock sock;
        sock.m_nTimeOut = 2;
        ASSERT_TRUE(sock.Create());
        EXPECT_FALSE(sock.Connect("127.0.0.1", UnusedPort()));
        EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    }
    {
        Listener full(0);
        full.Fill();
        CClientSock sock;
        sock.m_nTimeOut = 2;
        ASSERT_TRUE(sock.Create());
        const uint64_t start = clock.NowMs();
        EXPECT_FALSE(sock.Connect("127.0.0.1", full.Port()));
        // Two whole seconds after the start's second, checked between waits of 50 ms.
        const uint64_t waited = clock.NowMs() - start;
        EXPECT_GE(waited, 2'500u);
        EXPECT_LE(waited, 2'550u);
    }
}

TEST(ClientSock, ErrorTexts)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {10022, " The socket has not been bound with Bind or is already connected. "},
        {10036, "A blocking Windows Sockets operation is in progress. "},
        {10056, " The socket is already connected. "},
        {10093, "A successful AfxSocketInit must occur before using this API. "},
        {10061, "Error not defined"},
        {0, "Error not defined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CClientSock::GetErrorText(c.code), c.text) << c.code;
}

TEST(ClientSock, ArchivesOverTheSocket)
{
    AfxSocketInit();
    Listener listener;
    CClientSock sock;
    sock.m_nTimeOut = 2;
    ASSERT_TRUE(sock.Create());
    ASSERT_TRUE(sock.Connect("127.0.0.1", listener.Port()));
    sock.CreateArchives();
    ASSERT_NE(sock.GetInputArchive(), nullptr);
    EXPECT_TRUE(sock.GetInputArchive()->IsLoading());
    EXPECT_TRUE(sock.GetOutputArchive()->IsStoring());
    sock.SetValue(42);
}

// Blocking calls on the user-interface thread wait in slices that run other messages; a
// message that deletes the socket ends the call without it being touched again.
class SocketWaits : public QtAppTest {};

TEST_F(SocketWaits, ASocketDeletedDuringItsWaitIsNotTouchedAgain)
{
    AfxSocketInit();
    pellix::ui::VirtualClock clock;
    Listener full(0);
    full.Fill();
    Listener silent; // accepts nothing and sends nothing
    auto connectPending = [&](CSocket& s) { return s.Connect("127.0.0.1", full.Port()); };
    auto receive = [](CSocket& s) {
        char byte = 0;
        return s.Receive(&byte, 1) != SOCKET_ERROR;
    };
    struct Case {
        const char* what;
        CSocket* socket;
        UINT connectedTo; // a connect made before the deletion is posted (0: none)
        std::function<bool(CSocket&)> call;
    };
    const Case cases[] = {
        {"connect", new CClientSock, 0, connectPending},
        {"connect of the plain socket", new CSocket, 0, connectPending},
        {"receive", new CClientSock, silent.Port(), receive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSocket* socket = c.socket;
        ASSERT_TRUE(socket->Create());
        if (c.connectedTo) {
            ASSERT_TRUE(socket->Connect("127.0.0.1", c.connectedTo));
        }
        bool deleted = false;
        // Delivered by the call's first wait.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&deleted, socket] {
                delete socket;
                deleted = true;
            },
            Qt::QueuedConnection);
        EXPECT_FALSE(c.call(*socket));
        EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
        const bool deletedDuringCall = deleted;
        clock.Settle(); // a call that never waited leaves the deletion queued
        EXPECT_TRUE(deletedDuringCall);
    }
}

class InternetCheckTest : public WinAppExFixture {
protected:
    void TearDown() override
    {
        CInternetCheck::SetProbeTarget(nullptr, 0);
        WinAppExFixture::TearDown();
    }
};

TEST_F(InternetCheckTest, AutodialRestoredOnEveryExit)
{
    CRegKey settings;
    ASSERT_EQ(settings.Create(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"),
              ERROR_SUCCESS);
    settings.SetDWORDValue("EnableAutodial", 1);
    Listener listener;
    Listener busy; // its port cannot be bound a second time
    struct Case {
        const char* what;
        UINT port;
        UINT localPort;
        BOOL result;
        const char* error;
    };
    const Case cases[] = {
        {"connected", listener.Port(), 0, TRUE, ""},
        {"refused", UnusedPort(), 0, FALSE, "Error not defined"},
        {"no socket", listener.Port(), busy.Port(), FALSE, "Could not create socket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInternetCheck::SetProbeTarget("127.0.0.1", c.port, c.localPort);
        CString error;
        EXPECT_EQ(CInternetCheck::IsInternetAvailable(&error), c.result);
        EXPECT_EQ(error, c.error);
        DWORD value = 0;
        EXPECT_EQ(settings.QueryDWORDValue("EnableAutodial", value), ERROR_SUCCESS);
        EXPECT_EQ(value, 1u);
    }
}

} // namespace
