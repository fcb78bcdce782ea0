// The plug-in's library-wide state and its plain exports.
//
// Two threads touch the state: the user-interface thread that calls the exports and, during an
// asynchronous load, one loader thread. The busy flag is atomic; the loaded language, the
// correction map, the correction-file path and the changed flag are guarded by one mutex, held
// only briefly (never across the dictionary load). While a load runs, segmentation leaves the
// map and the dictionary alone and answers every word unsplit.
#include "hyphora/Hyphora.h"

#include "core/classes/values/FileName.h"
#include "hyphora/Hyphora_p.h"
#include "hyphora/MapExtraSegData.h"
#include "hyphora/Segmentation.h"
#include "outside/hunspell/Hunspell.h"
#include "platform/base/Clock.h"
#include "platform/base/Codepage.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if PELLIX_HAVE_PLATFORM_UI
#include "platform/ui/FrameWnd.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <memory>
#endif

namespace {

std::atomic<int> g_bLoading{0};
std::mutex g_mutex; // guards the four below
CString g_strLoadedLanguage;
CMapExtraSegData g_ExtraSegData;
CFileName g_CorrectionFile;
int g_bCorrectionsChanged = 0;

// Error texts the loader thread could not show itself; the user-interface thread shows them.
// It translates them as well: the translation table is that thread's, which may rebuild it.
struct PendingReport {
    CString text;   // one of the library's own texts, translated when shown; may be empty
    CString detail; // shown as it is (file names, the system's reasons)
};
std::mutex g_reportsMutex;
std::vector<PendingReport> g_pendingReports;

constexpr std::chrono::milliseconds kPollStep(200);

class ScopedWaitCursor {
public:
    ScopedWaitCursor() { AfxBeginWaitCursor(); }
    ~ScopedWaitCursor() { AfxEndWaitCursor(); }
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;
};

// Messages and timers keep running meanwhile: the loader may be waiting for this thread.
void WaitWhileLoading()
{
    pellix::WaitUntil([] { return !g_bLoading.load(); }, pellix::kWaitForever, kPollStep.count());
}

CString DicSubPath(const CString& language, const char* extension)
{
    return CString("DIC/HyphenationLists/hyph_") + language + extension;
}

bool FileExists(const CString& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(pellix::ToNativePath(path), ec);
}

// Adds the stored corrections to `map`; corrections the user made meanwhile win.
void MergeStored(const CMapExtraSegData& stored, CMapExtraSegData& map)
{
    for (POSITION pos = stored.GetStartPosition(); pos;) {
        CString key, value;
        stored.GetNextAssoc(pos, key, value);
        if (!map.PLookup(key))
            map.SetAt(key, value);
    }
}

void ShowPendingReports()
{
    std::vector<PendingReport> reports;
    {
        std::lock_guard lock(g_reportsMutex);
        reports.swap(g_pendingReports);
    }
    for (const PendingReport& report : reports) {
        CString text = report.text;
        if (!text.IsEmpty())
            pellix::TranslateText(text);
        AfxMessageBox(text + report.detail, MB_OK);
    }
}

#if PELLIX_HAVE_PLATFORM_UI
// The main frame window of the calling thread, when its main window is a frame.
HWND MainFrameWindow()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd() || !main->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        return nullptr;
    return main->GetSafeHwnd();
}

HWND MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

void SendStatus(HWND wnd, long stringId)
{
    if (wnd)
        ::SendMessage(wnd, kHyphoraStatusMessage, kHyphoraStatusCode, stringId);
}
#endif

#if PELLIX_HAVE_PLATFORM_UI
// Lives on the user-interface thread (made there before the first loader starts).
std::unique_ptr<QObject> g_reportTarget;
#endif

// Where the loader posts its status; cleared by UnInitialize2 so that no notice follows it.
std::atomic<HWND> g_loaderWnd{nullptr};

void PostStatus(long stringId)
{
#if PELLIX_HAVE_PLATFORM_UI
    if (HWND wnd = g_loaderWnd.load())
        ::PostMessage(wnd, kHyphoraStatusMessage, kHyphoraStatusCode, stringId);
#else
    (void)stringId;
#endif
}

