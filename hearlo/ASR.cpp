/*
 * Drives a speech recognition engine loaded from a DLL at run time. LoadEngine finds the engine
 * folder in the registry, and BindEngine resolves every entry point into m_pfn. InitialiseEngine
 * reads the chosen acoustic model into memory and starts the engine. CreateGrammar turns a word
 * list into a recognition context, and StartRecognition builds the audio chain and starts a
 * CThreadASR whose Run calls RecognitionLoop. The loop pulls samples from the audioin layer, feeds
 * the engine, and posts numbered events through PostResult's ring of items to the trigger window.
 * Message boxes are queued to a separate box thread, so the loop never waits on one;
 * StopRecognition joins the loop thread before closing the context and chain.
 */
#include "hearlo/ASR.h"

#include "core/classes/app/CompanyKey.h"
#include "platform/base/Archive.h"
#include "platform/base/Codepage.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/base/Resources.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_set>

IMPLEMENT_DYNCREATE(CThreadASR, CWinThread)

namespace {

// Each enumerator indexes both m_pfn and kVoconNames, so the order here must match the name
// table's order, and kEntryPoints bounds the loop over both.
enum Entry {
    eInitialize, eGetFrequency, eUnInitialize, eCreateG2P, eCreateLex, eLexSetG2P, eCreateGrmFromText, eLexClearG2P,
    eLexClose, eG2PClose, eCreateCtx, eCtxClose, eGrmClose, eCreateAudioSource, eCreateFx, eCreateJumpBackBuf,
    eCreateRec, eFxSetParamList, eRecSetParamList, eAudioSourceSetConsumer, eFxSetJumpbackConsumer,
    eJumpBackBufSetConsumer, eRecLoadContext, eRecSetAllOptimalValues, eRecUnloadContext, eJumpBackBufReleaseConsumer,
    eFxReleaseJumpbackConsumer, eAudioSourceReleaseConsumer, eRecClose, eJumpBackBufClose, eFxClose,
    eAudioSourceClose, eGetFrameSize, eAudioSourceStart, eSupplyData, eNoMoreData, eAdvance, eBreak,
    eRecCreateResult, eResGetNbrOfUtterances, eResGetType, eResGetString, eResClose, eFxGetAbnormCondition,
    eErrGetString,
};

// BuildModelList keeps only the rows whose model file exists in the engine folder, so
// m_nModelIndex counts into that filtered list, not into this table.
const CASRModel kModels[12] = {
    {"American English Ultra Compact", ".\\vocon3200lngenu_ultracompact.dat", "calculator_am_enu.bnf"},
    {"American English Compact", ".\\vocon3200lngenu_compact.dat", "calculator_am_enu.bnf"},
    {"American English Full", ".\\vocon3200lngenu_full.dat", "calculator_am_enu.bnf"},
    {"French Ultra Compact", ".\\vocon3200lngfrf_ultracompact.dat", "calculator_am_frf.bnf"},
    {"French Compact", ".\\vocon3200lngfrf_compact.dat", "calculator_am_frf.bnf"},
    {"French Full", ".\\vocon3200lngfrf_full.dat", "calculator_am_frf.bnf"},
    {"German Ultra Compact", ".\\vocon3200lngged_ultracompact.dat", "calculator_am_ged.bnf"},
    {"German Compact", ".\\vocon3200lngged_compact.dat", "calculator_am_ged.bnf"},
    {"German Full", ".\\vocon3200lngged_full.dat", "calculator_am_ged.bnf"},
    {"Japanese Ultra Compact", ".\\vocon3200lngjpj_ultracompact.dat", "calculator_am_jpj.bnf"},
    {"Japanese Compact", ".\\vocon3200lngjpj_compact.dat", "calculator_am_jpj.bnf"},
    {"Japanese Full", ".\\vocon3200lngjpj_full.dat", "calculator_am_jpj.bnf"},
};

// A file of the engine's folder ("." names in the table are relative to it).
CString InFolder(const CString& folder, CString name)
{
    // For example, folder "C:\E" and ".\vocon3200lngenu_full.dat" give
    // "C:\E\vocon3200lngenu_full.dat"; a name without the prefix is joined unchanged.
    if (name.Left(2) == ".\\")
        name = name.Mid(2);
    return folder + "\\" + name;
}

// Gives the text that CheckSignal posts with code 9; any condition above 3 gives the invalid text.
const char* ConditionText(DWORD condition)
{
    switch (condition) {
    case 0: return "SNR Too Low";
    case 1: return "Signal Too Loud";
    case 2: return "Signal Too Soft";
    case 3: return "Poor Microphone";
    default: return "*** Invalid ***";
    }
}

} // namespace

