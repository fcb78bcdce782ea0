#pragma once
// The application base class of every program of the system: installation and working folders,
// registry settings, CD drives, identity and screen, the interface and content languages and
// the interface translation. Exactly one object exists per process; libraries reach it through
// AfxGetAppEx.
//
// Settings live under the machine hive's application key "SOFTWARE\Morvath Applications\<name>"
// (<name> = the platform application name). A normal user's writes there go to the per-user
// overlay of the registry, so languages chosen by one user stay that user's.
//
// Operations write trace lines through WriteToLogfile; until the log file exists that call does
// nothing.
#include "core/classes/values/FileName.h"
#include "core/classes/values/Guid.h"
#include "core/classes/app/Languages.h"
#include "platform/base/Collections.h"
#include "platform/base/Registry.h"
#include "platform/base/String.h"
#include "platform/ui/WinApp.h"
#include "outside/servane/servane.h"

#include <memory>
#include <vector>

class CComboBox;
class CListCtrl;
class CMenu;
class CWnd;
class CUebersetzungDlg;
class CMyHelpDlg;
namespace pellix::ui {
class InstanceEndpoint;
}

// Posted to the help window's notify window: wParam 1 help is shown to it, 2 help closes.
#define WM_MYHELP (WM_USER + 23)

// Argument of CWinAppEx::GetDisplaySettings.
enum displayDataType : int {
    DISPLAY_FREQUENCY = 0,
    DISPLAY_BITSPERPIXEL = 1,
};

class CWinAppEx : public CWinApp {
    DECLARE_DYNAMIC(CWinAppEx)
public:
    CWinAppEx();
    ~CWinAppEx() override;
    // Destroys the windows the application object holds (help and translation windows, the
    // stand-in for another instance): they must go while the platform still runs, never in the
    // destructor of a global application object.
    int ExitInstance() override;

    // --- Shared settings the application and the libraries read directly
    int m_bUserActivity = 1;
    int m_nProfileMode = 1;
    CString m_strInstanceName;
    CString m_strVersion;
    // 1 while none of the system's own modal dialogs runs; they clear it through
    // pellix::core::ModalDialogGuard, which puts back what it found.
    int m_bNoModalDialog = 1;
    int m_bOpenTranslateDlg = 1;
    int m_bShowSilentEntries = 0;
    CMapStringToString m_mapGerman{10};    // translation -> German text
    CMapStringToString m_mapTranslate{10}; // German text -> translation or marker
    CUebersetzungDlg* m_pTranslateDlg = nullptr;
    CString m_strAppName;
    CString m_strProfileOption;
    int m_bUseDirectX = 1;
    int m_bTranslateEnable = 0;
    LANGUAGES_TYPE m_nLanguageInterface;
    LANGUAGES_TYPE m_nLanguageKontent = LANGUAGE_ALL;
    // While a homework task's language is in force: set, with the learner's own language.
    int m_bTaskLanguageKontent = 0;
    LANGUAGES_TYPE m_nOwnLanguageKontent = LANGUAGE_ALL;
    int m_bMigrateOptions = 0;
    CMap<CWnd*, CWnd*, BYTE, BYTE> m_mapNoTranslation{10};
    CMyHelpDlg* m_pHelpDlg = nullptr;
    CFileName m_LogFile;
    CString m_strUserName;
    CString m_strProfileName;
    CFileName m_PathDocuments;
    CFileName m_PathVorlagen;
    CFileName m_PathTexte;
    CFileName m_PathWortlisten;
    CFileName m_PathTrash;
    CFileName m_PathConfigFiles;
    CFileName m_PathTemp;
    int m_bClassRegistered = 0;
    int m_bLocalLogOn = 1;
    int m_nNextCDDrive = 0;
    int m_nCDDrives = 0;
    std::unique_ptr<CString[]> m_pCDDrives;
    CGUID m_ClsID;
    CFileName m_BaseDir;
    int m_bNetworkConnected = 0;
    CFileName m_ServerPath;
    CGUID m_AppGroupID;
    int m_nRunningOnWine = -1;
    HMODULE m_hNetworkDriver = nullptr;
    // servane's entry points while it is loaded (null when missing).
    PFN_NetworkLogon m_pfnNetworkLogon = nullptr;
    PFN_GetNetworkGobalOption m_pfnGetNetworkGobalOption = nullptr;
    PFN_BroadcastNetworkGobalOption m_pfnBroadcastNetworkGobalOption = nullptr;
    PFN_LockCommonRessource m_pfnLockCommonRessource = nullptr;
    PFN_UnLockCommonRessource m_pfnUnLockCommonRessource = nullptr;
    PFN_ConvertPathToUNC m_pfnConvertPathToUNC = nullptr;
    PFN_SetClientMainWnd m_pfnSetClientMainWnd = nullptr;
    PFN_ConnectToServer m_pfnConnectToServer = nullptr;
    PFN_GetServerType m_pfnGetServerType = nullptr;
    PFN_SetNetUserActivity m_pfnSetNetUserActivity = nullptr;
    PFN_GetNetUserActivity m_pfnGetNetUserActivity = nullptr;
    PFN_GetNetUserActivityAsynchron m_pfnGetNetUserActivityAsynchron = nullptr;
    PFN_OpenServerConnection m_pfnOpenServerConnection = nullptr;
    PFN_NetworkLogoff m_pfnNetworkLogoff = nullptr;

