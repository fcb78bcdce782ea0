/*
 * Implements the application object's services: base and user folders, registry reads, the
 * optical-drive list, screen data, copying settings from the 32-bit registry view, and the
 * interface-language machinery. The constructor installs a hook so every loaded string passes
 * through Translate. SetLanguageInterface clears both maps, then fills them from a ".csv" table:
 * m_mapTranslate maps German to translation and m_mapGerman maps translation back to German.
 * Translate consults both maps, and for silent entries it may open the translator's dialog. The
 * content language is stored separately and can be overridden by one task, one level deep, until
 * EndTaskLanguageKontent restores it.
 */
#include "core/classes/app/WinAppEx.h"

#include "core/CoreFunctions.h"
#include "core/classes/app/DocumentsRoot.h"
#include "core/classes/values/DiskPath.h"
#include "core/classes/probes/MachineProbes.h"
#include "core/classes/values/StringEx.h"
#include "core/classes/app/ToolkitTranslation.h"
#include "core/classes/app/Translation.h"
#include "core/classes/app/UebersetzungDlg.h"
#include "core/classes/app/WinAppExMenu.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"
#include "platform/base/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/InstanceEndpoint.h"
#include "platform/ui/Menu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstring>
#include <filesystem>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>


IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

// One trace line per call, naming the operation, this file and line, and the object.
#define APP_TRACE(text) WriteToLogfile((text), __FILE__, __LINE__, this)
#define APP_PATH_TRACE(text, path) WriteToLogfile(CString(text) + ": " + (path), __FILE__, __LINE__, this)

