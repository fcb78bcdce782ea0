#pragma once
// Inside the plug-in: paths, the loader thread and a view of the state for tests.
#include "platform/base/String.h"

#include <atomic>

class CMapExtraSegData;

namespace hyphora {

// The folder of the plug-in's own file (the program's folder when that cannot be told).
CString LibraryFolder();
// <library folder>/DIC/HyphenationLists/hyph_<language>.dic
CString DictionaryPath(const CString& language);
// Where the user's corrections are saved: the per-user data folder, laid out like the
// installation (the installation folder is not writable).
CString CorrectionFilePath(const CString& language);
// The copy shipped beside the dictionary, read while the user has none of their own.
CString InstalledCorrectionFilePath(const CString& language);
// The user's file when it exists, else the installed one when that exists, else "".
CString CorrectionFileToRead(const CString& language);

CString LoadedLanguage();
int CorrectionCount();
bool IsLoading();
// Shows the error boxes the loader thread left for the user-interface thread.
void ShowReportsNow();

// The loader's work: loads the dictionary, adds the stored corrections to `map` and stores the
// language in `loadedLanguage` on success. The exit code.
int LoadOnWorker(const CString& language, CMapExtraSegData& map, CString& loadedLanguage);

} // namespace hyphora

#if PELLIX_HAVE_PLATFORM_UI
#include "platform/ui/WinApp.h"

// Loads one dictionary on its own thread and deletes itself when done; its destruction clears
// the busy flag, also after a failure.
class CAsyncLoaderThread : public CWinThread {
    DECLARE_DYNCREATE(CAsyncLoaderThread)
public:
    CAsyncLoaderThread() = default;
    ~CAsyncLoaderThread() override;

    CMapExtraSegData* m_pMap = nullptr;
    // The status notices go to the window the library keeps for the loader, which
    // UnInitialize2 clears: the thread object itself may be gone by then.
    CString m_strLanguage;
    CString* m_pLoadedLanguage = nullptr;
    std::atomic<int>* m_pBusy = nullptr;

    BOOL InitInstance() override;
    int Run() override;

protected:
    DECLARE_MESSAGE_MAP()
};
#endif