void QueueReport(PendingReport report)
{
    {
        std::lock_guard lock(g_reportsMutex);
        g_pendingReports.push_back(std::move(report));
    }
#if PELLIX_HAVE_PLATFORM_UI
    // Shown by the user-interface thread's event loop; without one, at the next call into the
    // library from that thread. The call goes through an object of this library, so that it is
    // dropped rather than run should the library be unloaded first.
    if (QObject* target = g_reportTarget.get(); target && QCoreApplication::instance())
        QMetaObject::invokeMethod(target, [] { ShowPendingReports(); }, Qt::QueuedConnection);
#endif
}

// Debian packs each hyphenation dictionary apart and the package only recommends the smaller
// languages: a language whose dictionary is missing is said once, with the package to install,
// and its texts stay unsplit.
void ReportMissingDictionary(const CString& language, const CString& dictionary)
{
    static std::mutex reportedMutex;
    static std::vector<CString> reported;
    {
        std::lock_guard lock(reportedMutex);
        for (const CString& done : reported)
            if (done == language)
                return;
        reported.push_back(language);
    }
    const char* package = "hyphen-de";
    if (language.Left(2) == "en")
        package = "hyphen-en-us";
    else if (language.Left(2) == "es")
        package = "hyphen-es";
    else if (language.Left(2) == "it")
        package = "hyphen-it";
    else if (language.Left(2) == "pt")
        package = "hyphen-pt-br";
    const CString text(pellix::Utf8ToCp1252(
        "Das Wörterbuch für die Silbentrennung dieser Sprache ist nicht installiert; die Texte werden "
        "nicht in Silben getrennt.").c_str());
    QueueReport({text, "\n\n" + dictionary + "\n(Debian: " + package + ")"});
}

} // namespace

namespace hyphora {

CString LibraryFolder()
{
    HMODULE self = pellix::ModuleFromAddress(reinterpret_cast<const void*>(&LibraryFolder));
    char path[4096] = {};
    const DWORD length = GetModuleFileName(self, path, sizeof path);
    CFileName file(CString(path, static_cast<int>(length < sizeof path ? length : 0)));
    if (file.IsEmpty()) {
        file = CFileName(pellix::FromNativePath(pellix::paths::ProgramPath()));
    }
    return file.GetPath();
}

// Installed, the dictionaries and corrections are data of the installation, not beside the library.
CString DataFolder()
{
    return pellix::FromNativePath(pellix::paths::DataDirBeside(pellix::ToNativePath(LibraryFolder())));
}

CString DictionaryPath(const CString& language)
{
    return CFileName(DataFolder()) ^ DicSubPath(language, ".dic");
}

CString CorrectionFilePath(const CString& language)
{
    return CFileName(pellix::FromNativePath(pellix::paths::AppDataDir())) ^ DicSubPath(language, ".bin");
}

CString InstalledCorrectionFilePath(const CString& language)
{
    return CFileName(DataFolder()) ^ DicSubPath(language, ".bin");
}

CString CorrectionFileToRead(const CString& language)
{
    const CString own = CorrectionFilePath(language);
    if (FileExists(own))
        return own;
    const CString installed = InstalledCorrectionFilePath(language);
    return FileExists(installed) ? installed : CString();
}

CString LoadedLanguage()
{
    std::lock_guard lock(g_mutex);
    return g_strLoadedLanguage;
}

int CorrectionCount()
{
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_ExtraSegData.GetCount());
}

bool IsLoading() { return g_bLoading.load() != 0; }

void ShowReportsNow() { ShowPendingReports(); }

