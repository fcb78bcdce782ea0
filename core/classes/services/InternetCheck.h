#pragma once
// Whether a connection to a public web server can be made (port 80, two seconds at most). While
// probing, the user's "EnableAutodial" setting is off, so no dial-up connection is started; it
// is written back on every way out.
#include "platform/base/Object.h"
#include "platform/base/String.h"

class CInternetCheck : public CObject {
    DECLARE_DYNAMIC(CInternetCheck)
public:
    // TRUE when the connection was made; otherwise FALSE and, when given, the reason in error.
    static BOOL IsInternetAvailable(CString* error);

    // The server probed and the local port (0: any), for tests: a loopback listener in place of
    // the public server, a port in use to make the socket fail. A null host restores the defaults.
    static void SetProbeTarget(const char* host, UINT port, UINT localPort = 0);
};