namespace {

// Registry root under HKEY_LOCAL_MACHINE; GetAppRegistryKey appends the application name to it.
constexpr const char* kAppKeyRoot = "SOFTWARE\\Morvath Applications\\";

// The core library's own title text; an application registers its own string 15000, which the
// resource chain finds first.
struct CoreTitleString {
    // A namespace-scope object runs this constructor during static initialisation, so string 15000
    // is registered before any GetAppName call can ask for it.
    CoreTitleString()
    {
        pellix::AddStrings(pellix::RegisterResourceModule("core"),
                           {{15000, "Morvath Applikation Title Ressource überschreiben!!!"}});
    }
};
const CoreTitleString g_coreTitleString;

// This is the hook installed by the constructor. It asks for the application on every call, so it
// does nothing while no CWinAppEx exists.
void TranslateLoadedText(CString& text)
{
    if (CWinAppEx* app = AfxGetAppEx())
        app->Translate(text);
}

// Works on its own copy and replaces every occurrence, so the caller's string is left unchanged.
CString ReplaceChar(CString text, char from, char to)
{
    text.Replace(from, to);
    return text;
}

// Folder paths from the registry may be Windows-made: '\' separates, one trailing separator goes.
CFileName FolderFromRegistry(const CString& text)
{
    CString path = ReplaceChar(text, '\\', '/');
    // Example: "C:\App\Data\" becomes "C:/App/Data/" and then "C:/App/Data". The length test keeps
    // a lone "/" as it is.
    if (path.GetLength() > 1 && path[path.GetLength() - 1] == '/')
        path = path.Left(path.GetLength() - 1);
    return CFileName(path);
}

// The installation folder is read-only for a normal user: what the program writes there on
// Windows (profiles, deleted items, temporary files) goes to the user's own places.
CFileName UserDataFolder(LPCSTR name)
{
    return CFileName(pellix::FromUtf8(pellix::paths::AppDataDir())) ^ name;
}

CFileName UserTempFolder()
{
    return CFileName(pellix::FromUtf8(pellix::paths::AppCacheDir())) ^ "Temp";
}

// A failing statfs (missing or unreadable folder) gives false, so such a folder counts as local.
bool OnNetworkFileSystem(const CString& folder)
{
    struct statfs info {};
    if (::statfs(pellix::core::DiskPath(folder).c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x73757245UL: // Coda
    case 0x5346414FUL: // AFS
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
        return true;
    default:
        return false;
    }
}

} // namespace

namespace pellix::core {

// A refresh rate must exceed 1 and a depth must exceed 0 to count. Example: FREQUENCY with 60
// gives 60, and FREQUENCY with 1 gives the all-ones value, which is also returned for any other
// type.
DWORD DisplaySettingFrom(displayDataType type, int refreshHz, int bitsPerPixel)
{
    if (type == DISPLAY_FREQUENCY && refreshHz > 1)
        return static_cast<DWORD>(refreshHz);
    if (type == DISPLAY_BITSPERPIXEL && bitsPerPixel > 0)
        return static_cast<DWORD>(bitsPerPixel);
    return 0xFFFFFFFFu;
}

} // namespace pellix::core

// --- Construction ----------------------------------------------------------------------------

CWinAppEx::CWinAppEx() : CWinApp(nullptr)
{
    // The drive list is built once here; GetFirstCDDrive and GetNextCDDrive only walk it. Content
    // stays LANGUAGE_ALL until SetLanguageKontent resolves it.
    GetCDDrives();
    m_nLanguageInterface = CWinAppEx::GetSystemDefaultLanguageID();
    m_nLanguageKontent = LANGUAGE_ALL;
    // Both hooks route loaded texts through TranslateLoadedText, which means through Translate.
    CStringEx::SetTranslateHook(&TranslateLoadedText);
    pellix::SetTextTranslator(&TranslateLoadedText);
}

CWinAppEx::~CWinAppEx()
{
    DestroyHelpWindows();
    DestroyTranslateDialog();
    UnloadNetworkDriver();
    // Only the current application removes the hooks, so destroying a second CWinAppEx leaves the
    // live one's translation in place.
    if (AfxGetApp() == this) {
        CStringEx::SetTranslateHook(nullptr);
        pellix::SetTextTranslator(nullptr);
    }
}

int CWinAppEx::ExitInstance()
{
    DestroyHelpWindows();
    // DestroyTranslateDialog returns at once when no dialog is held, so the repeat call from the
    // destructor does nothing.
    DestroyTranslateDialog();
    // What the stand-in still holds for the other instance is sent as it goes.
    m_pOtherInstance.reset();
    // The other-instance object is released before the endpoint.
    m_pInstanceEndpoint.reset();
    return CWinApp::ExitInstance();
}

CWinAppEx* AfxGetAppEx()
{
    // Asked each time rather than kept: a test or a restarted application object never leaves a
    // stale pointer behind.
    return dynamic_cast<CWinAppEx*>(AfxGetApp());
}

CString CWinAppEx::GetAppRegistryKey() const
{
    // A null application name leaves only the root, ending in a backslash.
    return CString(kAppKeyRoot) + (m_pszAppName ? m_pszAppName : "");
}

// --- Virtual slots ---------------------------------------------------------------------------

void CWinAppEx::LoadBasePaths()
{
    // A documents root named in the registry leaves paths set before alone; otherwise, and
    // wherever nothing set them, the folders follow the root.
    const CFileName root = pellix::core::DocumentsRoot(GetAppRegistryKey());
    // The documents path is always replaced; the three subfolders only when still empty.
    m_PathDocuments = root;
    if (m_PathTexte.IsEmpty())
        m_PathTexte = pellix::core::TextsFolder(root);
    if (m_PathVorlagen.IsEmpty())
        m_PathVorlagen = pellix::core::TemplatesFolder(root);
    if (m_PathWortlisten.IsEmpty())
        m_PathWortlisten = pellix::core::WordListsFolder(root);
}


CFileName CWinAppEx::GetProfilePath()
{
    APP_TRACE("GetProfilePath");
    // When connected to the network, the profile comes from the overload keyed by the executable
    // name. If that lookup fails, the result is empty rather than the per-user folder.
    if (m_bNetworkConnected) {
        CFileName path;
        CString mode;
        if (GetProfilePath(CString(m_pszExeName ? m_pszExeName : ""), path, mode))
            return path;
        return CFileName();
    }
    return UserDataFolder("Profiles");
}

CFileName CWinAppEx::GetProfileName()
{
    return CFileName();
}

CString CWinAppEx::GetAppGroupName()
{
    return CString();
}

CString CWinAppEx::GetAppName()
{
    if (!m_strAppName.IsEmpty())
        return m_strAppName;
    // Without a name set, the title is string 15000, which an application's own registration
    // overrides.
    return CStringEx(15000u);
}

CFileName CWinAppEx::GetDatabaseDir()
{
    APP_TRACE("GetDatabaseDir");
    return GetBaseDir();
}

CFileName CWinAppEx::GetPathDocuments()
{
    APP_PATH_TRACE("GetPathDocuments", m_PathDocuments);
    return m_PathDocuments;
}

CFileName CWinAppEx::GetPathVorlagen(LANGUAGES_TYPE)
{
    APP_PATH_TRACE("GetPathVorlagen", m_PathVorlagen);
    return m_PathVorlagen;
}

CFileName CWinAppEx::GetPathWortlisten(LANGUAGES_TYPE)
{
    APP_PATH_TRACE("GetPathWortlisten", m_PathWortlisten);
    return m_PathWortlisten;
}

CFileName CWinAppEx::GetPathTexte(LANGUAGES_TYPE)
{
    APP_PATH_TRACE("GetPathTexte", m_PathTexte);
    return m_PathTexte;
}

CFileName CWinAppEx::GetPathTemp()
{
    // A folder set in the member wins; otherwise the per-user fallback is used.
    return m_PathTemp.IsEmpty() ? UserTempFolder() : m_PathTemp;
}

CFileName CWinAppEx::GetPathTrash()
{
    return m_PathTrash.IsEmpty() ? UserDataFolder("Deleted") : m_PathTrash;
}

GUID CWinAppEx::GetClsID()
{
    return m_ClsID;
}

void CWinAppEx::SetClsID(GUID id)
{
    m_ClsID = CGUID(id);
}

CFileName CWinAppEx::GetBaseDir()
{
    APP_TRACE("GetBaseDir");
    // The result is cached: once m_BaseDir is set, neither the registry nor the folder's existence
    // is checked again.
    if (m_BaseDir.IsEmpty()) {
        CRegKey key;
        if (key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ) == ERROR_SUCCESS) {
            char buffer[260] = {};
            // Capacity of the buffer passed to the query.
            ULONG chars = sizeof buffer;
            if (key.QueryStringValue("Path", buffer, &chars) == ERROR_SUCCESS)
                m_BaseDir = FolderFromRegistry(CString(buffer));
        }
        // A registry path that is missing or names no existing folder falls back to the installed
        // data folder, and failing that to ".".
        if (m_BaseDir.IsEmpty() || !m_BaseDir.Exist()) {
            // Tables and help are read from the installation, never from the working folder.
            m_BaseDir = CFileName(CString(pellix::paths::DataDir()));
            if (m_BaseDir.IsEmpty())
                m_BaseDir = ".";
        }
    }
    APP_PATH_TRACE("GetBaseDir", m_BaseDir);
    return m_BaseDir;
}