    // --- Languages (virtual slots the main program overrides)
    virtual BOOL GetLanguageInstalled(LANGUAGES_TYPE lang);
    virtual LANGUAGES_TYPE GetKontentDefaultLanguageID();
    virtual LANGUAGES_TYPE GetSystemDefaultLanguageID();
    virtual BOOL IsLanguageInstalled(LANGUAGES_TYPE lang, BOOL dictionary);
    virtual BOOL SetLanguageInterface(LANGUAGES_TYPE lang);
    virtual BOOL SetLanguageKontent(LANGUAGES_TYPE lang);
    // A homework task's own content language: in force while the task is shown, never stored,
    // since the learner's choice stays theirs; EndTaskLanguageKontent brings that choice back.
    void SetTaskLanguageKontent(LANGUAGES_TYPE lang);
    // TRUE when a task's language was in force and the content language changed back with it.
    BOOL EndTaskLanguageKontent();

    // --- Help (WinAppExHelp.cpp): the one help window, created on the first request and
    // deleted once its own handlers have returned; WM_MYHELP (WM_USER+23) tells the notify
    // window: wParam 1 help is shown to it, 2 help closes.
    virtual void WinHelpA(DWORD data, UINT cmd);
    // The platform's help requests (F1, Shift+F1, the help finder) come here too.
    void WinHelp(DWORD_PTR data, UINT cmd) override { WinHelpA(static_cast<DWORD>(data), cmd); }
    virtual void CloseWinHelp();
    virtual BOOL IsWinHelpOpen();
    // While the help window is open: tells wnd (WM_USER+23, wParam 1) that help is shown to it.
    void SetHelpCallingWindow(CWnd* wnd);

    // --- Folders and identity (virtual slots)
    // Learner profiles: <data home>/pellix/Profiles (the network server's folder while connected).
    virtual CFileName GetProfilePath();
    virtual CFileName GetProfileName();
    virtual CString GetAppGroupName();
    virtual CString GetAppName();
    virtual CFileName GetDatabaseDir();
    virtual BOOL SetUserActivity(CString activity);
    virtual CFileName GetPathDocuments();
    virtual CFileName GetPathVorlagen(LANGUAGES_TYPE lang);
    virtual CFileName GetPathWortlisten(LANGUAGES_TYPE lang);
    virtual CFileName GetPathTexte(LANGUAGES_TYPE lang);
    // Without a folder set by the application: <cache home>/pellix/Temp and
    // <data home>/pellix/Deleted (the installation folder is not writable).
    virtual CFileName GetPathTemp();
    virtual CFileName GetPathTrash();
    virtual GUID GetClsID();
    // The installation folder: the registry's "Path" when that folder exists, else the
    // program's own folder. Cached for the run.
    virtual CFileName GetBaseDir();

    // --- Folders
    CFileName GetPathConfigFiles();
    // The system's temporary folder; else the application's own temporary folder (GetPathTemp's
    // fallback), created when missing; empty when neither.
    CFileName GetTempPathA();
    // <base>/Anweisungen/<code>; 255 means the interface language.
    CFileName GetAnweisungenDir(LANGUAGES_TYPE lang);
    // FALSE when the installation folder is a UNC path or lies on a network file system.
    BOOL GetRunFromLocalDrive();

