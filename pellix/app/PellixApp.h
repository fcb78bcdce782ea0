#pragma once
// The main program's application object. It starts the program in a fixed order (command line,
// single instance, folders, recogniser, document template, languages, profile, main window) and
// answers the folder, language, profile and activity questions that the libraries ask the running
// application through CWinAppEx. The one object, theApp, lives in main.cpp; the library reaches it
// through PellixApp().
#include "core/classes/app/WinAppEx.h"
#include "core/classes/text/TextMap.h"
#include "core/classes/values/FileName.h"
#include "core/classes/values/Guid.h"
#include "platform/base/Collections.h"

class CCommandLineInfoEx;
class CDocTemplate;
class CLeftView;
class CPellixDoc;
class CView;

class CPellixApp : public CWinAppEx {
    DECLARE_DYNAMIC(CPellixApp)
public:
    CPellixApp();
    ~CPellixApp() override;

    CString m_strUniqueName = "TalvoroPellix";
    CString m_strVersionText;
    CTextMap m_mapSegmentationIds;
    CMap<int, int, CString, const CString&> m_mapSegmentationNames{10};
    CDocTemplate* m_pDocTemplate = nullptr;
    CLeftView* m_pLeftView = nullptr;
    CFileName m_strProfilePath;
    CString m_strSharedTemplatesPath;

    // --- CWinAppEx's slots
    BOOL GetLanguageInstalled(LANGUAGES_TYPE lang) override;
    LANGUAGES_TYPE GetKontentDefaultLanguageID() override;
    BOOL SetLanguageInterface(LANGUAGES_TYPE lang) override;
    CFileName GetProfileName() override;
    CString GetAppGroupName() override;
    CFileName GetDatabaseDir() override;
    BOOL SetUserActivity(CString activity) override;
    CFileName GetPathVorlagen(LANGUAGES_TYPE lang) override;
    CFileName GetPathTexte(LANGUAGES_TYPE lang) override;
    CFileName GetBaseDir() override;
    void LoadBasePaths() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // The display is gone: the profile is saved to its file as the close would save it.
    BOOL SaveWithoutWindows() override;

    // --- The program's own questions
    // The navigation tree of the template's first document, found once and kept.
    CLeftView* GetLeftView();
    CString GetTitleText();
    CFileName GetUserDataDir();
    CFileName GetSharedTemplatesPath();
    void FillSegmentationNames();

    // The colour-depth warning for a depth in bits: shown for 1 to 15 bits (2^depth colours).
    // TRUE when the warning was due.
    BOOL CheckColourDepth(DWORD bitsPerPixel);

    // The program's network identifier (the same in every build).
    static CGUID NetworkId();

    // Set by a successful network logon; start-up then tells the frame (code 201).
    BOOL m_bNetworkLogon = FALSE;

    // --- Commands
    afx_msg void OnAppAbout();
    afx_msg void OnResetAll();

protected:
    // Start-up step 3a: a second start hands its homework to the running instance. Only homework
    // goes over: FALSE when the command line also named a profile (or another file), which the
    // running program does not take (the learner has been told so), or when the homework could not
    // be handed over.
    BOOL HandOverHomework(CWnd* other);
    // Step 16 in network mode.
    // unconnected: why the station has no server (empty when it has one).
    void NetworkLogon(CCommandLineInfoEx& cmdInfo, const CString& unconnected);
    // Files and folders ending in the word-list extension in the base folder.
    void DeleteWordListFiles();
    // The profile: the template's first document.
    CPellixDoc* ProfileDocument() const;
    // A homework named on the command line: the tree searches for it (step 18).
    void OpenHomeworkAtStart(const CString& path);
    // Reset all: the tree selects a top node and makes the new default profile (code 13).
    void StartNewProfileFromTree();

    DECLARE_MESSAGE_MAP()

private:
    HMODULE m_hHunspell = nullptr;
    BOOL m_bHunspellTried = FALSE;
};

// The running CPellixApp, or null.
CPellixApp* PellixApp();

// The About command (the reset-all command is the platform's new-document id, 57600).
inline constexpr UINT ID_APP_ABOUT = 0xE140;