// --- Folders ---------------------------------------------------------------------------------

CFileName CWinAppEx::GetPathConfigFiles()
{
    APP_PATH_TRACE("GetPathConfigFiles", m_PathConfigFiles);
    return m_PathConfigFiles;
}

CFileName CWinAppEx::GetTempPathA()
{
    char buffer[261] = {};
    const DWORD length = ::GetTempPath(260, buffer);
    // Zero means the call failed; 260 or more means the path did not fit, so both fall through to
    // the per-user temp folder.
    if (length > 0 && length < 260)
        return CFileName(CString(buffer));
    CFileName temp = UserTempFolder();
    if (!temp.Exist())
        CreateDirectoryRecurse(temp, nullptr, TRUE);
    // If creating the folder failed, an empty name is returned instead of a path that does not
    // exist.
    return temp.Exist() ? temp : CFileName();
}

CFileName CWinAppEx::GetAnweisungenDir(LANGUAGES_TYPE lang)
{
    // LANGUAGE_ALL means the interface language here, not the content language. The folder is then
    // named by that language's non-Swiss code.
    if (lang == LANGUAGE_ALL)
        lang = m_nLanguageInterface;
    return GetBaseDir() ^ "Anweisungen" ^ GetLanguageKontentDIC(lang, FALSE);
}

BOOL CWinAppEx::GetRunFromLocalDrive()
{
    APP_TRACE("GetRunFromLocalDrive");
    const CFileName base = GetBaseDir();
    const std::string_view text = base.View();
    // Network-share prefixes in either slash style count as remote without asking the file system.
    if (text.starts_with("\\\\") || text.starts_with("//"))
        return FALSE;
    return OnNetworkFileSystem(base) ? FALSE : TRUE;
}

// --- Identity and version --------------------------------------------------------------------

CGUID CWinAppEx::GetAppGroupID()
{
    return m_AppGroupID;
}

CString CWinAppEx::GetVersion(HINSTANCE module)
{
    char path[260] = {};
    if (::GetModuleFileName(module, path, sizeof path) == 0)
        return CString();
    return ReplaceChar(GetModuleVersion(path, MODULEVERSION_PRODUCTVERSION), ',', '.');
}

CString CWinAppEx::GetCopyright(HINSTANCE module)
{
    char path[260] = {};
    if (::GetModuleFileName(module, path, sizeof path) == 0)
        return CString();
    return ReplaceChar(GetModuleVersion(path, MODULEVERSION_COPYRIGHT), ',', '.');
}

int CWinAppEx::GetBuildNumber()
{
    const int dot = m_strVersion.ReverseFind('.');
    return pellix::core::AtoI(m_strVersion.View().substr(static_cast<size_t>(dot + 1)));
}

CString CWinAppEx::GetArchitecture()
{
#if defined(__aarch64__)
    return "arm64";
#else
    return "x64";
#endif
}

CString CWinAppEx::GetUsername()
{
    return m_strUserName;
}

