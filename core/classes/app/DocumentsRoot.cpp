#include "core/classes/app/DocumentsRoot.h"

#include "platform/base/Paths.h"
#include "platform/base/Registry.h"
#include "platform/base/String.h"

namespace pellix::core {

CFileName DocumentsRoot(const CString& appRegistryKey)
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
            if (!path.IsEmpty())
                return CFileName(path);
        }
    }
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

} // namespace pellix::core
