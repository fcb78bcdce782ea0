#pragma once
// The registry: a typed store of keys and values in two hives, each kept in a text file.
//
// Files (environment overrides in brackets, for tests and unusual installations):
//   HKEY_LOCAL_MACHINE  <prefix>/etc/pellix/machine.reg, or /etc/pellix/machine.reg for the
//                       prefix /usr: the administrator's values       [PELLIX_REGISTRY_MACHINE]
//                       over <prefix>/lib/pellix/machine.reg, what the installation registered;
//                       the program writes neither (without PELLIX_REGISTRY_MACHINE)
//   its per-user overlay  $XDG_CONFIG_HOME/pellix/machine-overlay.reg  [PELLIX_REGISTRY_OVERLAY]
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/pellix/user.reg               [PELLIX_REGISTRY_USER]
// PELLIX_REGISTRY_DIR puts all three files into one folder. PELLIX_REGISTRY_MACHINE_READONLY=1
// treats the machine file as not writable (as it is for a normal user).
//
// Machine values that the user may not write go to the overlay; reads of the machine hive look
// in the overlay first, so an administrator's values are the defaults for every user.
// Several processes may share the files: every access re-reads a file another process has
// replaced, and every change is a read-modify-write under an flock on "<file>.lock", written to
// a temporary file and renamed over the hive.
//
// Key paths keep their Windows spelling ('\' separated) and compare case-insensitively
// (Windows-1252 case tables); so do value names. REG_EXPAND_SZ is never expanded.
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

typedef DWORD REGSAM;
typedef LONG LSTATUS;
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u
#define REG_QWORD_LITTLE_ENDIAN 11u

#define REG_OPTION_RESERVED 0x0u
#define REG_OPTION_NON_VOLATILE 0x0u
#define REG_OPTION_VOLATILE 0x1u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_WOW64_RES 0x0300u
#define KEY_READ 0x20019u
#define KEY_EXECUTE 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu
#define DELETE_ACCESS 0x10000u

#ifndef ERROR_BADDB
#define ERROR_BADDB 1009L
#endif
#ifndef ERROR_BADKEY
#define ERROR_BADKEY 1010L
#endif
#ifndef ERROR_CANTOPEN
#define ERROR_CANTOPEN 1011L
#endif
#ifndef ERROR_CANTREAD
#define ERROR_CANTREAD 1012L
#endif
#ifndef ERROR_CANTWRITE
#define ERROR_CANTWRITE 1013L
#endif
#ifndef ERROR_REGISTRY_IO_FAILED
#define ERROR_REGISTRY_IO_FAILED 1016L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

namespace pellix::registry {

enum class Hive { LocalMachine, CurrentUser };

struct HiveFiles {
    std::string machine;
    // Read-only registrations of the installation under the machine file (empty: none).
    std::string machineDefaults;
    std::string overlay;
    std::string user;
    // Whether the machine file may be written; unset: decided by the file system.
    int machineWritable = -1; // -1 auto, 0 no, 1 yes
    // The places of the file comment above, after the environment overrides.
    static HiveFiles FromEnvironment();
    // Scratch hives in one folder (tests, tools): "machine.reg", "overlay.reg" and "user.reg".
    static HiveFiles InFolder(const std::string& folder, int machineWritable = -1);
};

struct KeyInfo {
    DWORD subKeys = 0;
    DWORD maxSubKeyLen = 0;    // characters, no terminator
    DWORD values = 0;
    DWORD maxValueNameLen = 0; // characters, no terminator
    DWORD maxValueLen = 0;     // bytes
};

struct ValueData {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

class HiveFile;

// The typed store over the hive files. All calls are thread-safe. Paths are Windows-1252 key
// paths below the hive's root ("SOFTWARE\Vendor\App"); "" is the root. Results are Windows
// error codes.
class RegistryStore {
public:
    explicit RegistryStore(HiveFiles files);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const HiveFiles& Files() const noexcept { return m_files; }

    bool KeyExists(Hive hive, std::string_view path);
    // `created` tells whether the key (or a key on its way) was new.
    LONG CreateKey(Hive hive, std::string_view path, bool* created);
    LONG QueryValue(Hive hive, std::string_view path, std::string_view name, ValueData* out);
    LONG SetValue(Hive hive, std::string_view path, std::string_view name, DWORD type, const BYTE* data,
                  size_t size);
    LONG DeleteValue(Hive hive, std::string_view path, std::string_view name);
    // Without `recursive`, a key with sub-keys is refused (ERROR_ACCESS_DENIED). Deleting the root
    // is refused.
    LONG DeleteKey(Hive hive, std::string_view path, bool recursive);
    // Removes all values and sub-keys of a key, keeping the key.
    LONG ClearKey(Hive hive, std::string_view path);
    // Values in creation order (overlay values first), sub-keys in case-insensitive name order.
    LONG EnumValue(Hive hive, std::string_view path, DWORD index, std::string* name, ValueData* out);
    LONG EnumKey(Hive hive, std::string_view path, DWORD index, std::string* name);
    LONG QueryInfo(Hive hive, std::string_view path, KeyInfo* info);

private:
    bool MachineWritable();
    HiveFile& FileFor(Hive hive);