CString CWinAppEx::GetComputerNameA()
{
    APP_TRACE("GetComputerName");
    char name[256] = {};
    // Passing one byte less keeps the zeroed last byte as a terminator even when the name is cut.
    if (::gethostname(name, sizeof name - 1) != 0)
        return CString();
    return CString(name);
}

// --- Registry reading ------------------------------------------------------------------------

BOOL CWinAppEx::QueryIntFromReg(CRegKey& key, const CString& name, int& value)
{
    DWORD type = REG_NONE;
    DWORD data = 0;
    ULONG size = sizeof data;
    if (key.QueryValue(name, &type, &data, &size) != ERROR_SUCCESS)
        return FALSE;
    // The value is written even when the type is not REG_DWORD, and FALSE is returned then, so
    // callers must check the result before using it.
    value = static_cast<int>(data);
    return type == REG_DWORD ? TRUE : FALSE;
}

BOOL CWinAppEx::QueryStringFromReg(CRegKey& key, const CString& name, CString& value)
{
    char buffer[401] = {};
    DWORD type = REG_NONE;
    // One byte less than the buffer, so the zeroed spare byte terminates whatever is read.
    ULONG size = 400;
    const LONG result = key.QueryValue(name, &type, buffer, &size);
    value = CString(buffer);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return FALSE;
    // The text is copied even on failure. TRUE requires that the stored data ends in its own
    // terminator: "abc" stored with its zero (size 4) passes, the same bytes without it do not.
    return size > 0 && buffer[size - 1] == '\0' ? TRUE : FALSE;
}

// --- CD drives -------------------------------------------------------------------------------

void CWinAppEx::GetCDDrives()
{
    // Every drive path gets a trailing "/".
    const std::vector<std::string> drives = pellix::paths::OpticalDrives();
    m_nCDDrives = static_cast<int>(drives.size());
    m_pCDDrives = std::make_unique<CString[]>(drives.size());
    for (size_t i = 0; i < drives.size(); ++i)
        m_pCDDrives[i] = CFileName(pellix::FromUtf8(drives[i])) + "/";
}

int CWinAppEx::GetCDDriveCount()
{
    return m_nCDDrives;
}

const CString CWinAppEx::GetFirstCDDrive()
{
    APP_TRACE("GetFirstCDDrive");
    // Restarts the walk. Example with drives A and B: first gives A, next gives B, the next call
    // gives an empty string.
    m_nNextCDDrive = 1;
    return m_nCDDrives > 0 ? m_pCDDrives[0] : CString();
}

const CString CWinAppEx::GetNextCDDrive()
{
    // An out-of-range cursor, including the end of the list, gives an empty string and does not
    // advance.
    if (m_nNextCDDrive < 0 || m_nNextCDDrive >= m_nCDDrives)
        return CString();
    return m_pCDDrives[m_nNextCDDrive++];
}

// --- Screen ----------------------------------------------------------------------------------

double CWinAppEx::GetScalingfactor()
{
    // Equals the global factor times GetMonitorSize()/17. Example: a size of 34 doubles the global
    // factor.
    return ::GetScalingfactor() / (17.0 / static_cast<double>(GetMonitorSize()));
}

DWORD CWinAppEx::GetDisplaySettings(displayDataType type)
{
    APP_TRACE("GetDisplaySettings");
    // In a core-only application there is no primary screen, and the all-ones value is returned.
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QScreen* screen = gui ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return 0xFFFFFFFFu;
    // The refresh rate is rounded to the nearest whole number: 59.94 plus 0.5 truncates to 60.
    return pellix::core::DisplaySettingFrom(type, static_cast<int>(screen->refreshRate() + 0.5), screen->depth());
}

// --- Settings migration ----------------------------------------------------------------------

