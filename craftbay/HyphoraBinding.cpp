// The syllable library, loaded by name on first use and bound through its C entry points. One
// binding per process; a wrapper whose entry point is missing answers 0.
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/SegmentierungenStorage.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/FileName.h"
#include "core/classes/values/RegKeyEx.h"
#include "core/classes/values/StringEx.h"
#include "hyphora/Hyphora.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Module.h"
#include "platform/base/Registry.h"
#include "platform/ui/WinApp.h"

namespace {

// Process-wide state of the loaded library: its handle and the resolved entry points, each null
// when missing.
struct Binding {
    HMODULE module = nullptr;
    PFN_InitializeHyphoraAsynchron initializeAsynchron = nullptr;
    PFN_InitializeHyphora2 initialize = nullptr;
    PFN_GetWortSegmentierung2 segment = nullptr;
    PFN_IsInitialized2 isInitialized = nullptr;
    PFN_UnInitialize2 unInitialize = nullptr;
    PFN_SetSilbenTrennung setSilbenTrennung = nullptr;
    // LoadAPI ran in this process: the user's segmentations are saved at unload, with or
    // without the library.
    bool storeInUse = false;

    // Drops the entry points only. The module handle and storeInUse are left for the callers to
    // reset.
    void Clear()
    {
        initializeAsynchron = nullptr;
        initialize = nullptr;
        segment = nullptr;
        isInitialized = nullptr;
        unInitialize = nullptr;
        setSilbenTrennung = nullptr;
    }
};

Binding g_binding;

// Looks up an export of the loaded module by name. The cast goes through void* to reach the typed
// function pointer.
template <typename Fn>
Fn Resolve(const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(g_binding.module, name)));
}

} // namespace

int LoadHyphoraAPI(const CString& path)
{
    g_binding.module = LoadLibraryEx(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!g_binding.module)
        return 0;
    g_binding.initializeAsynchron = Resolve<PFN_InitializeHyphoraAsynchron>("InitializeHyphoraAsynchron");
    g_binding.initialize = Resolve<PFN_InitializeHyphora2>("InitializeHyphora2");
    g_binding.segment = Resolve<PFN_GetWortSegmentierung2>("GetWortSegmentierung2");
    g_binding.isInitialized = Resolve<PFN_IsInitialized2>("IsInitialized2");
    g_binding.unInitialize = Resolve<PFN_UnInitialize2>("UnInitialize2");
    g_binding.setSilbenTrennung = Resolve<PFN_SetSilbenTrennung>("SetSilbenTrennung");
    // The library counts as usable only with these four exports. The asynchronous initializer and
    // SetSilbenTrennung are optional, and their wrappers answer 0 when missing.
    if (g_binding.initialize && g_binding.segment && g_binding.isInitialized && g_binding.unInitialize)
        return 1;
    FreeLibrary(g_binding.module);
    g_binding.module = nullptr;
    g_binding.Clear();
    return 0;
}

void UnLoadHyphoraAPI()
{
    // Order matters: the library is uninitialized while still loaded. The user's segmentations are
    // saved next, and the module is freed last.
    if (g_binding.module && g_binding.unInitialize)
        g_binding.unInitialize();
    g_binding.Clear();
    if (g_binding.storeInUse)
        CSegmentierungenStorage::Instance().SaveStore(TRUE);
    g_binding.storeInUse = false;
    if (g_binding.module)
        FreeLibrary(g_binding.module);
    g_binding.module = nullptr;
}

int CAbstractTextCreator::LoadAPI()
{
    CSegmentierungenStorage& store = CSegmentierungenStorage::Instance();
    // The store is read from disk only on the first use in the process and only while its map is
    // empty. Later calls reuse the map in memory.
    if (store.GetMap(80)->IsEmpty() && !g_binding.storeInUse)
        store.LoadStore();
    g_binding.storeInUse = true;
    m_pUserSegmentMap = store.GetMap(80);
    // An already loaded library is reused. The registry is read only when nothing is loaded yet.
    if (g_binding.module)
        return 1;
    CString folder;
    CWinAppEx* app = AfxGetAppEx();
    // The path under the application's own name is tried first, then the shared components key.
    if (app && app->m_pszAppName)
        folder = GetHyphoraPathFromReg(CString(app->m_pszAppName) + "\\Hyphora");
    if (folder.IsEmpty())
        folder = GetHyphoraPathFromReg("Komponenten\\Hyphora");
    // Without a folder of its own, the library comes from the program's library folder, as every
    // library loaded by name does (<prefix>/lib/pellix when installed).
    if (folder.IsEmpty())
        return LoadHyphoraAPI("hyphora.dll");
    return LoadHyphoraAPI(CFileName(folder) ^ "hyphora.dll");
}

int CAbstractTextCreator::SaveUserSegmentations()
{
    CSegmentierungenStorage& store = CSegmentierungenStorage::Instance();
    // Saves only when LoadAPI has run and this creator still points at the store's current map.
    // Otherwise it answers 0 without writing.
    if (!g_binding.storeInUse || !m_pUserSegmentMap || m_pUserSegmentMap != store.GetMap(80))
        return 0;
    return store.SaveStore(TRUE) ? 1 : 0;
}

int CAbstractTextCreator::GetApiLoaded() { return g_binding.module ? 1 : 0; }

// Uninitializes the library but keeps it loaded; GetApiLoaded still answers 1 afterwards.
int CAbstractTextCreator::UnloadApi()
{
    if (g_binding.unInitialize)
        g_binding.unInitialize();
    return 0;
}

int CAbstractTextCreator::InitializeHyphora2(CString language)
{
    return g_binding.initialize ? g_binding.initialize(language) : 0;
}

int CAbstractTextCreator::InitializeHyphoraAsynchron(CString language)
{
    return g_binding.initializeAsynchron ? g_binding.initializeAsynchron(language) : 0;
}

int CAbstractTextCreator::GetWortSegmentierung2(CString& out, const CString& word, int mode)
{
    return g_binding.segment ? g_binding.segment(out, word, mode) : 0;
}

int CAbstractTextCreator::SetSilbenTrennung(CString word, char separator)
{
    CWaitCursor wait;
    LoadAPI();
    if (!g_binding.module)
        return 0;
    // Loads on demand and initializes for the content language before each call.
    InitializeHyphora2(ContentLanguage());
    if (!g_binding.setSilbenTrennung)
        return 0;
    const CString copy(word);
    return g_binding.setSilbenTrennung(copy, separator);
}

CString CAbstractTextCreator::GetHyphoraPathFromReg(const CString& subKey)
{
    CRegKeyEx key;
    CString folder;
    // Reads the value "Path" under HKEY_LOCAL_MACHINE\SOFTWARE\<product key>\<subKey>. It answers
    // an empty string when the key or the value cannot be read.
    const CString path = "SOFTWARE\\" + CString(CStringEx(27057)) + "\\" + subKey;
    if (key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ) != ERROR_SUCCESS ||
        key.QueryValueEx(folder, "Path") != ERROR_SUCCESS)
        return CString();
    return folder;
}
