#pragma once
// Compiles the books of an editor project into reading texts: every word is split (the user's
// own segmentation first, else the syllable library), then each chapter is written twice, as
// whole words (difficulty 100, folder "0B") and syllable by syllable (difficulty 80, folder
// "8B"), and each book is written as a ".book" file with its questions. Also removes the
// compiled files of books and chapters that left a project, and takes the syllable division of
// compiled texts back into the user's map.
//
// Paths: every folder and file name made from a title, a heading or a field of a ".book" file is
// checked to be one plain component (not empty, ".", ".." and without separators) before
// anything is written or deleted, so nothing lands or goes outside the project's folders.
#include "platform/base/base.h"

#include <memory>

class CEditorDoc;
class CStatusBar;
class CWnd;

// What a compile put in place in the shared folders, with what stood there before, held until the
// caller keeps it or puts the old files back (the save that goes with the compile failed). Kept
// when it goes out of scope.
class CCompiledFiles {
public:
    CCompiledFiles();
    ~CCompiledFiles();
    CCompiledFiles(const CCompiledFiles&) = delete;
    CCompiledFiles& operator=(const CCompiledFiles&) = delete;

    // Puts every file back as it stood before the compile. 1 when all came back; a file another
    // account replaced meanwhile stays as that account left it.
    int Undo();
    // The compiled files stay; the files they replaced and the old texts of renamed chapters go.
    void Keep();

private:
    friend class CAbstractTextCreator;
    struct Impl;
    std::unique_ptr<Impl> m;
};

class CAbstractTextCreator {
public:
    CAbstractTextCreator();
    virtual ~CAbstractTextCreator();
    CAbstractTextCreator(const CAbstractTextCreator&) = default;
    CAbstractTextCreator& operator=(const CAbstractTextCreator&) = default;

    // 1 when every selected book was written. onlyChanged: only books marked changed. Every text
    // and book file is written whole beside its place first and put in place only when all are
    // written, so a compile that fails leaves the texts and book files as they were. With `placed`
    // what was put in place can still be undone through it; else it is kept at once.
    int CreateTexte(CEditorDoc* project, const CString& textsFolder, const CString& templatesFolder,
                    int onlyChanged, CCompiledFiles* placed = nullptr);
    // The folders are the language folders without the project part. 1.
    int BereinigeTexte(CEditorDoc* project, const CString& textsBase, const CString& templatesBase);
    // 0 when no user map is bound; else 1.
    int LoadSegmentierungenFromTexts(CEditorDoc* project, const CString& textsBase, const CString& templatesBase);
    // The segmentation dialog on the project: IDOK or IDCANCEL.
    int Segment(CEditorDoc* project, int mode);

    // Each of \ / : * ? " < > | becomes its decimal code: a:b -> a58b.
    static CString MakeValidPathFromTitle(const CString& title);
    // The project's folder name: MakeValidPathFromTitle of its title; empty when that is not
    // one plain component (empty, "." or "..").
    static CString GetProjectFolder(CEditorDoc* project);
    // Not empty, not "." or "..", no separator.
    static BOOL IsPlainComponent(const CString& name);
    // A project's folder of book files or texts (`folder`, its last part the project's), opened
    // without following a link another account put in its place: the descriptor, which the caller
    // closes and reaches every file of the folder through, or -1 when it cannot be had.
    static int OpenSharedProjectFolder(const CString& folder);
    // Creates the folder and every missing parent; 0 when a level is not a folder or cannot be
    // made.
    static int CreateDirectoryA(const CString& path);
    // Deletes a file, a link (as a link) or a folder with its contents; 1 on success.
    static int RemoveDirectoryA(const CString& path, const CString& progressTitle);

    CString GetPaneText();
    void SetPaneText(const CString& text);
    // 500 ms for one letter, 700 for two, 800 for any other count.
    static UINT GetPhonemTimeout(UINT letters);
    static CString RemoveAkzente(const CString& text);

    // --- The syllable library binding (one per process, shared by every creator)
    // Binds the user map (reading "Segmentdata.bin" when it is empty) and the library; 1 when
    // the library is bound.
    int LoadAPI();
    int GetApiLoaded();
    // Writes the segmentation store to "Segmentdata.bin" now (as the program's saves are: whole
    // or not at all), so a confirmed correction outlives a crash; failures are shown. 1 when
    // written; 0 when the user map is not the store's (LoadAPI did not bind it) or the save failed.
    int SaveUserSegmentations();
    int UnloadApi();
    int InitializeHyphora2(CString language);
    int InitializeHyphoraAsynchron(CString language);
    int GetWortSegmentierung2(CString& out, const CString& word, int mode);
    int SetSilbenTrennung(CString word, char separator);
    // "Path" of HKLM "SOFTWARE\Morvath Applications\" + subKey: a string of at most 260 bytes
    // with its terminating zero; else empty.
    static CString GetHyphoraPathFromReg(const CString& subKey);
    // The content language's dictionary code ("de_DE" without an application).
    static CString ContentLanguage();

    // Not owned. Null until LoadAPI binds the map of key "80".
    CMapStringToString* m_pUserSegmentMap = nullptr;
    CWnd* m_pOwnerWnd = nullptr;
    CStatusBar* m_pStatusBar = nullptr;
    // The text of the error that stopped the last CreateTexte.
    CString m_strLastMessage;

protected:
    int MessageOwned(const CString& text, const CString& caption);
    // Status pane 0 shows string id followed by the share done as a whole percentage.
    void SetPanePercent(UINT id, double share);
};

// Loads the library file and resolves its six entry points; 1 when the four required ones are
// there (else the library is released again).
int LoadHyphoraAPI(const CString& path);
// Releases the binding; saves the user segmentations when LoadAPI ran in this process.
void UnLoadHyphoraAPI();

namespace craftbay {
// What Segment runs in place of the segmentation dialog: tests put a scripted user here. Null
// (the default) runs the dialog.
using SegmentRunner = int (*)(CAbstractTextCreator& creator, CEditorDoc* project, int mode);
void SetSegmentRunner(SegmentRunner runner);
} // namespace craftbay
