#pragma once
// The speech object: speaks a text with the recorded voice (index files that map texts to mp3
// files, and a hidden player window stepping through a play list) and reports its progress to
// the client's callback with message codes 7000 to 7014. It also binds an outside synthesis
// engine whose entry points it resolves but never opens.
#include "core/classes/values/FileName.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Collections.h"
#include "platform/base/Module.h"
#include "platform/base/Object.h"

#include <map>
#include <vector>

class CArchive;
class CComboBox;

struct TTS_CALLBACKMSG {
    DWORD dwMsg;
    DWORD dwReserved;
    void* pData;
};
static_assert(sizeof(TTS_CALLBACKMSG) == 16);

enum TTS_READMODE { TTS_READMODE_1 = 1, TTS_READMODE_2 = 2, TTS_READMODE_3 = 3, TTS_READMODE_4 = 4 };
enum TTS_INSTSTATUS { TTS_INST_ERROR = -1, TTS_INST_IDLE = 0, TTS_INST_PAUSED = 1, TTS_INST_SPEAKING = 2 };

typedef long (*TTS_CALLBACK)(void* sender, void* user, TTS_CALLBACKMSG* message, DWORD value);

// The data of message 7004: the phoneme record of "#".
struct TTS_PHONEMEINFO {
    BYTE bytes[36];
};
static_assert(sizeof(TTS_PHONEMEINFO) == 36);

class CMCIHelperDlg;

class CTTS : public CObject {
    DECLARE_SERIAL(CTTS)
public:
    enum _VOICE_TYPE { VOICE_WAVE = 1, VOICE_ENGINE = 2, VOICE_ALL = 3 };

    CTTS();
    ~CTTS() override;
    CTTS(const CTTS&) = delete;
    CTTS& operator=(const CTTS&) = delete;

    void Serialize(CArchive& ar) override;
    virtual int GetInterSatzPause() { return 0; }

    void Close();

    // --- Installation and voices ----------------------------------------------------------------
    static int IsInstalled(_VOICE_TYPE type);
    static CString GetVersionString();
    static int CheckDDLFiles(const CString& path);
    static CString GetKeyName();
    _VOICE_TYPE GetVoiceType(const CString& voice) const;
    int GetNVoices(_VOICE_TYPE type) const;
    int InitializeVoicesCombo(CComboBox& combo, const CString& selected);
    int SetVoice(const CString& voice);
    CString GetVoiceDir() const;
    CString GetFileTitle(const CString& title) const;
    CString GetWaveDir() const { return m_fnWaveDir; }
    void SetWaveDir(const CString& dir) { m_fnWaveDir = dir; }
    int GetUseWave() const { return m_bUseWave; }
    int Initialize();
    int InitAPI();
    int IsInitalised() const;
    int UnInitAPI();
    int SetExtraSegmentation(int value);
    void SetLaenderModus(int mode, int bReload);

    // --- Text and reading settings --------------------------------------------------------------
    int SetText(const CString& text, int bPrepare = 0, const char* data = nullptr, int nModeSelect = 0,
                int nArg = -1);
    void SetWaveModes(int mode0, int mode1);
    void GetWaveModes(int& mode0, int& mode1) const;
    void SetWavePrefixPrio(int prio) { m_nWavePrefixPrio = prio; }
    void SetEinzelBuchstabenMode(int mode);
    int SetReadMode(TTS_READMODE mode);
    int SetSpeed(int speed);
    int GetSpeed() const { return m_nSpeed; }
    void SetInterwordDelay(WORD delay);
    WORD GetInterWordDelay() const { return m_wInterWordDelay; }
    int SetSilbenweise();
    void UnsetSilbenweise() { m_bSilbenweise = 0; }
    int GetSilbenweise() const { return m_bSilbenweise; }
    int SetEscapeSequence(char ch);
    int SetVolume(long value, int bVoice);
    long GetVolume(int bVoice);
    int GetMaxVolume() const { return m_bUseWave ? 1000 : 9; }

    // --- Speaking and control -------------------------------------------------------------------
    int Speek(int bWait = 0);
    int Stop(int bSilent = 0);
    int Pause(int bPause);
    int Rewind();
    void HandleTextunit();
    void DisableWaveAutoStep();
    void SetWavePlayAgain();
    int SpeekAktWaveSegmentAgain();
    int PayFileDirect(CString file);
    int SaveAktMICPos();
    int PlaySavedMCI();
    int SaveAktPlayPos();
    int RestoreAktPlayPos();
    int CacheCleanup(int unused = 0, int bNoWaitCursor = 0);
    int SetNActiveSegment(int n);
    int GetNActiveSegment();
    int GetAktWord();
    int GetNTokenToSpeek() const;
    int GetIsLoading();
    int GetIsAktWordInProcess() const;
    int GetStatus();
    int GetNPhonemeErwartet() const { return m_nPhonemeErwartet; }
    int GetPause() const { return m_bPaused; }
    int Jump(int n, int bKeepPause);
    int JumpAbsolute(int n);
    int SetOutDevice();

