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

#include <memory>

class CComboBox;
class CMenu;
class CWnd;
class CUebersetzungDlg;
class CMyHelpDlg;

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

    // --- Shared settings the application and the libraries read directly
    int m_bUserActivity = 1;
    int m_nProfileMode = 1;
    CString m_strInstanceName;
    CString m_strVersion;
    // 1 normally; the system's own modal dialogs set it to 0 while they run.
    int m_bModalDialog = 1;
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

    // --- Languages (virtual slots the main program overrides)
    virtual BOOL GetLanguageInstalled(LANGUAGES_TYPE lang);
    virtual LANGUAGES_TYPE GetKontentDefaultLanguageID();
    virtual LANGUAGES_TYPE GetSystemDefaultLanguageID();
    virtual BOOL IsLanguageInstalled(LANGUAGES_TYPE lang, BOOL dictionary);
    virtual BOOL SetLanguageInterface(LANGUAGES_TYPE lang);
    virtual BOOL SetLanguageKontent(LANGUAGES_TYPE lang);

    // --- Help (the help window comes with a later step)
    virtual void WinHelpA(DWORD data, UINT cmd);
    virtual void CloseWinHelp();
    virtual BOOL IsWinHelpOpen();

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
    // The translation dialog comes with a later step: returns FALSE until then.
    BOOL OpenTranslateDialog(CString& text);
    // Translations are never written back: returns FALSE.
    BOOL SaveLanguageData();
    // The text as the table of a language gives it, leaving the interface language, its maps
    // and its registry value alone: German and a missing table leave it as it is (silently),
    // Swiss German writes "ss" for "ß". TRUE when the text changed.
    BOOL TranslateWithLanguageTable(CString& text, LANGUAGES_TYPE lang);

    // --- Log file (comes with a later step: until then nothing is written and FALSE returned)
    BOOL WriteToLogfile(const CString& text, const CString& sourceFile, double line, CObject* obj);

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

private:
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