    // --- Identity and version
    CGUID GetAppGroupID();
    // The program's (null) or a library's version texts, "," made ".".
    CString GetVersion(HINSTANCE module);
    CString GetCopyright(HINSTANCE module);
    // The number after the last "." of m_strVersion.
    int GetBuildNumber();
    CString GetArchitecture();
    CString GetUsername();
    // The host name, whole; empty when it cannot be had.
    CString GetComputerNameA();

    // --- CD drives: the mount points of the optical drives mounted at construction
    int GetCDDriveCount();
    const CString GetFirstCDDrive();
    const CString GetNextCDDrive();

    // --- Screen
    double GetScalingfactor();
    // The current display mode's refresh rate (DISPLAY_FREQUENCY, only when above 1) or bits per
    // pixel; 0xFFFFFFFF when the display does not say.
    DWORD GetDisplaySettings(displayDataType type);

    // --- Language numbers, codes and names
    // 255 stands for the content language.
    CString GetLanguageKontentDIC(LANGUAGES_TYPE lang, BOOL swiss);
    CString GetLanguageName(LANGUAGES_TYPE lang);
    CString GetLanguageName();
    // The text as a hexadecimal language number ("17" names Swiss German).
    CString GetLanguageName(const CString& hexNumber);
    // An empty text means the interface language's name.
    LANGUAGES_TYPE GetLanguageID(CString text);
    BOOL GetLanguageUsesPresegment(LANGUAGES_TYPE lang);
    LANGUAGES_TYPE GetLanguageInterface() const { return m_nLanguageInterface; }
    LANGUAGES_TYPE GetLanguageKontent() const { return m_nLanguageKontent; }
    // The learner's own content language, also while a task's is in force.
    LANGUAGES_TYPE GetOwnLanguageKontent() const { return m_bTaskLanguageKontent ? m_nOwnLanguageKontent : m_nLanguageKontent; }
    // Display names followed by ";" in stepping order, for the installed languages.
    CString GetInstalledLanguages(BOOL dictionary);
    BOOL SetLanguage(LANGUAGES_TYPE interfaceLang, LANGUAGES_TYPE contentLang);

    // --- Translation
    BOOL SetTranslationItem(CString german, CString translation);
    // TRUE: the text is now in the interface language (translated, kept German by the table or
    // already a translation). FALSE: translation is off or the text is in neither map.
    BOOL Translate(CString& text);
    BOOL Translate(CComboBox* box);
    BOOL Translate(CMenu* menu);
    // The window's own text and its direct children's; combo boxes with their items.
    BOOL Translate(CWnd* wnd);
    // Excludes the window (and, as a child, from its parent's walk); null empties the set.
    void SetWndNoTranslation(CWnd* wnd);
    BOOL SetTranslateEnable(BOOL enable);
    INT_PTR GetNTranslations();
    // An empty text shows the one modeless translation dialog (FALSE); any other text runs the
    // modal dialog for it, the modeless one destroyed first (TRUE when it ended with OK).
    BOOL OpenTranslateDialog(CString& text);
    // Translations are never written back: returns FALSE.
    BOOL SaveLanguageData();
    // The text as the table of a language gives it, leaving the interface language, its maps
    // and its registry value alone: German and a missing table leave it as it is (silently),
    // Swiss German writes "ss" for "ß". TRUE when the text changed.
    BOOL TranslateWithLanguageTable(CString& text, LANGUAGES_TYPE lang);

    // --- Log file: one line per call, appended (open, write, close). An empty or "''" text writes
    // the header. FALSE without a log file; a failed write reports the error once and ends
    // logging for the run.
    BOOL WriteToLogfile(const CString& text, const CString& sourceFile, double line, CObject* obj);

    // --- System report: rows of name and value into a two-column list (SystemReport.cpp)
    BOOL GetSystemInfo(CListCtrl& list);

    // --- Machine queries
    // The registry's "RunningOnWine" first, then the machine probes; cached for the run.
    BOOL GetRunningOnWine();
    BOOL GetIsTabletComputer();
    BOOL GetUseDirectX();
    CString GetTempFilePrefix(const CString& prefix);
    // 1: version is newer, -1: older, 0: equal. An empty other is the program's own version.
    int VergleichAppVersion(const CString& version, const CString& other);

    // --- Single instance and splash (WinAppExInstance.cpp). The class name also names a per-user
    // endpoint, so a second process finds the first one's window.
    BOOL FirstInstance(const CString& className, CWnd** found);
    BOOL FirstInstance2(const CString& title, CWnd* exclude);
    BOOL RegisterUniqueWindowClass(const CString& className, UINT iconId);
    void UnregisterUniqueWindowClass(const CString& className);
    BOOL CloseSpashScreen(const CString& title);

