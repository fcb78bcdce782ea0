#pragma once
// The learner profile: one document per run, kept in a ".pdt" file of format version 11 (older
// versions are read field by field up to where they end). Besides the stored fields it keeps
// lists rebuilt from the installation's folders (default settings, word lists, reward-picture
// stories), the font of an open homework and the learner's cached editing rights.
//
// The file is one archive over the whole document, in this order: version (int, written 11);
// exercise settings and reading settings (object lists); texts read, books read, used nodes
// (maps); last book and last text (16-byte GUIDs); last node and current story (strings);
// collected pictures and story states (maps); points (int); used word lists (map); last word
// list (string); passes (int); from 2: reading font (60 raw LOGFONTA bytes), font label
// (string), font size and author note (ints); from 3: keep words to repeat; from 4: legacy
// Swiss flag (written 0); from 5: recycle bin; from 6: input pause; from 7: beep channel; from
// 8: the print block (four flags, line spacing string, two colours, segmentation); from 10:
// fixation time; from 11: print focus frame. Version 9 adds nothing.
//
// A profile that cannot be read is never lost: its bytes are kept as a copy beside it (or in
// the user's data folder) before anything can save over it, and the learner is told once.
#include "core/classes/text/TextMap.h"
#include "core/classes/values/Guid.h"
#include "pellix/ProfileLists.h"
#include "platform/base/Document.h"

#include <vector>

class CBoxtreeDoc;
class CView;

// The application's title text: three blanks and "Morvath", the user in brackets in network
// mode, then " - " and the interface language's name.
CString PellixTitleText();

class CPellixDoc : public CDocument {
    DECLARE_DYNCREATE(CPellixDoc)
public:
    static constexpr int kFileVersion = 11;
    // Story list files name pictures 1 to this; any other number in them is ignored.
    static constexpr int kMaxStoryPictures = 9999;
    // A homework's embedded font file larger than this is refused.
    static constexpr DWORD kMaxHomeworkFontBytes = 8u * 1024u * 1024u;