// Without an attached CASR the thread ends at once with 1; StartThread sets m_pASR while the
// thread is still suspended.
int CThreadASR::Run()
{
    if (!m_pASR)
        return 1;
    m_pASR->RecognitionLoop();
    return 0;
}

CASR::CASR() = default;

CASR::~CASR()
{
    // The loop thread is joined and the context and chain are closed first, while the engine they
    // belong to still exists.
    StopRecognition();
    // The model buffer was handed to the engine by pointer, so it is freed only when the engine
    // reports a successful release.
    if (auto fn = Fn<PFN_lhs_UnInitialize>(eUnInitialize); fn && m_hEngine.pObj && fn(&m_hEngine) == 0)
        m_pModelData.clear();
    {
        // Setting m_boxEnd under the mutex keeps the box thread from missing it between its
        // predicate check and its wait; the thread still shows every queued box before it returns.
        std::lock_guard lock(m_boxMutex);
        m_boxEnd = true;
    }
    m_boxWake.notify_all();
    if (m_boxThread.joinable())
        m_boxThread.join();
    // The library goes last, because every Fn call above runs through pointers into it.
    UnloadEngine();
}

// True only if every listed entry point resolved; an empty list gives true.
bool CASR::Has(std::initializer_list<int> indices) const
{
    return std::all_of(indices.begin(), indices.end(), [this](int i) { return m_pfn[i] != nullptr; });
}

void CASR::Serialize(CArchive& ar)
{
    // The archive form is a 32-bit version, stored as 1, then a 32-bit byte count, then the bytes;
    // an empty block writes only the two numbers.
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(1) << static_cast<uint32_t>(m_pDataBlock.size());
        if (!m_pDataBlock.empty())
            ar.Write(m_pDataBlock.data(), static_cast<UINT>(m_pDataBlock.size()));
        return;
    }
    int32_t version = 0;
    uint32_t count = 0;
    ar >> version >> count;
    // A count beyond what the file still holds is refused before anything is allocated.
    ar.CheckCount(count);
    // The block is read into a local and moved in only after EnsureRead returns, so m_nDataSize
    // always matches the block just read.
    std::vector<unsigned char> block(count);
    if (count)
        ar.EnsureRead(block.data(), count);
    m_pDataBlock = std::move(block);
    m_nDataSize = count;
}