    // --- Callback -------------------------------------------------------------------------------
    int SetMessageHandler(TTS_CALLBACK callback, void* user, long value);
    void GetMessageHandler(TTS_CALLBACK& callback, void*& user, long& value) const;
    long CallCallback(TTS_CALLBACKMSG* message);
    long CallCallback(void* sender, void* user, TTS_CALLBACKMSG* message);

    // --- Texts and tables -----------------------------------------------------------------------
    CString GetTrasscription(CString text);
    int GetTrasscriptionLength(const CString& text);
    int GetLengthInSourceText(WORD phonemeKey, const CString& text, int pos) const;
    static void ReplaceSatzZeichen(CStringEx& text, int bStrip);
    static void UnreplaceSatzzeichen(CString& text);
    CString GetWaveFileName(CString text, int n = 0, int bSegment = 0, int* pFound = nullptr);
    CString GetWaveSegments(CString text);
    int GetWaveNSegments(const CString& text);
    int GetWortVariante(CString& text, CString& file);
    static CString GetIndexRefFileName(const CString& name);

    CString CreateErrorMessage(const CString& where, long code);
    CString GetLastErrorText() const { return m_strLastError; }
    int GetLastErrorCode() const { return m_nLastError; }

protected:
    friend class CMCIHelperDlg;

    int SetText(int bPrepare, int mode, int nArg);
    int SetWaveText(const CString& text, int mode, int nArg);
    int GetAktWordUserData() const;
    // Where the recorded file of that name (with its part or variant number) lies, as written:
    // the voice folder, the subfolder named by the name's first three letters (four for "SI1..."),
    // the title with ".mp3".
    CFileName GetRecordedPath(const CString& name) const;
    static WORD GetPhonKeyFromString(const CString& symbol);
    void RemoveSatzzeichen(CString& text) const;
    static void NormalizeText(CString& text);
    int GetSoundFilesItem(const CString& text, CString& file) const;
    int LoadReferenzFile(const CString& path, int bSyllables, int nSegmentation, int bWords);
    // The reader behind LoadReferenzFile: the whole content of one index file.
    void ReadReferenzText(CString text, int bSyllables, int nSegmentation, int bWords);
    void CreateErrorMessage(const CString& where);
    long OnMessage(void* sender, TTS_CALLBACKMSG* message);

    int LoadAPI();
    int LoadAPI(const CString& path);
    void UnLoadAPI();
    void ResetFnPtr();
    // Keeps the error code with its text: 0 for the failing member to return.
    int Failed(int code, const CString& where);
    // An engine-path member without a bound entry point or output instance: error text
    // "<where>: Funktion-Pointer ist NULL" and 0.
    int EngineMissing(const CString& where);
    void EmptyTables(bool keepSegments);
    void DeletePlayer();
    void CreatePlayer();

public:
    // The engine's entry points, in the order they are resolved.
    static const char* const kEngineNames[21];

    HMODULE m_hEngine = nullptr;
    FARPROC m_pfnEngine[21] = {};
    CString m_strLogFile;
    int m_bUseWave = 0;
    CString m_strLastError;
    int m_nLastError = 0;
    int m_bBusy = 0;
    int m_bDone = 1;
    int m_bStarted = 0;
    int m_bJumping = 0;
    int m_nEngineStatus = 525;
    CString m_strVoice{"Halvard"};
    CMapStringToString m_mapTextToAltFile;
    CMapStringToString m_mapTextToFile;
    CMapStringToString m_mapFileToSentence;
    CMapStringToString m_mapFileToWord;
    CMapStringToString m_mapSyllableToFile;
    CMapStringToString m_mapFileToSegments;
    int m_bStopped = 0;
    int m_nWaveMode[2] = {-1, -1};
    int m_nLaenderModus = 0;
    CMCIHelperDlg* m_pPlayer = nullptr;
    ULONGLONG m_hSavedItem = 0;
    POSITION m_posSaved = nullptr;
    CFileName m_fnWaveDir;
    CStringEx m_strWaveText;
    CString m_strTextData;
    int m_nReadMode = 0;
    int m_bSilbenweise = 0;
    int m_nPhonemeErwartet = 0;
    std::map<WORD, int> m_mapPhonemeLetters;
    std::map<WORD, std::vector<CString>> m_mapTwoLetterGroups;
    std::map<WORD, std::vector<CString>> m_mapFirstLetterGroups;
    int m_nExtraSegmentation = 0;
    long m_nCallbackValue = 0;
    TTS_CALLBACK m_pfnCallback = nullptr;
    std::vector<char> m_transcription;
    int m_nWavePrefixPrio = 0;
    CString m_strText;
    int m_bPaused = 0;
    void* m_hTts = nullptr;
    WORD m_wInterWordDelay = 0;
    int m_nSpeed = 0;
    void* m_pCallbackUser = nullptr;

    static void* s_hEngineInstance;
    static int s_nInstances;
};

// 1 in *installed when the recorded voice or the engine is installed, else 0; returns 0.
extern "C" int IsTalkoraInstalled(void* unused, int* installed);
