#include "core/classes/app/DocumentsRoot.h"

#include "core/classes/values/DiskPath.h"
#include "platform/base/FileBeside.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/Registry.h"
#include "platform/base/String.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace pellix::core {

CFileName MachineDocumentPath(const CString& appRegistryKey)
{
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, appRegistryKey, KEY_READ) == ERROR_SUCCESS) {
        char buffer[261] = {};
        ULONG chars = sizeof buffer - 1;
        if (key.QueryStringValue("DocumentPath", buffer, &chars) == ERROR_SUCCESS) {
            CString path(buffer);
            path.Replace('\\', '/');
            while (path.GetLength() > 1 && path[path.GetLength() - 1] == '/')
                path = path.Left(path.GetLength() - 1);
            return CFileName(path);
        }
    }
    return CFileName();
}

CFileName DocumentsRoot(const CString& appRegistryKey)
{
    const CFileName set = MachineDocumentPath(appRegistryKey);
    if (!set.IsEmpty())
        return set;
    return CFileName(pellix::FromUtf8(pellix::paths::DocumentsDir())) ^ "Morvath" ^ "Pellix";
}

CFileName TextsFolder(const CFileName& root)
{
    return root ^ "Texte";
}

CFileName TemplatesFolder(const CFileName& root)
{
    return root ^ "Vorlagen" ^ "Lesetexte.book";
}

CFileName WordListsFolder(const CFileName& root)
{
    return root ^ "Vorlagen";
}

namespace {

// The bytes of `from` (a file of the installation's image) as a new file `to`, written beside it
// and renamed: made with the rights a new file of this user gets (where the umask lets the
// folder's group write, the other stations of a shared root may change it), never through a link
// someone put under the temporary name.
std::error_code CopyAsNewFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return std::make_error_code(std::errc::io_error);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return {pellix::core::ReplaceFileContents(to.string(), bytes), std::generic_category()};
}

// The folders `folder` and those above it that do not exist, made as every folder the program
// makes (platform/base/FileRights.h).
void MakeFolders(const std::filesystem::path& folder, std::error_code& ec)
{
    // Sets ec either way: a missing target's status left its "not found" there.
    const int error = pellix::MakeFolders(folder.string());
    ec = error ? std::error_code(error, std::generic_category()) : std::error_code();
}

} // namespace

bool AddMissingLibraryFiles(const CFileName& image, const CFileName& root, int& added, CString& error)
{
    namespace fs = std::filesystem;
    added = 0;
    const fs::path from = pellix::ToNativePath(image);
    const fs::path to = pellix::ToNativePath(root);
    std::error_code ec;
    if (!fs::is_directory(from, ec)) {
        error = CString(pellix::FromNativePath(from.string())) + ": no library image";
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const fs::path target = to / it->path().lexically_relative(from);
        if (fs::exists(fs::symlink_status(target, ec)))
            continue;
        MakeFolders(target.parent_path(), ec);
        if (!ec)
            ec = CopyAsNewFile(it->path(), target);
        if (ec) {
            error = CString(pellix::FromNativePath(target.string())) + ": " + ec.message().c_str();
            return false;
        }
        ++added;
    }
    if (ec) {
        error = CString(pellix::FromNativePath(from.string())) + ": " + ec.message().c_str();
        return false;
    }
    return true;
}

} // namespace pellix::core