// The loader's work, on its own thread. Returns the exit code.
int LoadOnWorker(const CString& language, CMapExtraSegData& map, CString& loadedLanguage)
{
    PostStatus(kHyphoraStatusLoading);
    const CString dictionary = DictionaryPath(language);
    {
        std::lock_guard lock(g_mutex);
        g_CorrectionFile = CorrectionFilePath(language);
    }
    if (!FileExists(dictionary))
        ReportMissingDictionary(language, dictionary);
    if (!HunspellInitializeHyphora(dictionary))
        return 0;

    CMapExtraSegData read;
    const CString source = CorrectionFileToRead(language);
    if (!source.IsEmpty()) {
        CFile file;
        CFileException error;
        CString reason;
        if (!file.Open(source, CFile::modeRead | CFile::shareDenyWrite, &error))
            QueueReport({CString(), error.GetErrorMessage()});
        else if (!read.LoadQuietly(file, reason))
            QueueReport({CString(), reason});
    }
    {
        std::lock_guard lock(g_mutex);
        MergeStored(read, map);
    }
    PostStatus(kHyphoraStatusReady);
    std::lock_guard lock(g_mutex);
    loadedLanguage = language;
    return 0;
}

} // namespace hyphora

#if PELLIX_HAVE_PLATFORM_UI

IMPLEMENT_DYNCREATE(CAsyncLoaderThread, CWinThread)

BEGIN_MESSAGE_MAP(CAsyncLoaderThread, CWinThread)
END_MESSAGE_MAP()

CAsyncLoaderThread::~CAsyncLoaderThread()
{
    if (m_pBusy)
        m_pBusy->store(0);
}

BOOL CAsyncLoaderThread::InitInstance()
{
    return TRUE;
}

int CAsyncLoaderThread::Run()
{
    if (!m_pMap)
        return 1;
    return hyphora::LoadOnWorker(m_strLanguage, *m_pMap, *m_pLoadedLanguage);
}

#endif

// ---- Exports ------------------------------------------------------------------------------

HYPHORA_EXPORT int InitializeHyphora2(LPCSTR language)
{
    const CString code(language ? language : "");
    ScopedWaitCursor wait;
    WaitWhileLoading();
    ShowPendingReports();
    if (HunspellIsInitialised() && !g_bLoading.load() && hyphora::LoadedLanguage() == code)
        return 1;

#if PELLIX_HAVE_PLATFORM_UI
    const HWND frame = MainFrameWindow();
    SendStatus(frame, kHyphoraStatusLoading);
#endif
    UnInitialize2();
    {
        std::lock_guard lock(g_mutex);
        g_bCorrectionsChanged = 0;
        g_CorrectionFile = hyphora::CorrectionFilePath(code);
    }
    const CString dictionary = hyphora::DictionaryPath(code);
    if (!FileExists(dictionary)) {
        ReportMissingDictionary(code, dictionary);
        ShowPendingReports();
    }
    if (!HunspellInitializeHyphora(dictionary))
        return 0;

    // Read outside the lock: the error box runs a nested event loop that may call back in.
    CMapExtraSegData read;
    const CString source = hyphora::CorrectionFileToRead(code);
    if (!source.IsEmpty() && !read.OnOpenDocument(source, TRUE))
        read.RemoveAll(); // a broken file leaves no half of itself behind
    {
        std::lock_guard lock(g_mutex);
        MergeStored(read, g_ExtraSegData);
        g_strLoadedLanguage = code;
    }
#if PELLIX_HAVE_PLATFORM_UI
    SendStatus(frame, kHyphoraStatusReady);
#endif
    return 1;
}

HYPHORA_EXPORT int InitializeHyphora()
{
    return InitializeHyphora2("de_DE");
}