    CPellixDoc();
    ~CPellixDoc() override;

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // After a successful save to the profile's own file, the recycle bin's folder loses the kept
    // files of entries the stored bin no longer holds (pellix/BinFolder.h).
    // A profile that could not be read and of which no copy could be kept is the learner's only
    // one: no save ever replaces it (the run goes on with a new profile that is not stored).
    // After a lost server another station may have taken the profile: every save to its own file,
    // whichever road asks for it, first asks whether it is still this station's (MayKeepLostProfile).
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // Names the document's file, except the unread one above: that keeps only its title.
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    // Saves the profile without asking (not a guest's). When the save fails the learner is told
    // and asked whether to end anyway: FALSE (the default answer) keeps the program open.
    BOOL SaveModified() override;
    // The question of a failed save: may the program end although the profile at path was not
    // saved and the session's changes go? TRUE when the learner says so; No is the default. At
    // the session's end nobody answers: the session is kept aside (KeepAside) and the end goes on.
    BOOL AskEndWithoutSaving(const CString& path);
    // An end that cannot save the profile in its file and cannot ask: the session goes to a new
    // file in the user's own data folder, which the next start names (KeptAsideText). TRUE when it
    // was written there. Either way the end is recorded as one that did not store everything.
    BOOL KeepAside();
    // Whether every end of this run stored what it was to store (the program's exit status).
    static BOOL AllStored();
    // Recorded by an end that could not store something where it belongs: what could not be kept
    // at all (`keptIn` empty) or where it was kept instead. Said on the error stream at once.
    static void NoteNotStored(const CString& what, const CString& keptIn);
    // A new run starts with nothing recorded.
    static void ForgetNotStored();
    // The files earlier runs kept aside: the text that names them (empty when none). They are
    // named until ForgetKeptAside, once the learner has had the text before them.
    static CString KeptAsideText();
    static void ForgetKeptAside();
    // Saves the profile at once where the end of the run would: TRUE when it was saved. A delete
    // into the recycle bin saves first, so that a file goes only once the bin holding its contents
    // is on disk; a profile that is not stored (a guest's, one without a path) holds no bin, and
    // the delete is refused. A failure was told.
    BOOL SaveNow();
    // Whether this session's profile is stored at all: not a guest's, and it has a path.
    BOOL IsStored() const;
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) override;

    void RebuildLists();
    void ResetOptions();
    void UpdateViews(CView* sender, LPARAM hint, CObject* info = nullptr);
    void OnLanguageChanged();

    // Reward-picture stories.
    CString GetCurrentStory(CString& out, BOOL check);
    BOOL SetCurrentStory(const CString& story);
    CString GetNextRewardPicture();

    // Homework font.
    BOOL LoadHomeworkFont(CBoxtreeDoc* homework);
    BOOL GetHomeworkFont(CString& face, BOOL& embedded) const;
    void RemoveHomeworkFont();
    LOGFONTA* GetHomeworkLogFont() { return &m_lfHomeworkFont; }

    // TRUE when the learner may create or change word lists (caller a CListEditorView or a
    // CWortListeDlg) or reading texts (CTexteEditView, CBookView, CBook, CTextContents).
    BOOL CheckEditRights(CObject* caller, BOOL quiet);

    CTextProp* FindTextProp(const CString& name);
    // The first view that is neither the navigation tree (CLeftView) nor the language selector
    // (CSprachSelectorView), or null.
    CView* GetRightView() const;

    // Where the bytes of a profile that failed to load (or of a newer version) were kept; empty
    // when none was kept in this run.
    const CString& GetKeptCopyPath() const { return m_strKeptCopy; }

    // Stored fields (see the file form above).
    int m_nPrintColour1 = 0xD1702E;
    int m_nPrintColour2 = 0x0532E4;
    int m_bPrintFocusFrame = 0;
    int m_bPrintArcs = 0;
    int m_bPrintExtraSpace = 0;
    int m_bPrintColouredArcs = 0;
    int m_bPrintColouredSegments = 0;
    CString m_strPrintLineSpacing = "1.0";
    int m_nPrintSegmentation = 80;
    CString m_strCurrentStory;
    CString m_strListRights;
    CString m_strTextRights;
    LOGFONTA m_lfReadingFont{};
    CString m_strFontLabel = "Standard";
    int m_nFontSize = 200;
    LOGFONTA m_lfHomeworkFont{};
    int m_bHomeworkFont = 0;
    int m_bShowAuthorNote = 1;
    int m_bKeepWordsToRepeat = 1;
    int m_nBeepChannel = 1;
    int m_nPoints = 0;
    int m_nPasses = 30;
    int m_nFixationMs = 1000;
    int m_nInputPauseMs = 1000;
    CDiagprpList m_DiagSettings;
    CDiagprpList m_DiagDefaults;
    CTextPropList m_TextProps;
    CTextPropList m_TextPropDefaults;
    CWrdListList m_WordLists;
    void* m_hTreeItems[7] = {};
    CTextMap m_mapUsedNodes;
    CTextMap m_mapBooksRead;
    CTextMap m_mapTextsRead;
    CTextMap m_mapStoryPictures;
    CTextMap m_mapListStories;
    CTextMap m_mapCollectedPictures;
    CTextMap m_mapStoryState;
    CTextMap m_mapUsedWordLists;
    CGUID m_guidLastBook;
    CGUID m_guidLastText;
    CString m_strLastNode;
    CString m_strLastWordList;
    int m_bExerciseRunning = 0;
    CTrashList m_TrashList;

    // The font added from a homework's font file (a toolkit font id; -1 none).
    int m_nHomeworkFontId = -1;

private:
    void MergeWithDefaults();
    void ScanStories(const CString& folder);
    // Keeps the file's bytes as "<title> (<what> <date time>)<ext>" beside it, or in the user's
    // data folder when its own is not writable. The copy's path, empty when none could be made.
    CString KeepCopy(const CString& path, const CString& what);
    // Whether a save to path would replace the file of a profile this run did not read.
    bool WouldWriteOverUnread(const CString& path) const;

    int m_nLoadedVersion = 0; // the version the last load found in the file
    BOOL m_bLoadFailed = FALSE;
    CString m_strKeptCopy;
    // The files of the profiles this run could not read nor copy, each with the file itself as it
    // was found, so that no other spelling or link of its path reaches it either. Kept for the
    // whole run: another profile opened since does not make a later new profile's save safe.
    struct UnreadFile {
        CString path;
        pellix::FileIdentity id;
    };
    std::vector<UnreadFile> m_unread;
    // Whether path names that file (by its name, another spelling or a link to it).
    static bool IsFile(const UnreadFile& file, const CString& path);
    // Adds those the run's other documents hold (the one this document replaces).
    void TakeUnreadOfOthers();
};
