#pragma once
// The hidden window behind the recorded voice: turns a text into a play list of mp3 files by a
// play-list mode, plays the items one after the other and reports every step to its owner.
// Stepping runs on posted WM_USER+12, the player's completion events (WM_USER+100) and two
// timers (100: background loading, 1000: pause items).
#include "talkora/MultiMP3.h"
#include "talkora/TTS.h"
#include "core/classes/values/StringEx.h"
#include "platform/ui/Wnd.h"

#include <map>
#include <memory>
#include <vector>

class CTTS;
class CWaitCursor;

class CMCIHelperDlg : public CWnd {
public:
    static constexpr UINT kStepMessage = WM_USER + 12;
    static constexpr UINT kGraphEventMessage = WM_USER + 100;
    static constexpr ULONGLONG kPauseHandle = ~0ull;

    CMCIHelperDlg();
    ~CMCIHelperDlg() override;

    // The hidden window; the player's events come to it.
    BOOL CreateHidden();

    int SetWaveText(const CString& text, int mode, int arg);
    void StartPlay();
    int StopPlay();
    void ClearPlayList(int bUnload);
    int CacheCleanup(int unused, int bNoWaitCursor);
    int Rewind();
    int SetNActiveSegment(int n);
    int PlayCurrentAgain();
    int PlayFileNow(CString path);
    int SetWavePlayAgain();

    int GetNItems() const { return int(m_listItems.size()); }
    int GetAutoStepOff() const { return m_bAutoStep ? 0 : 1; }
    int GetIsLoading() const { return m_bLoading; }
    ULONGLONG GetCurrentHandle() const { return m_hCurrent; }
    int GetPlayCursor() const { return m_posItem; }
    void SetPlayCursor(int pos);
    int GetIsAktWordInProcess();
    int GetStatus();
    int GetAktWord() const;
    int GetNActiveSegment() const;
    ULONG_PTR GetAktWordUserData() const;
    void DisableWaveAutoStep() { m_bAutoStep = 0; }
    void SetEinzelBuchstabenMode(int mode) { m_bEinzelBuchstaben = mode; }
    void SetOutDevice(void* user, void* entry)
    {
        m_outDevice[0] = user;
        m_outDevice[1] = entry;
    }
    CMultiMP3& Player() { return m_multiMP3; }
    const std::vector<CString>& Items() const { return m_listItems; }

    CTTS* m_pOwner = nullptr;

protected:
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnStep(WPARAM w, LPARAM s);
    afx_msg LRESULT OnGraphEvent(WPARAM w, LPARAM l);
    DECLARE_MESSAGE_MAP()

private:
    int AddPlayItem(const CString& text, int n, int code, int bPart);
    int AddPauseItem();
    void AddItemsByParts(const CString& unit, int k);
    void BuildUnits(CString text, int mode);
    void BuildSentenceByParts(CString text, int mode, int arg);
    void BuildPieces(CString text);
    int BuildWords(CString text, int mode, int arg);
    void StartBackgroundLoad(CString text, int mode);
    void LoadNextWord();
    void EndLoading();
    void SendToOwner(TTS_CALLBACKMSG* message);
    CString Separators() const;

    int m_bEinzelBuchstaben = 0;
    std::unique_ptr<CWaitCursor> m_pWaitCursor;
    CStringEx m_strToLoad;
    int m_bLoading = 0;
    CMultiMP3 m_multiMP3;
    ULONGLONG m_hCurrent = 0;
    std::vector<ULONGLONG> m_listHandles;
    std::map<int, int> m_mapSegmentNo;
    std::map<int, int> m_mapWordNo;
    int m_nWordCounter = 0;
    void* m_outDevice[2] = {};
    CStringEx m_strUnit;
    int m_nBuildMode = 0;
    int m_nBuildParts = 0;
    std::vector<CString> m_listItems;
    int m_nCurrentCode = 7014;
    int m_bAutoStep = 1;
    std::vector<CString> m_listWords;
    int m_bStop = 0;
    CString m_strCurrentText;
    int m_posItem = -1;
    // Counts the play lists: a step that waited (and so ran other messages) finds out whether
    // its list was replaced meanwhile.
    unsigned m_nListGeneration = 0;
    // A step waits for the item before it; a step asked for meanwhile runs after it.
    bool m_bStepWaiting = false;
    bool m_bStepDeferred = false;
    LPARAM m_deferredStart = 0;
    CString m_strAgainText;
    int m_nAgainMode = 0;
    int m_nAgainArg = 0;
};
