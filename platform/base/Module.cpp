/*
 * Maps Windows library calls onto the dynamic loader. A library name becomes a list of candidate
 * .so file names, which are searched for in the program's library folders and opened with dlopen,
 * and the handle is handed out as an HMODULE. Handles given out are recorded in g_known under
 * g_mutex, with the number of loads still to free. GetProcAddress, ModulePath and FreeLibrary
 * refuse handles not recorded there. GetModuleHandle and ModuleFromAddress record already loaded
 * objects with a count of zero.
 */
#include "platform/base/Module.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace {

std::mutex g_mutex;
// Handles this layer gave out, with their outstanding LoadLibrary counts: any other value is
// refused instead of being handed to the dynamic loader.
std::unordered_map<void*, int> g_known;
// Per thread, so a failure on one thread never replaces the message another thread reads through
// LastLoadError.
thread_local std::string t_loadError;

// Opened once and never closed, so the program's handle stays the same for the run and FreeLibrary
// can ignore it.
void* ProgramHandle()
{
    static void* const handle = dlopen(nullptr, RTLD_LAZY);
    return handle;
}

bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() >= n && pellix::Cp1252CompareNoCase(std::string_view(s).substr(s.size() - n), suffix) == 0;
}

// The file names a Windows library name stands for.
std::vector<std::string> CandidateNames(const std::string& base)
{
    // For "Foo.DLL" the list is libFoo.so, Foo.so, libfoo.so, foo.so. A stem already in lower case
    // gives only two names, since add drops duplicates.
    std::vector<std::string> names;
    auto add = [&](std::string n) {
        if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(std::move(n));
    };
    if (EndsWithNoCase(base, ".so")) {
        add(base);
        return names;
    }
    std::string stem = base;
    if (EndsWithNoCase(stem, ".dll"))
        stem.resize(stem.size() - 4);
    else if (stem.find('.') != std::string::npos) {
        add(base);
        return names;
    }
    std::string lower = stem;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& s : {stem, lower}) {
        add("lib" + s + ".so");
        add(s + ".so");
    }
    return names;
}

// Splits the native form at the last '/'. "/usr/lib/x" gives "/usr/lib" and "x"; "/x" gives "/",
// so that Join writes "/x" and not "//x"; a bare name gives an empty dir.
void SplitName(LPCSTR name, std::string& dir, std::string& base)
{
    const std::string native = pellix::ToNativePath(name);
    const size_t slash = native.find_last_of('/');
    if (slash == std::string::npos) {
        dir.clear();
        base = native;
    } else {
        dir = slash == 0 ? "/" : native.substr(0, slash);
        base = native.substr(slash + 1);
    }
}

bool IsFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Join(const std::string& dir, const std::string& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

struct FindLoaded {
    const std::vector<std::string>* names;
    std::string found;
};

// Returning 1 stops dl_iterate_phdr at the first named object whose base file name equals a
// candidate; objects without a name are passed over.
int MatchLoaded(struct dl_phdr_info* info, size_t, void* data)
{
    auto* f = static_cast<FindLoaded*>(data);
    if (!info->dlpi_name || !*info->dlpi_name)
        return 0;
    const std::string path = info->dlpi_name;
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const std::string& n : *f->names) {
        if (base == n) {
            f->found = path;
            return 1;
        }
    }
    return 0;
}

} // namespace

// A program in "/opt/p/bin" gets "/opt/p/lib/pellix" when that folder exists, and one in "/bin"
// gets "/lib/pellix". Otherwise, or for an empty program folder, the program's folder is returned
// as it is.
std::string pellix::ProgramLibraryDir()
{
    const std::string dir = pellix::paths::ProgramDir();
    if (dir.empty())
        return dir;
    const size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && dir.compare(slash + 1, std::string::npos, "bin") == 0) {
        const std::string installed = (slash == 0 ? std::string() : dir.substr(0, slash)) + "/lib/pellix";
        struct stat st {};
        if (stat(installed.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return installed;
    }
    return dir;
}

// Folders are tried in order, and within each folder the candidates in CandidateNames order. The
// first regular file wins, and an empty folder is skipped.
std::string pellix::FindLibraryFile(LPCSTR lpLibFileName)
{
    if (!lpLibFileName || !*lpLibFileName)
        return {};
    std::string dir, base;
    SplitName(lpLibFileName, dir, base);
    std::vector<std::string> folders;
    if (!dir.empty()) {
        folders.push_back(dir);
    } else {
        folders.push_back(pellix::ProgramLibraryDir());
        // The installation's folder is the same one unless PELLIX_PREFIX names another prefix.
        const std::string libDir = pellix::paths::InstallLibDir();
        if (libDir != folders.front())
            folders.push_back(libDir);
    }
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        for (const std::string& name : CandidateNames(base)) {
            const std::string path = Join(folder, name);
            if (IsFile(path))
                return path;
        }
    }
    return {};
}