HYPHORA_EXPORT int InitializeHyphoraAsynchron(LPCSTR language)
{
    const CString code(language ? language : "");
    if (g_bLoading.load())
        return 0;
    ShowPendingReports();
    if (HunspellIsInitialised() && hyphora::LoadedLanguage() == code)
        return 1;
    UnInitialize2();
    g_bLoading.store(1);
#if PELLIX_HAVE_PLATFORM_UI
    if (!g_reportTarget)
        g_reportTarget = std::make_unique<QObject>();
    g_loaderWnd.store(MainWindow());
    auto* thread = static_cast<CAsyncLoaderThread*>(
        AfxBeginThread(RUNTIME_CLASS(CAsyncLoaderThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread) {
        // Nothing will clear the flag for a thread that never ran.
        g_loaderWnd.store(nullptr);
        g_bLoading.store(0);
        return 0;
    }
    thread->m_pMap = &g_ExtraSegData;
    thread->m_strLanguage = code;
    thread->m_pLoadedLanguage = &g_strLoadedLanguage;
    thread->m_pBusy = &g_bLoading;
    thread->ResumeThread();
#else
    // Without the window layer there are no worker-thread objects: a plain thread does the load.
    std::thread([code] {
        hyphora::LoadOnWorker(code, g_ExtraSegData, g_strLoadedLanguage);
        g_bLoading.store(0);
    }).detach();
#endif
    return 1;
}

HYPHORA_EXPORT int IsInitialized2()
{
    if (g_bLoading.load())
        return 0;
    ShowPendingReports();
    return HunspellIsInitialised() ? 1 : 0;
}

HYPHORA_EXPORT int IsInitialized()
{
    return IsInitialized2();
}

namespace {

thread_local CString t_word;

// The word's copy, reused per thread: segmentation runs for every word of every text. Out of line
// so that a word costs one look-up of the thread's copy.
[[gnu::noinline]] CString& WordBuffer()
{
    return t_word;
}

} // namespace

HYPHORA_EXPORT int GetWortSegmentierung2(CString& out, LPCSTR word, int type)
{
    CString& w = WordBuffer();
    // Into the same room every time: assigning the C string would build a new string. Anything
    // but a plain text (null, a resource number, an absurd length) takes the assignment.
    if (word && !IS_INTRESOURCE(word)) {
        const size_t n = std::strlen(word);
        if (n <= static_cast<size_t>(INT_MAX))
            std::memcpy(w.GetBufferSetLength(static_cast<int>(n)), word, n);
        else
            w = word;
    } else {
        w = word ? word : "";
    }
    if (g_bLoading.load()) {
        hyphora::SegmentationSource none;
        return hyphora::Segment(out, w, type, none);
    }
    std::lock_guard lock(g_mutex);
    hyphora::SegmentationSource source;
    source.dictionary = &HunspellGetWortSegmentierung;
    source.language = g_strLoadedLanguage;
    source.corrections = &g_ExtraSegData;
    return hyphora::Segment(out, w, type, source);
}

HYPHORA_EXPORT int GetWortSegmentierung(CString& out, LPCSTR word, int, int ruleBased)
{
    GetWortSegmentierung2(out, word, ruleBased ? -3 : 0);
    return 0;
}

HYPHORA_EXPORT int GetSilbenTrennung(CString& out, LPCSTR word, int, int ruleBased)
{
    return GetWortSegmentierung2(out, word, ruleBased ? -3 : 0);
}

HYPHORA_EXPORT int SetSilbenTrennung(LPCSTR markedWord, char separator)
{
    CString key(markedWord ? markedWord : "");
    CString value(key);
    key.Remove(separator);
    value.Replace('=', '-');
    std::lock_guard lock(g_mutex);
    g_ExtraSegData.SetAt(key, value);
    g_bCorrectionsChanged = 1;
    return 1;
}

HYPHORA_EXPORT int UnInitialize2()
{
    ScopedWaitCursor wait;
    if (g_bLoading.load()) {
        g_loaderWnd.store(nullptr);
        WaitWhileLoading();
    }
    ShowPendingReports();
    HunspellUnInitialize();

    // The map is taken out under the lock and saved outside it: the error box runs a nested
    // event loop that may call back in.
    CMapExtraSegData changed;
    CString target;
    {
        std::lock_guard lock(g_mutex);
        g_strLoadedLanguage.Empty();
        if (g_bCorrectionsChanged) {
            g_bCorrectionsChanged = 0;
            target = g_CorrectionFile;
            MergeStored(g_ExtraSegData, changed);
        }
        g_ExtraSegData.RemoveAll();
    }
    // Corrections made before any dictionary was chosen belong to no language's file.
    if (!target.IsEmpty()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(pellix::ToNativePath(target)).parent_path(), ec);
        changed.OnSaveDocument(target, TRUE);
    }
    return 1;
}

HYPHORA_EXPORT int UnInitialize()
{
    return UnInitialize2();
}

HYPHORA_EXPORT int GetVariantCount()
{
    return 1;
}

HYPHORA_EXPORT int GetVariants()
{
    return 1;
}