BOOL CWinAppEx::CheckAndTransferOptions()
{
    // Copies values from the 32-bit registry view of the application key into the native key, only
    // when migration is enabled. FALSE means either key could not be opened.
    if (!m_bMigrateOptions)
        return FALSE;
    CRegKey target;
    if (target.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) !=
        ERROR_SUCCESS)
        return FALSE;
    CRegKey source;
    const CString sourcePath =
        CString("SOFTWARE\\WOW6432Node\\Morvath Applications\\") + (m_pszAppName ? m_pszAppName : "");
    if (source.Open(HKEY_LOCAL_MACHINE, sourcePath, KEY_READ) != ERROR_SUCCESS)
        return FALSE;

    DWORD values = 0;
    DWORD maxData = 0;
    // If the key's sizes cannot be read, nothing is copied, yet TRUE is returned because both keys
    // opened.
    if (RegQueryInfoKey(source, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, &maxData,
                        nullptr, nullptr) != ERROR_SUCCESS)
        return TRUE;
    // 16384 characters holds the largest registry value name including its terminator.
    std::vector<char> name(16384);
    std::vector<BYTE> data(static_cast<size_t>(maxData) + 1);
    for (DWORD index = 0; index < values; ++index) {
        // Both sizes are reset on each pass because RegEnumValue overwrites them with the lengths
        // it read.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = REG_NONE;
        DWORD dataSize = maxData;
        std::fill(data.begin(), data.end(), BYTE(0));
        if (RegEnumValue(source, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) !=
            ERROR_SUCCESS)
            continue;
        if (type == REG_SZ) {
            // "Path" is skipped, compared without case, so the copy never overrides the
            // installation folder that GetBaseDir reads.
            if (pellix::Cp1252CompareNoCase(std::string_view(name.data(), nameLength), "Path") == 0)
                continue;
            // The text up to its terminator (the spare byte after the data ends it when the
            // stored value has none).
            target.SetStringValue(name.data(), reinterpret_cast<const char*>(data.data()), REG_SZ);
        } else if (type == REG_DWORD && dataSize == sizeof(DWORD)) {
            DWORD value = 0;
            std::memcpy(&value, data.data(), sizeof value);
            target.SetDWORDValue(name.data(), value);
        }
    }
    return TRUE;
}

// --- Language numbers, codes and names -------------------------------------------------------

CString CWinAppEx::GetLanguageKontentDIC(LANGUAGES_TYPE lang, BOOL swiss)
{
    if (lang == LANGUAGE_ALL)
        lang = m_nLanguageKontent;
    // Returns the code of the given language, or of the content language for LANGUAGE_ALL.
    return pellix::core::LanguageCode(lang, swiss);
}

CString CWinAppEx::GetLanguageName(LANGUAGES_TYPE lang)
{
    // LANGUAGE_ALL is named by resource string 27103 rather than by a language.
    if (lang == LANGUAGE_ALL)
        return CStringEx(27103u);
    return pellix::core::LanguageDisplayName(lang);
}

CString CWinAppEx::GetLanguageName()
{
    return GetLanguageName(m_nLanguageKontent);
}

CString CWinAppEx::GetLanguageName(const CString& hexNumber)
{
    // The text is read as hexadecimal, so "0A" names language 10.
    return GetLanguageName(static_cast<LANGUAGES_TYPE>(htoi(hexNumber)));
}

LANGUAGES_TYPE CWinAppEx::GetLanguageID(CString text)
{
    // An empty text maps the interface language's own name back to its number.
    if (text.IsEmpty())
        text = GetLanguageName(m_nLanguageInterface);
    return pellix::core::LanguageFromText(text);
}

BOOL CWinAppEx::GetLanguageUsesPresegment(LANGUAGES_TYPE lang)
{
    if (lang == LANGUAGE_ALL)
        lang = m_nLanguageKontent;
    return pellix::core::LanguageUsesPresegment(lang);
}

// --- Installed languages ---------------------------------------------------------------------

BOOL CWinAppEx::GetLanguageInstalled(LANGUAGES_TYPE lang)
{
    // Only the two German content languages are offered; every other language is reported as not
    // installed.
    return lang == LANGUAGE_GERMAN || lang == LANGUAGE_SWISS_GERMAN ? TRUE : FALSE;
}

LANGUAGES_TYPE CWinAppEx::GetKontentDefaultLanguageID()
{
    return LANGUAGE_ALL;
}

LANGUAGES_TYPE CWinAppEx::GetSystemDefaultLanguageID()
{
    return pellix::core::LanguageFromLangId(pellix::core::SystemDefaultLangId());
}

BOOL CWinAppEx::IsLanguageInstalled(LANGUAGES_TYPE lang, BOOL dictionary)
{
    const CString code = pellix::core::LanguageCode(lang, FALSE);
    if (!dictionary) {
        // For the interface, the German variants need no table and always count as installed;
        // others need their table file.
        if (lang == LANGUAGE_GERMAN_NEUTRAL || lang == LANGUAGE_GERMAN || lang == LANGUAGE_SWISS_GERMAN)
            return TRUE;
        return FindTableFile(code).Exist();
    }
    // Nothing on Linux lists the dictionaries in the registry: a content language the application
    // offers counts as installed when its syllable dictionary lies in the installation.
    if (GetLanguageInstalled(lang) && (GetBaseDir() ^ "DIC" ^ "HyphenationLists" ^ ("hyph_" + code + ".dic")).Exist())
        return TRUE;
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey() + "\\Hyphora\\DIC", KEY_READ) != ERROR_SUCCESS)
        return FALSE;
    // This loop has no end condition; it ends only through the returns inside it.
    for (DWORD index = 0;; ++index) {
        char name[1000] = {};
        BYTE data[1000] = {};
        DWORD nameLength = sizeof name;
        DWORD dataSize = sizeof data;
        DWORD type = REG_NONE;
        const LONG result = RegEnumValue(key, index, name, &nameLength, nullptr, &type, data, &dataSize);
        // A value too long for the buffers is passed over; any other failure (the key deleted
        // meanwhile) ends the walk rather than asking for the same index forever.
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            return FALSE;
        if (type == REG_DWORD && nameLength > 0 &&
            pellix::Cp1252CompareNoCase(std::string_view(name, nameLength), code.View()) == 0)
            return TRUE;
    }
}

