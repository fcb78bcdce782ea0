/*
 * Answers whether a TCP connection to a probe server succeeds within two seconds, with the user's
 * autodial setting switched off meanwhile. The target lives in file-level variables that
 * SetProbeTarget changes and each probe reads.
 */
#include "core/classes/services/InternetCheck.h"

#include "core/classes/services/ClientSock.h"
#include "platform/base/Registry.h"

#include <string>

IMPLEMENT_DYNAMIC(CInternetCheck, CObject)

namespace {

constexpr const char* kPublicHost = "www.debian.org";
constexpr UINT kPublicPort = 80;

std::string g_host = kPublicHost;
UINT g_port = kPublicPort;
UINT g_localPort = 0;

// Turns "EnableAutodial" off for its lifetime and writes the old value back when it ends.
class AutodialOff {
public:
    AutodialOff()
    {
        if (m_key.Open(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                       KEY_READ | KEY_WRITE) != ERROR_SUCCESS)
            return;
        DWORD value = 0;
        // Only a nonzero value is changed, and m_changed records whether the write succeeded, so
        // the destructor restores only what it altered.
        if (m_key.QueryDWORDValue("EnableAutodial", value) == ERROR_SUCCESS && value != 0) {
            m_saved = value;
            m_changed = m_key.SetDWORDValue("EnableAutodial", 0) == ERROR_SUCCESS;
        }
    }
    ~AutodialOff()
    {
        if (m_changed)
            m_key.SetDWORDValue("EnableAutodial", m_saved);
    }
    AutodialOff(const AutodialOff&) = delete;
    AutodialOff& operator=(const AutodialOff&) = delete;

private:
    CRegKey m_key;
    DWORD m_saved = 0;
    bool m_changed = false;
};

} // namespace

void CInternetCheck::SetProbeTarget(const char* host, UINT port, UINT localPort)
{
    // A null host resets the port and local port as well, whatever was passed.
    g_host = host ? host : kPublicHost;
    g_port = host ? port : kPublicPort;
    g_localPort = host ? localPort : 0;
}

BOOL CInternetCheck::IsInternetAvailable(CString* error)
{
    AfxSocketInit();
    // Declared before the socket, so the socket is destroyed before the setting is written back.
    const AutodialOff autodial;
    CClientSock socket;
    socket.m_nTimeOut = 2;
    if (!socket.Create(g_localPort, 1, FD_ALL_EVENTS)) {
        if (error)
            *error = "Could not create socket";
        return FALSE;
    }
    const BOOL connected = socket.Connect(g_host.c_str(), g_port);
    if (!connected && error)
        *error = CClientSock::GetErrorText(WSAGetLastError());
    socket.Close();
    return connected;
}