// dlopen of an already loaded file returns the same handle and raises the loader's count. g_known
// therefore counts each successful call, so that FreeLibrary can close exactly as often. The
// handle and flag arguments are ignored.
HMODULE LoadLibraryEx(LPCSTR lpLibFileName, HANDLE, DWORD)
{
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    t_loadError.clear();
    const std::string path = pellix::FindLibraryFile(lpLibFileName);
    if (path.empty()) {
        t_loadError = std::string("no library file for ") + lpLibFileName;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // RTLD_NOW makes unresolved symbols fail here, where dlerror's message is kept. RTLD_LOCAL
    // keeps this library's symbols from serving libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* err = dlerror();
        t_loadError = err ? err : "cannot load " + path;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    ++g_known[handle];
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HMODULE>(handle);
}

HMODULE LoadLibrary(LPCSTR lpLibFileName) { return LoadLibraryEx(lpLibFileName, nullptr, 0); }

HMODULE LoadLibraryA(LPCSTR lpLibFileName) { return LoadLibraryEx(lpLibFileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE hLibModule)
{
    void* handle = reinterpret_cast<void*>(hLibModule);
    if (handle && handle == ProgramHandle())
        return TRUE;
    std::lock_guard lock(g_mutex);
    auto it = g_known.find(handle);
    // Refused: null, handles never recorded, and handles recorded only by GetModuleHandle or
    // ModuleFromAddress with a count of zero.
    if (!handle || it == g_known.end() || it->second <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--it->second == 0)
        g_known.erase(it);
    dlclose(handle);
    return TRUE;
}

namespace {
bool IsKnown(void* handle)
{
    if (handle == ProgramHandle())
        return true;
    std::lock_guard lock(g_mutex);
    return g_known.count(handle) != 0;
}

std::string Undecorated(const std::string& name)
{
    // "_name@12": stdcall.
    const size_t at = name.rfind('@');
    if (name.size() > 2 && name[0] == '_' && at != std::string::npos && at > 1 && at + 1 < name.size()
        && std::all_of(name.begin() + static_cast<long>(at) + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return name.substr(1, at - 1);
    // "?name@@...": a C++ function at namespace scope.
    if (name.size() > 1 && name[0] == '?' && name[1] != '?') {
        const size_t end = name.find("@@");
        if (end != std::string::npos && end > 1 && name.find('@') == end)
            return name.substr(1, end - 1);
    }
    return std::string();
}
} // namespace

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    void* handle = hModule ? reinterpret_cast<void*>(hModule) : ProgramHandle();
    if (!IsKnown(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Ordinals, which are small integers passed in place of a name, fail without calling dlsym.
    if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* sym = dlsym(handle, lpProcName);
    if (!sym) {
        const std::string plain = Undecorated(lpProcName);
        if (!plain.empty())
            sym = dlsym(handle, plain.c_str());
    }
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<FARPROC>(sym);
}

// Searches the loaded objects rather than folders, so a library loaded from anywhere can match. A
// folder part in the name then accepts only a match whose path starts with that folder and '/'.
HMODULE GetModuleHandle(LPCSTR lpModuleName)
{
    if (!lpModuleName)
        return reinterpret_cast<HMODULE>(ProgramHandle());
    std::string dir, base;
    SplitName(lpModuleName, dir, base);
    const std::vector<std::string> names = CandidateNames(base);
    FindLoaded f{&names, {}};
    dl_iterate_phdr(MatchLoaded, &f);
    if (f.found.empty() || (!dir.empty() && f.found.rfind(dir + "/", 0) != 0)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // RTLD_NOLOAD hands out the existing handle (and counts it): give that count back at once.
    void* handle = dlopen(f.found.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    {
        std::lock_guard lock(g_mutex);
        // Count zero lets GetProcAddress and ModulePath accept the handle while FreeLibrary
        // refuses it; try_emplace keeps any LoadLibrary count already there.
        g_known.try_emplace(handle, 0);
    }
    dlclose(handle);
    return reinterpret_cast<HMODULE>(handle);
}

namespace pellix {

// A library's path comes from its link map with symbolic links resolved, or is the loader's name
// as it stands when realpath fails.
std::string ModulePath(HMODULE module)
{
    void* handle = module ? reinterpret_cast<void*>(module) : ProgramHandle();
    if (handle == ProgramHandle())
        return paths::ProgramPath();
    if (!IsKnown(handle))
        return std::string();
    struct link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name)
        return std::string();
    char resolved[4096];
    return realpath(map->l_name, resolved) ? std::string(resolved) : std::string(map->l_name);
}

// When the object's resolved file is the program, the program's own handle is returned, so it
// equals GetModuleHandle(nullptr). Otherwise the library is recorded the way GetModuleHandle
// records it.
HMODULE ModuleFromAddress(const void* address)
{
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname)
        return nullptr;
    if (info.dli_fbase) {
        // The program itself is the object whose name is empty or the executable's path.
        const std::string exe = paths::ProgramPath();
        char resolved[4096];
        const std::string real = realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string(info.dli_fname);
        if (real == exe)
            return reinterpret_cast<HMODULE>(ProgramHandle());
    }
    void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    {
        std::lock_guard lock(g_mutex);
        g_known.try_emplace(handle, 0);
    }
    dlclose(handle);
    return reinterpret_cast<HMODULE>(handle);
}

std::string LastLoadError() { return t_loadError; }

} // namespace pellix

// A 10-character path with nSize 11 fills 11 bytes and returns 10. With nSize 8 it copies 7
// characters, adds the terminator and returns 8. A null buffer or a zero size returns 0.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    const std::string native = pellix::ModulePath(hModule);
    if (native.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        if (lpFilename && nSize)
            lpFilename[0] = '\0';
        return 0;
    }
    const CString path = pellix::FromNativePath(native);
    const DWORD len = static_cast<DWORD>(path.GetLength());
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (len + 1 > nSize) {
        std::memcpy(lpFilename, path.GetString(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.GetString(), len + 1);
    SetLastError(ERROR_SUCCESS);
    return len;
}