CString CWinAppEx::GetInstalledLanguages(BOOL dictionary)
{
    CString list;
    // Walks every language number from LANGUAGE_GERMAN up to, but not including, LANGUAGE_ALL.
    // Each installed name is followed by ";", giving "A;B;".
    for (LANGUAGES_TYPE lang = LANGUAGE_GERMAN; lang < LANGUAGE_ALL; lang++)
        if (IsLanguageInstalled(lang, dictionary))
            list += GetLanguageName(lang) + ";";
    return list;
}

CFileName CWinAppEx::FindTableFile(const CString& code)
{
    const CFileName base = GetBaseDir();
    const CString wanted = code + ".csv";
    const CFileName exact = base ^ wanted;
    if (exact.Exist())
        return exact;
    // Tables copied from Windows media may be spelt in another case.
    std::error_code error;
    // The error_code form turns an unreadable folder into an empty walk instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(pellix::core::DiskPath(base), error)) {
        const CString name = pellix::FromUtf8(entry.path().filename().string());
        if (pellix::Cp1252CompareNoCase(name.View(), wanted.View()) == 0)
            return base ^ name;
    }
    // When nothing matches, the exact path is returned even though it does not exist, so the
    // caller's read fails.
    return exact;
}

// --- Setting the languages -------------------------------------------------------------------

// A fresh installation's machine hive has no application key yet: it is made here, so the choice
// is found at the next start. A user who may not write the machine file gets it in the per-user
// overlay, where reads of the machine hive look first.
static void StoreLanguage(const CString& appKey, const char* valueName, LANGUAGES_TYPE lang)
{
    CRegKey key;
    // Create opens the key or makes it; a failure leaves the choice unstored without any report.
    if (key.Create(HKEY_LOCAL_MACHINE, appKey) == ERROR_SUCCESS)
        key.SetDWORDValue(valueName, static_cast<DWORD>(lang));
}

BOOL CWinAppEx::SetLanguageInterface(LANGUAGES_TYPE lang)
{
    // Both maps are cleared first, so no entry of the previous language survives a switch, even to
    // German.
    m_mapTranslate.RemoveAll();
    m_mapGerman.RemoveAll();
    m_nLanguageInterface = lang;
    // LANGUAGE_ALL stores nothing. It takes the stored choice if present, otherwise the system
    // default.
    if (lang == LANGUAGE_ALL) {
        m_nLanguageInterface = GetSystemDefaultLanguageID();
        CRegKey key;
        int stored = 0;
        if (key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ) == ERROR_SUCCESS &&
            QueryIntFromReg(key, "SpracheInterface", stored))
            m_nLanguageInterface = static_cast<LANGUAGES_TYPE>(stored);
    } else {
        StoreLanguage(GetAppRegistryKey(), "SpracheInterface", lang);
    }
    pellix::core::InstallToolkitTranslation(m_nLanguageInterface);
    // Both German numbers show the texts as written: no table, no translation.
    const bool german = m_nLanguageInterface == LANGUAGE_GERMAN || m_nLanguageInterface == LANGUAGE_GERMAN_NEUTRAL;
    // Swiss German keeps translation enabled; Translate applies Swiss spelling to it without any
    // table.
    m_bTranslateEnable = german ? FALSE : TRUE;
    if (german || m_nLanguageInterface == LANGUAGE_SWISS_GERMAN)
        return TRUE;

    CStringEx table;
    if (!table.ReadFromFile(FindTableFile(pellix::core::LanguageCode(m_nLanguageInterface, FALSE)), TRUE)) {
        // A missing or unreadable table turns translation off, so texts stay German, and returns
        // FALSE.
        m_bTranslateEnable = FALSE;
        return FALSE;
    }
    pellix::core::ParseTranslationTable(table.View(), [this](const CString& german, const CString& translation) {
        SetTranslationItem(german, translation);
    });
    m_bTranslateEnable = TRUE;
    return TRUE;
}