    // --- Network mode through servane (WinAppExNetwork.cpp)
    // servane is looked for where the loader looks: the program's folder, then <prefix>/lib/pellix.
    BOOL HasNetworkDriver();
    BOOL GetRunningOnNetworkMode();
    BOOL SetClientServaneMainWnd();
    BOOL GetHostName(CString& host, CString& error);
    // Connects to the server GetHostName finds once the library is loaded; sets
    // m_bNetworkConnected. A failure shows servane's text once, or puts it into why when given. A
    // machine whose settings name neither "Server" nor "ServerPath" and whose program is on its own
    // disk, not on a server's share, is not set up: no server is guessed, and the reason names
    // the step of the set-up that is missing.
    BOOL OpenServerConnection(CString* why = nullptr);
    // A network station's session whose profile is not stored: the logon was cancelled or
    // refused, the server was out of reach, or the profile option keeps no profiles. Such a
    // guest changes nothing the stations share.
    BOOL IsNetworkGuest() const;
    // Whether this session may change what the stations share without asking for a lock (a file
    // made new that replaces nothing): always without the network library; at a station only
    // while it has its server and is no guest.
    BOOL MayChangeShared() const;
    // Ends this program's session: its profile and locks are free for the other stations.
    BOOL NetworkLogoff(const CString& identifier);
    int GetInstallType();
    BOOL HasMobilerDienstSupport();
    CString GetProfileRootPath();
    BOOL GetProfilePath(const CString& app, CFileName& path, CString& mode);
    BOOL GetLocalLogOn();
    BOOL GetNetworkOption(const CString& app, const CString& key, CString& value);
    BOOL GetNetworkOption(const CString& key, CString& value);
    BOOL BroadcastNetwork(const CString& app, const CString& message, CString target);
    // Refused: FALSE with the holder's "*"-separated fields in the buffer (name, user, computer,
    // time), or, on a network station without its server or for a guest, a sentence saying why
    // and no "*".
    BOOL LockRessource(const char* name, char* buffer, int size);
    BOOL UnLockRessource(const char* name);
    BOOL GetUserActivity(CString& result, CGUID user, const CString& query);
    BOOL GetUserActivityAsynchron(HWND notify, CGUID user, const CString& query);

    // "SOFTWARE\Morvath Applications\" and the platform application name.
    CString GetAppRegistryKey() const;

protected:
    virtual void LoadBasePaths();
    void SetClsID(GUID id);
    BOOL QueryIntFromReg(CRegKey& key, const CString& name, int& value);
    BOOL QueryStringFromReg(CRegKey& key, const CString& name, CString& value);
    void GetCDDrives();
    // Copies the settings of an earlier 32-bit installation (the WOW6432Node twin of the
    // application key) once m_bMigrateOptions is set.
    BOOL CheckAndTransferOptions();
    BOOL LoadNetworkDriver();
    BOOL UnloadNetworkDriver();
    // The machine's settings name "Server" or "ServerPath".
    BOOL MachineNamesItsServer();
    BOOL LogonNetwork(CString& profilePath, const CString& app, const CString& extensions, const CString& broadcastApp,
                      DWORD flags);

private:
    // The stand-in for another instance's window (its posts travel to that process).
    std::unique_ptr<CWnd> m_pOtherInstance;
    // The per-user endpoint claimed with the unique window class.
    std::unique_ptr<pellix::ui::InstanceEndpoint> m_pInstanceEndpoint;
    void DestroyTranslateDialog();
    // Help windows closed and waiting to be deleted after their handlers have returned.
    std::vector<CMyHelpDlg*> m_closedHelpDlgs;
    void ScheduleHelpWindowDelete(CMyHelpDlg* dlg);
    void DestroyHelpWindows();
    void OnInstanceFrame(const CString& className, int kind, UINT message, WPARAM wParam);
    // The table file of a code in the installation folder, found without regard to case.
    CFileName FindTableFile(const CString& code);
    void TranslateWindowText(CWnd* wnd);
};

// The running application object, or null when there is none (or it is not a CWinAppEx).
CWinAppEx* AfxGetAppEx();

namespace pellix::core {
// The answer of GetDisplaySettings for a display mode's refresh rate and colour depth.
DWORD DisplaySettingFrom(displayDataType type, int refreshHz, int bitsPerPixel);
} // namespace pellix::core
