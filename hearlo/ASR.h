#pragma once
// The speech recognizer: binds the outside engine, loads an acoustic model, compiles a word
// grammar, builds the engine's processing chain and runs the recognition loop on a thread of its
// own, posting every result to a trigger window as WM_USER+5.
#include "core/classes/audio/AbstractAudioinClass.h"
#include "core/classes/values/AbstractFileSerialization.h"
#include "hearlo/VoconApi.h"
#include "platform/base/Object.h"
#include "platform/base/Thread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class CWnd;
class CASR;

#define WM_ASR_EVENT (WM_USER + 5)

// One posted result: the receiver gets its own copy, owned by the message.
struct CASRResultItem {
    int nCode = 0;
    CString strText;
    int nValue = 0;
    int nIndex = 0;
};

struct CASRModel {
    CString strName;
    CString strModelFile;
    CString strGrammarFile;
};

class CThreadASR : public CWinThread {
    DECLARE_DYNCREATE(CThreadASR)
public:
    BOOL InitInstance() override { return 1; }
    int Run() override;
    CASR* m_pASR = nullptr;
};

class CASR : public CObject, public CAbstractAudioinClass, public CAbstractFileSerialization {
public:
    enum { kRingSize = 30, kEntryPoints = 45 };

    CASR();
    ~CASR() override;
    CASR(const CASR&) = delete;
    CASR& operator=(const CASR&) = delete;

    void Serialize(CArchive& ar) override;

    int LoadEngine();
    int BindEngine(const CString& path);
    int UnloadEngine();
    int BuildModelList();
    int FreeModelList();
    int InitialiseEngine();
    int UnInitialiseEngine();
    int CreateGrammar(const CString& words);
    int CloseContext();
    int StartRecognition();
    int StartThread();
    void StopRecognition();
    int IsRunning() const { return m_bRunning.load() == 1 ? 1 : 0; }
    void RecognitionLoop();
    long HandleResult(LH_OBJ result);
    long CheckSignal();
    int ReadMicGain(const CString& keyPath);
    int SaveMicGain(const CString& keyPath);
    int GetMicGain();
    int SetMicGain(int value);
    double GetDelay() const { return m_nEngineRate ? double(m_nDelayCount) / m_nEngineRate : 0.0; }
    void ResetDelay() { m_nDelayCount = 0; }
    // The words of a grammar text: tokens between "|" and blanks, lower-cased, each once.
    static std::vector<CString> GrammarWords(const CString& text);
    static CString GrammarText(const CString& words);
    // Waits until every box the loop asked for has been shown.
    void FlushBoxes();
    // The engine's folder (from "SPECHINPUT") once LoadEngine found it.
    const CString& EngineFolder() const { return m_strEngineFolder; }

    HWND m_hOwnerWnd = nullptr;
    LH_OBJ m_hEngine{}, m_hGrammar{}, m_hContext{}, m_hAudioSource{}, m_hFx{}, m_hJumpBackBuf{}, m_hRec{}, m_hResult{};
    std::vector<unsigned char> m_pModelData;
    DWORD m_nModelSize = 0;
    DWORD m_nEngineRate = 0;
    std::vector<CASRModel> m_pModelList;
    DWORD m_nModelIndex = 0;
    std::atomic<DWORD> m_bRunning{0};
    DWORD m_nDataSize = 0;
    std::vector<unsigned char> m_pDataBlock;
    CASRResultItem m_arItems[kRingSize];
    DWORD m_nItemCount = kRingSize;
    DWORD m_nItemPos = 0;
    DWORD m_nDelayCount = 0;
    CWnd* m_pTriggerWnd = nullptr;
    int m_nLevel = 0;
    int m_nSNR = 0;
    HMODULE m_hLibrary = nullptr;
    FARPROC m_pfn[kEntryPoints] = {};

protected:
    int PostResult(int code, const CString& text, int value, int index);
    int CreateChain();
    int TeardownChain();
    // The chain's teardown calls in order; with stopAtFailure the first failing one ends it. The
    // first failure's code, 0 when all succeeded.
    long CloseChain(bool stopAtFailure);
    void ReportAudioin(const char* call, long result);
    void ShowBox(const CString& text, const CString& caption, UINT type);
    template <typename T>
    T Fn(int index) const
    {
        return reinterpret_cast<T>(reinterpret_cast<void*>(m_pfn[index]));
    }
    bool Has(std::initializer_list<int> indices) const;

private:
    CString m_strEngineFolder;
    CThreadASR* m_pThread = nullptr;
    // Boxes of the loop are shown on a thread of their own, so they never hold the loop up.
    std::mutex m_boxMutex;
    std::condition_variable m_boxWake;
    struct Box {
        CString text, caption;
        UINT type;
    };
    std::deque<Box> m_boxes;
    bool m_boxBusy = false;
    bool m_boxEnd = false;
    std::thread m_boxThread;
};