BOOL CWinAppEx::SetLanguageKontent(LANGUAGES_TYPE lang)
{
    // The wait cursor lasts until the function returns.
    CWaitCursor wait;
    // The learner's choice (or the start's) ends any task's language.
    m_bTaskLanguageKontent = 0;
    m_nLanguageKontent = lang;
    CRegKey key;
    if (lang == LANGUAGE_ALL) {
        // This class's default is LANGUAGE_ALL; a stored "SpracheKontent" value replaces it.
        m_nLanguageKontent = GetKontentDefaultLanguageID();
        // Reading needs no write access: a normal user may only read the machine key.
        int stored = 0;
        if (key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ) == ERROR_SUCCESS &&
            QueryIntFromReg(key, "SpracheKontent", stored))
            m_nLanguageKontent = static_cast<LANGUAGES_TYPE>(stored);
    } else {
        StoreLanguage(GetAppRegistryKey(), "SpracheKontent", lang);
    }
    return TRUE;
}

void CWinAppEx::SetTaskLanguageKontent(LANGUAGES_TYPE lang)
{
    // Only the first task call saves the learner's language, so nested calls cannot overwrite it.
    if (!m_bTaskLanguageKontent) {
        m_nOwnLanguageKontent = m_nLanguageKontent;
        m_bTaskLanguageKontent = 1;
    }
    m_nLanguageKontent = lang;
}

BOOL CWinAppEx::EndTaskLanguageKontent()
{
    if (!m_bTaskLanguageKontent)
        return FALSE;
    m_bTaskLanguageKontent = 0;
    // Example: own language A and task language B gives TRUE and restores A. A task set to A
    // itself gives FALSE.
    const BOOL changed = m_nLanguageKontent != m_nOwnLanguageKontent;
    m_nLanguageKontent = m_nOwnLanguageKontent;
    return changed;
}

BOOL CWinAppEx::SetLanguage(LANGUAGES_TYPE interfaceLang, LANGUAGES_TYPE contentLang)
{
    CWaitCursor wait;
    SetLanguageInterface(interfaceLang);
    // The interface result is dropped; only the content setting's result is returned.
    return SetLanguageKontent(contentLang);
}

// --- Translation -----------------------------------------------------------------------------

BOOL CWinAppEx::SetTranslationItem(CString german, CString translation)
{
    german = pellix::core::UnescapeTranslationText(german);
    translation = pellix::core::UnescapeTranslationText(translation);
    // A repeated German key keeps its last translation. The reverse map lets an already-translated
    // text be recognised later.
    m_mapTranslate[german] = translation;
    m_mapGerman[translation] = german;
    return TRUE;
}

BOOL CWinAppEx::Translate(CString& text)
{
    // TRUE means the text was handled, even if unchanged. FALSE means translation is off or the
    // text is in neither map.
    if (!m_bTranslateEnable)
        return FALSE;
    if (m_nLanguageInterface == LANGUAGE_SWISS_GERMAN) {
        pellix::core::ApplySwissSpelling(text);
        return TRUE;
    }
    CString value;
    if (!m_mapTranslate.Lookup(text, value))
        return m_mapGerman.PLookup(text) ? TRUE : FALSE;
    if (value == pellix::core::kTranslationSilent) {
        if (!m_bShowSilentEntries)
            return TRUE;
        // With silent entries shown, the modal dialog asks for the translation, and the map is
        // read again afterwards. If the entry is still silent, the German text is kept.
        OpenTranslateDialog(text);
        if (!m_mapTranslate.Lookup(text, value) || value == pellix::core::kTranslationSilent)
            return TRUE;
    }
    // An empty translation or the keep-German mark leaves the German text in place.
    if (value.IsEmpty() || value == pellix::core::kTranslationKeepGerman)
        return TRUE;
    text = value;
    return TRUE;
}

BOOL CWinAppEx::Translate(CComboBox* box)
{
    if (!box)
        return FALSE;
    const int selected = box->GetCurSel();
    CString text;
    box->GetWindowText(text);
    if (Translate(text))
        box->SetWindowText(text);
    const int count = box->GetCount();
    for (int i = 0; i < count; ++i) {
        CString item;
        box->GetLBText(i, item);
        if (item.IsEmpty() || !Translate(item))
            continue;
        const DWORD_PTR data = box->GetItemData(i);
        // Deleting an item drops its item data, so the data is saved before and restored after the
        // item is reinserted at the same index.
        box->DeleteString(static_cast<UINT>(i));
        box->InsertString(i, item);
        box->SetItemData(i, data);
    }
    // Reinserting items can move the selection, so the saved index is set again.
    box->SetCurSel(selected);
    return TRUE;
}

BOOL CWinAppEx::Translate(CMenu* menu)
{
    return pellix::core::TranslateMenuTree(menu, [this](CString& text) { return Translate(text); });
}