int CASR::LoadEngine()
{
    CRegKey key;
    // size is one less than the array, so a zero byte always follows what is read; the test on
    // buffer[size-1] also requires the value itself to end in a NUL.
    char buffer[261] = {};
    ULONG size = 260;
    DWORD type = 0;
    const bool read = key.Open(HKEY_LOCAL_MACHINE, pellix::core::CompanyAppKeyPath(), KEY_READ) == ERROR_SUCCESS &&
                      key.QueryValue("SPECHINPUT", &type, buffer, &size) == ERROR_SUCCESS &&
                      (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && size > 0 &&
                      buffer[size - 1] == '\0';
    // Returns 1 on success and 0 on failure, unlike the 0-for-success methods below.
    // m_strEngineFolder changes only after the DLL is bound, so a failed attempt keeps the old
    // folder.
    if (!read || !BindEngine(CString(buffer) + "\\vocon3200api.dll")) {
        m_strLastError = "Spracheingabe kann nicht gestartet werden";
        return 0;
    }
    m_strEngineFolder = buffer;
    return 1;
}

int CASR::BindEngine(const CString& path)
{
    // A library bound earlier is released first; every failure path below also clears m_pfn and
    // frees the library, returning 0.
    UnloadEngine();
    m_hLibrary = LoadLibraryEx(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_hLibrary)
        return 0;
    for (int i = 0; i < kEntryPoints; ++i)
        m_pfn[i] = GetProcAddress(m_hLibrary, kVoconNames[i]);
    // Every entry point is called without a further test, so the engine must offer all.
    if (!Has({eInitialize}) || std::find(std::begin(m_pfn), std::end(m_pfn), nullptr) != std::end(m_pfn)) {
        UnloadEngine();
        return 0;
    }
    // LoadAPI receives the same DLL path and must also succeed before the engine counts as bound.
    if (!LoadAPI(path)) {
        UnloadEngine();
        return 0;
    }
    return 1;
}

int CASR::UnloadEngine()
{
    if (m_hLibrary)
        FreeLibrary(m_hLibrary);
    m_hLibrary = nullptr;
    // With m_pfn cleared, Has fails and the Has-guarded methods return early; the method always
    // returns 1.
    std::fill(std::begin(m_pfn), std::end(m_pfn), nullptr);
    return 1;
}

int CASR::BuildModelList()
{
    m_pModelList.clear();
    for (const CASRModel& model : kModels)
        if (std::filesystem::exists(pellix::NativePathOf(InFolder(m_strEngineFolder, model.strModelFile))))
            m_pModelList.push_back(model);
    // Returns 0 when at least one model was found, and 1 after the message box when none was.
    if (m_pModelList.empty()) {
        ::MessageBox(m_hOwnerWnd, "No Acoustic Models Found", "Language Map Error", MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}

int CASR::FreeModelList()
{
    m_pModelList.clear();
    return 0;
}

int CASR::InitialiseEngine()
{
    // An index outside the filtered list, or a missing entry point, gives 1 with no message.
    if (m_nModelIndex >= m_pModelList.size() || !Has({eInitialize, eGetFrequency}))
        return 1;
    const CString path = InFolder(m_strEngineFolder, m_pModelList[m_nModelIndex].strModelFile);
    std::ifstream file(pellix::NativePathOf(path), std::ios::binary);
    if (!file) {
        CString text;
        text.Format("Open File '%s' Failed !", static_cast<LPCSTR>(path));
        ::MessageBox(m_hOwnerWnd, text, "Reading File To Memory", MB_OK | MB_ICONERROR);
        return 1;
    }
    m_pModelData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Only bad() marks a read error; reaching end of file sets eof and fail but not bad, so a
    // complete read passes.
    if (file.bad()) {
        m_pModelData.clear();
        ::MessageBox(m_hOwnerWnd, "Function ReadFile failed.", "Reading File To Memory", MB_OK | MB_ICONERROR);
        return 1;
    }
    m_nModelSize = static_cast<DWORD>(m_pModelData.size());
    // The engine receives a pointer into m_pModelData, which stays in place until
    // UnInitialiseEngine or the destructor sees the engine released.
    if (Fn<PFN_lhs_Initialize>(eInitialize)(nullptr, m_pModelData.data(), m_nModelSize, &m_hEngine) != 0 ||
        Fn<PFN_lhs_GetFrequency>(eGetFrequency)(m_hEngine, &m_nEngineRate) != 0) {
        m_pModelData.clear();
        m_nModelSize = 0;
        return 1;
    }
    return 0;
}

int CASR::UnInitialiseEngine()
{
    if (!Has({eUnInitialize}) || Fn<PFN_lhs_UnInitialize>(eUnInitialize)(&m_hEngine) != 0)
        return 1;
    m_pModelData.clear();
    m_nModelSize = 0;
    return 0;
}

// Splits on '|' and ' ', lowercases in code page 1252, skips empty tokens, and keeps the first
// occurrence of each word in order. For example, "Haus|haus Maus||" gives "haus", "maus".
std::vector<CString> CASR::GrammarWords(const CString& text)
{
    std::vector<CString> words;
    std::unordered_set<std::string> seen;
    std::string token;
    auto flush = [&] {
        if (token.empty())
            return;
        pellix::Cp1252MakeLower(token);
        if (seen.insert(token).second)
            words.push_back(CString(token.c_str()));
        token.clear();
    };
    for (char c : std::string(static_cast<LPCSTR>(text))) {
        if (c == '|' || c == ' ')
            flush();
        else
            token += c;
    }
    flush();
    return words;
}

CString CASR::GrammarText(const CString& words)
{
    // For the words "Ja|Nein" the text ends in "<Speech>:ja|nein;"; with no words it ends in
    // "<Speech>:;".
    CString text = "#BNF+EM V1.0;\r\n!grammar \"ASR\";\r\n!language \"German\";\r\n!start <Speech>;\r\n<Speech>:";
    const std::vector<CString> list = GrammarWords(words);
    for (size_t i = 0; i < list.size(); ++i)
        text += (i ? "|" : "") + list[i];
    return text + ";";
}

int CASR::CreateGrammar(const CString& words)
{
    // Returns 0 once the context exists and 1 otherwise, including when an entry point is missing.
    if (!Has({eCreateG2P, eCreateLex, eLexSetG2P, eCreateGrmFromText, eLexClearG2P, eLexClose, eG2PClose, eCreateCtx,
              eGrmClose}))
        return 1;
    const CString text = GrammarText(words);
    // The first call measures and the second converts. wide has one extra zeroed element, so the
    // buffer ends in a NUL, but the length passed on is 2 * chars bytes, without it.
    const int chars = MultiByteToWideChar(CP_THREAD_ACP, 0, text, text.GetLength(), nullptr, 0);
    std::vector<WCHAR> wide(static_cast<size_t>(chars) + 1);
    MultiByteToWideChar(CP_THREAD_ACP, 0, text, text.GetLength(), wide.data(), chars);
    LH_OBJ g2p{}, lex{};
    // Each step runs only if all before it returned 0: G2P, lexicon, their link, the grammar from
    // text, the unlink, the closing of the lexicon and G2P, and then the context.
    long rc = Fn<PFN_lhs_Create>(eCreateG2P)(m_hEngine, &g2p);
    if (rc == 0)
        rc = Fn<PFN_lhs_Create>(eCreateLex)(m_hEngine, &lex);
    if (rc == 0)
        rc = Fn<PFN_lhs_Link>(eLexSetG2P)(lex, g2p);
    if (rc == 0)
        rc = Fn<PFN_lhs_CreateGrmFromText>(eCreateGrmFromText)(m_hEngine, lex,
                                                               reinterpret_cast<const LH_CHAR16*>(wide.data()),
                                                               static_cast<DWORD>(2 * chars), nullptr, nullptr,
                                                               nullptr, &m_hGrammar);
    if (rc == 0)
        rc = Fn<PFN_lhs_One>(eLexClearG2P)(lex);
    if (rc == 0)
        rc = Fn<PFN_lhs_Close>(eLexClose)(&lex);
    if (rc == 0)
        rc = Fn<PFN_lhs_Close>(eG2PClose)(&g2p);
    if (rc == 0)
        rc = Fn<PFN_lhs_CreateCtxFromGrammarHandles>(eCreateCtx)(m_hEngine, &m_hGrammar, 1, nullptr, nullptr, nullptr,
                                                                &m_hContext);
    if (rc == 0)
        return 0;
    // On failure, only handles whose pObj is set are closed.
    if (m_hGrammar.pObj)
        Fn<PFN_lhs_Close>(eGrmClose)(&m_hGrammar);
    if (lex.pObj)
        Fn<PFN_lhs_Close>(eLexClose)(&lex);
    if (g2p.pObj)
        Fn<PFN_lhs_Close>(eG2PClose)(&g2p);
    return 1;
}

int CASR::CloseContext()
{
    // Missing entry points count as success. If either close reports failure, the grammar close is
    // called once more and 1 is returned.
    if (!Has({eCtxClose, eGrmClose}))
        return 0;
    if (Fn<PFN_lhs_Close>(eCtxClose)(&m_hContext) == 0 && Fn<PFN_lhs_Close>(eGrmClose)(&m_hGrammar) == 0)
        return 0;
    Fn<PFN_lhs_Close>(eGrmClose)(&m_hGrammar);
    return 1;
}

long CASR::CloseChain(bool stopAtFailure)
{
    // rc keeps the first nonzero result. With stopAtFailure, the steps after a failure are
    // skipped. For example, if step 2 returns 5 and step 5 returns 7, both modes give 5, but only
    // the other mode also calls steps 3 to 8.
    long rc = 0;
    auto step = [&](auto call) {
        if (rc != 0 && stopAtFailure)
            return;
        const long result = call();
        if (rc == 0)
            rc = result;
    };
    // The steps undo CreateChain in reverse: unload the context, release the consumer links, then
    // close recognizer, jump-back buffer, effects and audio source.
    step([&] { return Fn<PFN_lhs_Link>(eRecUnloadContext)(m_hRec, m_hContext); });
    step([&] { return Fn<PFN_lhs_One>(eJumpBackBufReleaseConsumer)(m_hJumpBackBuf); });
    step([&] { return Fn<PFN_lhs_One>(eFxReleaseJumpbackConsumer)(m_hFx); });
    step([&] { return Fn<PFN_lhs_One>(eAudioSourceReleaseConsumer)(m_hAudioSource); });
    step([&] { return Fn<PFN_lhs_Close>(eRecClose)(&m_hRec); });
    step([&] { return Fn<PFN_lhs_Close>(eJumpBackBufClose)(&m_hJumpBackBuf); });
    step([&] { return Fn<PFN_lhs_Close>(eFxClose)(&m_hFx); });
    step([&] { return Fn<PFN_lhs_Close>(eAudioSourceClose)(&m_hAudioSource); });
    return rc;
}

int CASR::TeardownChain()
{
    // Missing entry points mean nothing is torn down, and 0 is returned.
    if (!Has({eRecUnloadContext, eJumpBackBufReleaseConsumer, eFxReleaseJumpbackConsumer,
              eAudioSourceReleaseConsumer, eRecClose, eJumpBackBufClose, eFxClose, eAudioSourceClose}))
        return 0;
    return CloseChain(true) == 0 ? 0 : 1;
}

int CASR::CreateChain()
{
    // Only m_hLibrary is tested, because BindEngine keeps a library only when all entry points
    // resolved.
    if (!m_hLibrary)
        return 1;
    static const LH_PARAM_PAIR fxParams[3] = {{0, 1}, {1, 1}, {6, 1000}};
    static const LH_PARAM_PAIR recParams[1] = {{0, 1}};
    // The links run audio source to effects, to jump-back buffer, to recognizer; the context
    // loaded into the recognizer must exist already from CreateGrammar.
    long rc = Fn<PFN_lhs_Create>(eCreateAudioSource)(m_hEngine, &m_hAudioSource);
    if (rc == 0)
        rc = Fn<PFN_lhs_Create>(eCreateFx)(m_hEngine, &m_hFx);
    if (rc == 0)
        rc = Fn<PFN_lhs_Create>(eCreateJumpBackBuf)(m_hEngine, &m_hJumpBackBuf);
    if (rc == 0)
        rc = Fn<PFN_lhs_Create>(eCreateRec)(m_hEngine, &m_hRec);
    if (rc == 0)
        rc = Fn<PFN_lhs_SetParamList>(eFxSetParamList)(m_hFx, fxParams, 3);
    if (rc == 0)
        rc = Fn<PFN_lhs_SetParamList>(eRecSetParamList)(m_hRec, recParams, 1);
    if (rc == 0)
        rc = Fn<PFN_lhs_Link>(eAudioSourceSetConsumer)(m_hAudioSource, m_hFx);
    if (rc == 0)
        rc = Fn<PFN_lhs_Link>(eFxSetJumpbackConsumer)(m_hFx, m_hJumpBackBuf);
    if (rc == 0)
        rc = Fn<PFN_lhs_Link>(eJumpBackBufSetConsumer)(m_hJumpBackBuf, m_hRec);
    if (rc == 0)
        rc = Fn<PFN_lhs_RecLoadContext>(eRecLoadContext)(m_hRec, m_hContext, 1, nullptr, nullptr);
    if (rc == 0)
        rc = Fn<PFN_lhs_One>(eRecSetAllOptimalValues)(m_hRec);
    if (rc == 0)
        return 0;
    // The whole teardown runs, whatever of it fails.
    CloseChain(false);
    return 1;
}

int CASR::StartThread()
{
    // Returns 0 if a loop is running or a thread object is still held, and 1 once a new thread is
    // resumed.
    if (IsRunning() || m_pThread)
        return 0;
    // The thread is created suspended, so m_pASR and m_bRunning are set before Run can read them.
    auto* thread = static_cast<CThreadASR*>(
        AfxBeginThread(RUNTIME_CLASS(CThreadASR), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread)
        return 0;
    // The wrapper joins its thread when recognition stops, so the object outlives the thread.
    thread->m_bAutoDelete = FALSE;
    thread->m_pASR = this;
    m_bRunning = 1;
    m_pThread = thread;
    thread->ResumeThread();
    return 1;
}

int CASR::StartRecognition()
{
    // Returns StartThread's result: 1 when a thread was started.
    CreateChain();
    return StartThread();
}

void CASR::StopRecognition()
{
    // The loop ends and its thread is joined before the engine objects it uses are closed.
    if (m_pThread) {
        // RecognitionLoop checks m_bRunning between reads and between advances.
        m_bRunning = 0;
        // Stopping the input wakes a loop that waits for samples.
        if (m_pThread->GetExitCode() == STILL_ACTIVE)
            audioinStop();
        // Auto-delete is off, so the object is still valid for WaitForExit and must be deleted
        // here.
        m_pThread->WaitForExit();
        delete m_pThread;
        m_pThread = nullptr;
    }
    // These run even without a thread, so a chain and context built by CreateChain are closed
    // either way.
    CloseContext();
    TeardownChain();
}

void CASR::ShowBox(const CString& text, const CString& caption, UINT type)
{
    std::lock_guard lock(m_boxMutex);
    // Only queues the box. The one box thread is started on the first call and lives until the
    // destructor sets m_boxEnd.
    m_boxes.push_back({text, caption, type});
    if (!m_boxThread.joinable()) {
        m_boxThread = std::thread([this] {
            std::unique_lock lock(m_boxMutex);
            for (;;) {
                m_boxWake.wait(lock, [this] { return m_boxEnd || !m_boxes.empty(); });
                // An empty queue after the wait means m_boxEnd was set, so the thread ends only
                // after every queued box was shown.
                if (m_boxes.empty())
                    return;
                Box box = m_boxes.front();
                m_boxes.pop_front();
                m_boxBusy = true;
                // MessageBox runs without the lock, so other threads can queue boxes and
                // FlushBoxes can wait meanwhile; m_boxBusy marks a box on screen.
                lock.unlock();
                ::MessageBox(m_hOwnerWnd, box.text, box.caption, box.type);
                lock.lock();
                m_boxBusy = false;
                m_boxWake.notify_all();
            }
        });
    }
    m_boxWake.notify_all();
}

void CASR::FlushBoxes()
{
    std::unique_lock lock(m_boxMutex);
    // The box thread's notify_all after each box wakes this wait. If no box was ever queued, it
    // returns at once.
    m_boxWake.wait(lock, [this] { return m_boxes.empty() && !m_boxBusy; });
}

void CASR::ReportAudioin(const char* call, long result)
{
    // Zero results are silent; anything else queues a box with the audioin layer's text for the
    // code.
    if (result == 0)
        return;
    ShowBox(CString("Function ") + call + " returned: " + audioinErrorGetString(result), "AudioIn Error",
            MB_OK | MB_ICONERROR | MB_TOPMOST);
}

int CASR::PostResult(int code, const CString& text, int value, int index)
{
    if (!m_pTriggerWnd)
        return 0;
    // The slot index advances before writing and wraps to 0. For example, with m_nItemCount 4,
    // position 3 moves to 0.
    m_nItemPos = m_nItemPos + 1 >= m_nItemCount ? 0 : m_nItemPos + 1;
    CASRResultItem& item = m_arItems[m_nItemPos];
    item.nCode = code;
    item.strText = text;
    item.nValue = value;
    item.nIndex = index;
    const HWND hwnd = m_pTriggerWnd->GetSafeHwnd();
    // The slot is already overwritten when the window has no handle; 1 is returned only when the
    // post succeeded.
    if (!hwnd)
        return 0;
    // The receiver gets a copy of its own: a later post never changes what it still reads.
    if (!pellix::ui::PostMessageOwned(hwnd, WM_ASR_EVENT, static_cast<WPARAM>(code),
                                      std::make_unique<CASRResultItem>(item))) {
        ShowBox("Function PostThreadMessage failed.", "", MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

long CASR::HandleResult(LH_OBJ result)
{
    DWORD count = 0, type = 0;
    // Posts 11 first, then 12 per utterance with its text, value and index, then 13. Engine
    // failures return the engine's code, an empty string returns 11, and a failed post returns 1.
    if (long rc = Fn<PFN_lhs_GetDword>(eResGetNbrOfUtterances)(result, &count))
        return rc;
    if (long rc = Fn<PFN_lhs_GetDword>(eResGetType)(result, &type))
        return rc;
    if (!PostResult(11, "", 0, 0))
        return 1;
    for (DWORD i = 0; i < count; ++i) {
        long value = 0;
        DWORD length = 0;
        // The first call, with no buffer, only reports the length; the second fills a buffer of
        // that size.
        if (long rc = Fn<PFN_lhs_ResGetString>(eResGetString)(result, i, &value, nullptr, &length))
            return rc;
        if (length == 0)
            return 11;
        std::vector<LH_CHAR16> wide(length);
        if (long rc = Fn<PFN_lhs_ResGetString>(eResGetString)(result, i, &value, wide.data(), &length))
            return rc;
        // At most 255 bytes; a text that does not fit is given as an empty text.
        char narrow[256] = {};
        // Conversion stops at the first zero unit. narrow[255] is never written, so the text stays
        // terminated. A nonempty string that yields 0 bytes, such as one too long for 255 bytes,
        // is posted as an empty text.
        const int units = static_cast<int>(std::find(wide.begin(), wide.end(), 0) - wide.begin());
        const int bytes = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(wide.data()), units, narrow, 255,
                                              nullptr, nullptr);
        const CString text = units == 0 || bytes > 0 ? CString(narrow) : CString();
        if (!PostResult(12, text, static_cast<int>(value), static_cast<int>(i))) {
            // A failed post of an utterance also ends the loop by clearing m_bRunning.
            m_bRunning = 0;
            return 1;
        }
    }
    return PostResult(13, "", 0, 0) ? 0 : 1;
}

long CASR::CheckSignal()
{
    DWORD condition = 0;
    if (long rc = Fn<PFN_lhs_GetDword>(eFxGetAbnormCondition)(m_hFx, &condition))
        return rc;
    // The post result is ignored; only the engine call's failure is returned.
    PostResult(9, ConditionText(condition), 0, 0);
    return 0;
}

void CASR::RecognitionLoop()
{
    // The outer loop restarts the audio source whenever the engine asks. The middle loop reads
    // samples and supplies them. The inner loop advances the engine until it asks for a restart or
    // for more data. It posts 1 at each audio source start, 4 on speech and 2 on exit.
    m_bRunning = 1;
    long rc = audioinOpen(0xFFFFFFFFu);
    ReportAudioin("audioinOpen", rc);
    if (rc == 0) {
        DWORD frame = 0;
        bool error = Fn<PFN_lhs_GetDword>(eGetFrameSize)(m_hAudioSource, &frame) != 0;
        // The buffer holds five frames of 16-bit samples, and request counts samples. For example,
        // a frame of 320 gives 1600 samples, supplied as up to 3200 bytes.
        std::vector<short> buffer(static_cast<size_t>(5) * frame, 0);
        const DWORD request = static_cast<DWORD>(buffer.size());
        if (!error) {
            rc = audioinStart();
            ReportAudioin("audioinStart", rc);
            error = rc != 0;
        }
        while (m_bRunning && !error) {
            if (Fn<PFN_lhs_One>(eAudioSourceStart)(m_hAudioSource) != 0) {
                error = true;
                break;
            }
            PostResult(1, "", 0, 0);
            bool restart = false;
            while (!error && !restart) {
                DWORD count = request;
                _AUDIOIN_INFO info{};
                rc = audioinGetSamples(&count, buffer.data(), &info);
                if (rc != 0) {
                    ReportAudioin("audioinGetSamples", rc);
                    error = true;
                    break;
                }
                const char* status = info.eStatus == AUDIOIN_TIMEOUT       ? "STATUS: AUDIOIN_TIMEOUT"
                                     : info.eStatus == AUDIOIN_FIFOOVERRUN ? "STATUS: AUDIOIN_FIFOOVERRUN"
                                     : info.eStatus == AUDIOIN_HWOVERRUN   ? "STATUS: AUDIOIN_HWOVERRUN"
                                                                           : nullptr;
                if (status) {
                    ShowBox(status, "Audioin Status Info", MB_OK | MB_ICONERROR | MB_TOPMOST);
                    error = true;
                    break;
                }
                if (info.eStatus > AUDIOIN_HWOVERRUN) {
                    error = true;
                    break;
                }
                // StopRecognition's audioinStop can end a pending read, so this check keeps
                // samples read after a stop from reaching the engine.
                if (!m_bRunning)
                    break;
                // A count above the buffer is cut to it, and a zero count tells the engine that no
                // more data follows.
                count = std::min(count, request);
                rc = count ? Fn<PFN_lhs_SupplyData>(eSupplyData)(m_hAudioSource, buffer.data(), 2 * count)
                           : Fn<PFN_lhs_One>(eNoMoreData)(m_hAudioSource);
                if (rc != 0) {
                    error = true;
                    break;
                }
                bool more = false;
                while (!restart && !more) {
                    DWORD events = 0, restartFlag = 0, moreFlag = 0;
                    if (Fn<PFN_lhs_Advance>(eAdvance)(m_hAudioSource, &events, &restartFlag, &moreFlag) != 0) {
                        error = true;
                        break;
                    }
                    if (events & LH_EVENT_RESULT) {
                        LH_OBJ result{};
                        if (Fn<PFN_lhs_Create>(eRecCreateResult)(m_hRec, &result) != 0 || HandleResult(result) != 0) {
                            error = true;
                        }
                        // A created result is closed even when handling it failed.
                        if (result.pObj && Fn<PFN_lhs_Close>(eResClose)(&result) != 0)
                            error = true;
                        if (error)
                            break;
                    }
                    if (events & LH_EVENT_SPEECH)
                        PostResult(4, "", 0, 0);
                    if ((events & LH_EVENT_ABNORMCOND) && CheckSignal() != 0) {
                        error = true;
                        break;
                    }
                    restart = restartFlag != 0;
                    more = moreFlag != 0;
                }
                if (!m_bRunning)
                    break;
            }
            if (!m_bRunning)
                break;
        }
        // Clearing m_bRunning on error lets IsRunning and StopRecognition see the loop as ended.
        // The break, stop and close below run on every exit after a successful open.
        if (error)
            m_bRunning = 0;
        Fn<PFN_lhs_One>(eBreak)(m_hAudioSource);
        ReportAudioin("audioinStop", audioinStop());
        ReportAudioin("audioinClose", audioinClose());
    }
    m_bRunning = 0;
    // Code 2 is posted on every exit, even when audioinOpen failed.
    PostResult(2, "", 0, 0);
}

int CASR::ReadMicGain(const CString& keyPath)
{
    CRegKey key;
    DWORD gain = 0;
    // Returns 1 whenever the value was read, even without open audio input; the gain is applied
    // only with m_hAudioin, and only its low 16 bits, so 0x0001FFFF sets 0xFFFF.
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath, KEY_READ) != ERROR_SUCCESS || key.QueryDWORDValue("ASRMicGain", gain) != ERROR_SUCCESS)
        return 0;
    if (m_hAudioin)
        ReportAudioin("SetMicGain", audioinSetVolume(gain & 0xFFFFu));
    return 1;
}

int CASR::SaveMicGain(const CString& keyPath)
{
    if (!m_hAudioin)
        return 0;
    DWORD volume = 0;
    const long rc = audioinGetVolume(&volume);
    ReportAudioin("GetMicGain", rc);
    // A volume with the top bit set reads as negative here and is not stored; the key is created
    // when missing, and 1 is returned only after a successful write.
    if (rc != 0 || static_cast<int>(volume) < 0)
        return 0;
    CRegKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, keyPath) != ERROR_SUCCESS)
        return 0;
    return key.SetDWORDValue("ASRMicGain", volume) == ERROR_SUCCESS ? 1 : 0;
}

int CASR::GetMicGain()
{
    // -1 means no audio input and -2 a failed read; a volume with the top bit set also comes out
    // negative.
    if (!m_hAudioin)
        return -1;
    DWORD volume = 0;
    if (audioinGetVolume(&volume) != 0)
        return -2;
    return static_cast<int>(volume);
}

int CASR::SetMicGain(int value)
{
    if (!m_hAudioin)
        return 0;
    // Only the low 16 bits are passed, so -1 sets 0xFFFF; returns 1 on success.
    const long rc = audioinSetVolume(static_cast<DWORD>(value) & 0xFFFFu);
    ReportAudioin("SetMicGain", rc);
    return rc == 0 ? 1 : 0;
}