    HiveFiles m_files;
    std::mutex m_mutex;
    std::unique_ptr<HiveFile> m_machine;
    std::unique_ptr<HiveFile> m_overlay;
    std::unique_ptr<HiveFile> m_user;
};

// A hive file's text as it is written back after reading: unreadable lines dropped (counted in
// `badLines`), values in the canonical form. Reading the result again gives the same text.
std::string NormalizeHiveText(std::string_view text, size_t* badLines = nullptr);

// The store behind the Reg... calls, made from HiveFiles::FromEnvironment() on first use.
RegistryStore& DefaultStore();
// Installs a store for the Reg... calls (tests), or with null goes back to the environment's
// places on next use. Open key handles stay valid: they name a hive and a path, not a store.
void SetDefaultStore(std::unique_ptr<RegistryStore> store);

} // namespace pellix::registry

// --- The Windows calls ---------------------------------------------------------------------------

LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                    LPDWORD lpdwDisposition);
LONG RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LONG RegCloseKey(HKEY hKey);
LONG RegFlushKey(HKEY hKey);
// Type and size in bytes (a string's size includes its terminator as it was stored). With a null
// lpData only the size is returned; a too small buffer gives ERROR_MORE_DATA and the size.
LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData);
LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
// Refuses a key that has sub-keys (ERROR_ACCESS_DENIED).
LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);
LONG RegDeleteKeyEx(HKEY hKey, LPCSTR lpSubKey, REGSAM samDesired, DWORD Reserved);
// The sub-key with everything below it; with a null or empty lpSubKey, everything below hKey
// (hKey itself stays).
LONG RegDeleteTree(HKEY hKey, LPCSTR lpSubKey);
// The sub-key with everything below it.
LONG SHDeleteKey(HKEY hKey, LPCSTR pszSubKey);
// Name lengths in characters: in, the buffer size; out, the length without the terminator.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                  LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);
LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     LPFILETIME lpftLastWriteTime);

// --- ATL's key wrapper ---------------------------------------------------------------------------

class CRegKey {
public:
    CRegKey() noexcept = default;
    explicit CRegKey(HKEY hKey) noexcept : m_hKey(hKey) {}
    CRegKey(CRegKey&& other) noexcept;
    CRegKey& operator=(CRegKey&& other) noexcept;
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    ~CRegKey();

    operator HKEY() const noexcept { return m_hKey; }

    LONG Open(HKEY hKeyParent, LPCSTR lpszKeyName, REGSAM samDesired = KEY_READ | KEY_WRITE);
    LONG Create(HKEY hKeyParent, LPCSTR lpszKeyName, LPSTR lpszClass = nullptr,
                DWORD dwOptions = REG_OPTION_NON_VOLATILE, REGSAM samDesired = KEY_READ | KEY_WRITE,
                LPSECURITY_ATTRIBUTES lpSecAttr = nullptr, LPDWORD lpdwDisposition = nullptr);
    LONG Close();
    void Attach(HKEY hKey);
    HKEY Detach() noexcept;
    LONG Flush() { return RegFlushKey(m_hKey); }

    LONG QueryValue(LPCSTR pszValueName, DWORD* pdwType, void* pData, ULONG* pnBytes);
    // The older forms: a DWORD value; a string value with the size in characters.
    LONG QueryValue(DWORD& dwValue, LPCSTR lpszValueName);
    LONG QueryValue(LPSTR szValue, LPCSTR lpszValueName, DWORD* pdwCount);
    // The typed queries: a value of another type is ERROR_INVALID_DATA.
    LONG QueryDWORDValue(LPCSTR pszValueName, DWORD& dwValue);
    LONG QueryQWORDValue(LPCSTR pszValueName, ULONGLONG& qwValue);
    // REG_SZ or REG_EXPAND_SZ; *pnChars counts the terminator, which the stored value must have.
    LONG QueryStringValue(LPCSTR pszValueName, LPSTR pszValue, ULONG* pnChars);
    LONG QueryMultiStringValue(LPCSTR pszValueName, LPSTR pszValue, ULONG* pnChars);
    LONG QueryBinaryValue(LPCSTR pszValueName, void* pValue, ULONG* pnBytes);

    LONG SetValue(LPCSTR pszValueName, DWORD dwType, const void* pValue, ULONG nBytes);
    LONG SetValue(DWORD dwValue, LPCSTR lpszValueName);
    LONG SetValue(LPCSTR lpszValue, LPCSTR lpszValueName = nullptr, bool bMulti = false, int nValueLen = -1);
    LONG SetKeyValue(LPCSTR lpszKeyName, LPCSTR lpszValue, LPCSTR lpszValueName = nullptr);
    LONG SetDWORDValue(LPCSTR pszValueName, DWORD dwValue);
    LONG SetQWORDValue(LPCSTR pszValueName, ULONGLONG qwValue);
    // dwType REG_SZ or REG_EXPAND_SZ; the terminator is stored.
    LONG SetStringValue(LPCSTR pszValueName, LPCSTR pszValue, DWORD dwType = REG_SZ);
    // pszValue: strings each ending in NUL, the list ending in a second NUL.
    LONG SetMultiStringValue(LPCSTR pszValueName, LPCSTR pszValue);
    LONG SetBinaryValue(LPCSTR pszValueName, const void* pValue, ULONG nBytes);

    LONG DeleteValue(LPCSTR lpszValue);
    LONG DeleteSubKey(LPCSTR lpszSubKey);
    LONG RecurseDeleteKey(LPCSTR lpszKey);
    LONG EnumKey(DWORD iIndex, LPSTR pszName, LPDWORD pnNameLength, FILETIME* pftLastWriteTime = nullptr);

    HKEY m_hKey = nullptr;
    REGSAM m_samWOW64 = 0;
    void* m_pTM = nullptr; // transactions: not offered, always null
};