void CWinAppEx::TranslateWindowText(CWnd* wnd)
{
    CString text;
    wnd->GetWindowText(text);
    // Empty captions are skipped, so they are never looked up.
    if (!text.IsEmpty() && Translate(text))
        wnd->SetWindowText(text);
}

BOOL CWinAppEx::Translate(CWnd* wnd)
{
    if (!wnd)
        return FALSE;
    // An excluded window is left untouched but still reported as handled.
    if (m_mapNoTranslation.PLookup(wnd))
        return TRUE;
    TranslateWindowText(wnd);
    // Only direct children are walked. Combo boxes get their list translated item by item; other
    // controls only their text.
    for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT)) {
        if (m_mapNoTranslation.PLookup(child))
            continue;
        if (child->IsKindOf(RUNTIME_CLASS(CComboBox)))
            Translate(static_cast<CComboBox*>(child));
        else
            TranslateWindowText(child);
    }
    return TRUE;
}

void CWinAppEx::SetWndNoTranslation(CWnd* wnd)
{
    // A null window clears the whole exclusion list.
    if (!wnd)
        m_mapNoTranslation.RemoveAll();
    else
        m_mapNoTranslation[wnd] = 1;
}

BOOL CWinAppEx::SetTranslateEnable(BOOL enable)
{
    // Returning the old state allows a save-and-restore pattern: old = SetTranslateEnable(FALSE),
    // work, then SetTranslateEnable(old).
    const BOOL previous = m_bTranslateEnable;
    m_bTranslateEnable = enable;
    return previous;
}

INT_PTR CWinAppEx::GetNTranslations()
{
    // Counts German keys, including silent and keep-German entries.
    return m_mapTranslate.GetCount();
}

BOOL CWinAppEx::OpenTranslateDialog(CString& text)
{
    // Without the window layer (a tool run headless) there is no dialog to show.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    // An empty text shows the one modeless dialog, creating it on first use and reusing it after
    // that. This path always returns FALSE.
    if (text.IsEmpty()) {
        if (!m_pTranslateDlg) {
            m_pTranslateDlg = new CUebersetzungDlg(nullptr);
            if (!m_pTranslateDlg->Create(CUebersetzungDlg::IDD, nullptr)) {
                delete m_pTranslateDlg;
                m_pTranslateDlg = nullptr;
                return FALSE;
            }
        }
        m_pTranslateDlg->ShowWindow(SW_SHOW);
        return FALSE;
    }
    // A given text first destroys the modeless dialog, then asks modally. TRUE comes only from
    // IDOK.
    DestroyTranslateDialog();
    CUebersetzungDlg dlg(nullptr);
    dlg.m_strGerman = text;
    return dlg.DoModal() == IDOK ? TRUE : FALSE;
}

void CWinAppEx::DestroyTranslateDialog()
{
    if (!m_pTranslateDlg)
        return;
    if (m_pTranslateDlg->GetSafeHwnd())
        m_pTranslateDlg->DestroyWindow();
    delete m_pTranslateDlg;
    m_pTranslateDlg = nullptr;
}

BOOL CWinAppEx::SaveLanguageData()
{
    // Always FALSE; nothing is written.
    return FALSE;
}

// --- One text through another language's table ----------------------------------------------

BOOL CWinAppEx::TranslateWithLanguageTable(CString& text, LANGUAGES_TYPE lang)
{
    // Leaves the loaded maps untouched; the table is read again on every call.
    if (lang == LANGUAGE_GERMAN || lang == LANGUAGE_GERMAN_NEUTRAL)
        return FALSE;
    const CString before = text;
    if (lang == LANGUAGE_SWISS_GERMAN) {
        pellix::core::ApplySwissSpelling(text);
        return text != before ? TRUE : FALSE;
    }
    CStringEx table;
    if (!table.ReadFromFile(FindTableFile(pellix::core::LanguageCode(lang, FALSE)), FALSE))
        return FALSE;
    CString found;
    bool have = false;
    pellix::core::ParseTranslationTable(table.View(), [&](const CString& german, const CString& translation) {
        // The first matching German entry wins here, whereas loading through SetTranslationItem
        // keeps the last one.
        if (!have && pellix::core::UnescapeTranslationText(german) == before) {
            found = pellix::core::UnescapeTranslationText(translation);
            have = true;
        }
    });
    // Empty translations and both marks count as no translation, so the text stays unchanged and
    // FALSE is returned.
    if (!have || found.IsEmpty() || found == pellix::core::kTranslationKeepGerman || found == pellix::core::kTranslationSilent)
        return FALSE;
    text = found;
    return TRUE;
}
