/*
 * Handles link three maps: file name to filter, handle to file name, and handle to user data. Only
 * LoadFile fills the handle-to-name map, so only its handles pass IsValidHandle and SetUserData.
 * Play(CString) skips handles: with m_bKeepLoaded set it only plays files that are already loaded.
 */
#pragma once
// Keeps many sound files (mp3 or wave) loaded at once as source filters of one graph and plays
// one of them at a time; reports the graph's events to a window (WM_USER+100) and can route the
// sound through the outside gain filter before the sound card.
#include "platform/base/Collections.h"
#include "platform/base/Object.h"
#include "platform/media/DShow.h"

#include <map>

class CWnd;

class CMultiMP3 : public CObject {
public:
    CMultiMP3();
    ~CMultiMP3() override;
    CMultiMP3(const CMultiMP3&) = delete;
    CMultiMP3& operator=(const CMultiMP3&) = delete;

    static void InitDirectX();
    static void UnInitDirectX();

    int Init(CWnd* wnd);
    int SetEventHandler(CWnd* wnd);
    int GetEvent(long& code, LONG_PTR* p1, LONG_PTR* p2);
    ULONG_PTR LoadFile(CString file);
    int IsValidHandle(ULONG_PTR handle) const;
    int Play(ULONG_PTR handle);
    int Play(CString file);
    int Pause();
    int Resume();
    int Stop();
    int GetStatus();
    // These compare against the filter states 0 stopped, 1 paused and 2 running; GetStatus returns
    // -1 when there is no graph, so all three give 0.
    int GetIsStopped() { return GetStatus() == 0 ? 1 : 0; }
    int GetIsPaused() { return GetStatus() == 1 ? 1 : 0; }
    int GetIsRunning() { return GetStatus() == 2 ? 1 : 0; }
    int GetIsFinished();
    __int64 GetCurPos();
    int SetCurPos(__int64 pos);
    // Positions count 100-nanosecond units in media-time format, so 25,000,000 becomes 2500 ms;
    // after SetPositionFormat(1) they count samples and this conversion no longer gives
    // milliseconds.
    __int64 GetCurPlayTime() { return GetCurPos() / 10000; }
    int SetCurPlayTime(__int64 ms) { return SetCurPos(ms * 10000); }
    __int64 GetLength();
    __int64 GetStopPosition();
    int SetPositionFormat(int bSamples);
    int SetUserData(ULONG_PTR value, ULONG_PTR handle);
    int GetUserData(ULONG_PTR& value, ULONG_PTR handle) const;
    int SetGain(double gain);
    int UnLoadFile(CString file);
    int UnLoadAllFiles();
    CString GetLastError() const { return m_strLastError; }
    int SelectHandle(ULONG_PTR) { return 0; }

    static DWORD m_dwROT_Entry;

protected:
    ULONG_PTR _LoadFile(CString file);
    IBaseFilter* LoadMP3(const WCHAR* file);
    int PlayMP3(IBaseFilter* source);
    IPin* GetPin(IBaseFilter* filter, PIN_DIRECTION direction);
    void FreeInterface();
    ULONG_PTR GetNeuPseudoHandle();
    int AddToRot() { return 0; }
    void RemoveFromRot() {}

    CString m_strLastError;
    // Chooses what a handle is: 1 makes it a loaded filter's pointer, 0 a counter value from
    // GetNeuPseudoHandle resolved through m_mapHandleToFile at play time.
    int m_bKeepLoaded = 1;
    std::map<CString, IBaseFilter*> m_mapFileToFilter;
    std::map<ULONG_PTR, CString> m_mapHandleToFile;
    ULONGLONG m_nPseudoHandle = 256;
    std::map<ULONG_PTR, ULONG_PTR> m_mapUserData;
    IGraphBuilder* m_pGraph = nullptr;
    IMediaControl* m_pControl = nullptr;
    IMediaSeeking* m_pSeeking = nullptr;
    IMediaEventEx* m_pEvent = nullptr;
    // Both are null until SetGain creates them; PlayMP3 routes through them only when m_pGain is
    // set.
    IBaseFilter* m_pGain = nullptr;
    IBaseFilter* m_pRenderer = nullptr;
};
