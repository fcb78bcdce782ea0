#pragma once
// The core library's blocking client socket: a connect that gives up after a time-out in whole
// seconds (m_nTimeOut, on the platform's monotonic clock, which tests replace with a virtual
// one), the Winsock error texts, and a socket file with an input and an output archive over it
// for callers that exchange objects.
#include "platform/base/Archive.h"
#include "platform/base/Socket.h"
#include "platform/base/String.h"

#include <memory>

class CClientSock : public CSocket {
    DECLARE_DYNAMIC(CClientSock)
public:
    CClientSock();
    ~CClientSock() override;

    // Creates the socket file over this socket and the input, then the output archive over it
    // (buffers of 4096 bytes each).
    void CreateArchives();
    void SetValue(LONGLONG value) { m_nValue = value; }

    // The text of a Winsock error number; "Error not defined" for numbers without one.
    static CString GetErrorText(int code);

    CSocketFile* GetSocketFile() const { return m_pFile.get(); }
    CArchive* GetInputArchive() const { return m_pArchiveIn.get(); }
    CArchive* GetOutputArchive() const { return m_pArchiveOut.get(); }
    // 1 until a connect succeeded at once.
    int GetNotConnectedAtOnce() const { return m_bNotConnectedAtOnce; }

protected:
    BOOL ConnectHelper(const void* lpSockAddr, int nSockAddrLen) override;

private:
    std::unique_ptr<CSocketFile> m_pFile;
    std::unique_ptr<CArchive> m_pArchiveIn;
    std::unique_ptr<CArchive> m_pArchiveOut;
    LONGLONG m_nValue = 0;
    int m_bNotConnectedAtOnce = 1;
};
