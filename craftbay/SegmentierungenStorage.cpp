#include "craftbay/SegmentierungenStorage.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/FileName.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"

#include <filesystem>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <system_error>

IMPLEMENT_SERIAL(CSegmentierungenStorage, CObject, 1)

namespace {

const char kFileName[] = "Segmentdata.bin";

} // namespace

CSegmentierungenStorage::CSegmentierungenStorage() = default;

CSegmentierungenStorage::~CSegmentierungenStorage() { RemoveAll(); }

CSegmentierungenStorage& CSegmentierungenStorage::Instance()
{
    static CSegmentierungenStorage store;
    return store;
}

CMapStringToString* CSegmentierungenStorage::GetMap(int key)
{
    CString name;
    name.Format("%d", key);
    CObject* found = nullptr;
    if (m_maps.Lookup(name, found) && found)
        return static_cast<CMapStringToString*>(found);
    auto map = std::make_unique<CMapStringToString>();
    m_maps.SetAt(name, map.get());
    return map.release();
}

void CSegmentierungenStorage::RemoveAll()
{
    POSITION p = m_maps.GetStartPosition();
    while (p) {
        CString key;
        CObject* value = nullptr;
        m_maps.GetNextAssoc(p, key, value);
        delete value;
    }
    m_maps.RemoveAll();
}

void CSegmentierungenStorage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << 1;
        m_maps.Serialize(ar);
        return;
    }
    RemoveAll();
    int ignored = 0;
    ar >> ignored;
    // Read into owners first: a broken file leaves the store empty and nothing behind.
    std::vector<std::pair<std::string, std::unique_ptr<CMapStringToString>>> read;
    std::set<const CObject*> seen;
    const ULONGLONG count = ar.ReadCount();
    // A key takes at least one byte, an object record at least two.
    ar.CheckCount(count, 3);
    for (ULONGLONG i = 0; i < count; ++i) {
        CString key;
        ar >> key;
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CMapStringToString));
        if (!object)
            continue;
        // A record that refers back to a map read before is a broken file: no map is owned twice.
        if (!seen.insert(object).second)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // A key read twice keeps its later map, in the place of the first.
        std::unique_ptr<CMapStringToString> map(static_cast<CMapStringToString*>(object));
        auto same = std::find_if(read.begin(), read.end(), [&](const auto& entry) { return entry.first == key.View(); });
        if (same != read.end())
            same->second = std::move(map);
        else
            read.emplace_back(std::string(key.View()), std::move(map));
    }
    for (auto& [key, map] : read) {
        // Keys are taken up to a NUL, so two keys of the file may still meet here.
        CObject* earlier = nullptr;
        if (m_maps.Lookup(key.c_str(), earlier))
            delete earlier;
        m_maps.SetAt(key.c_str(), map.release());
    }
}

CString CSegmentierungenStorage::UserFilePath()
{
    return CFileName(pellix::FromNativePath(pellix::paths::AppDataDir())) ^ kFileName;
}

CString CSegmentierungenStorage::InstalledFilePath()
{
    CWinAppEx* app = AfxGetAppEx();
    return app ? CString(app->GetDatabaseDir() ^ kFileName) : CString();
}

BOOL CSegmentierungenStorage::LoadStore()
{
    const CString own = UserFilePath();
    std::error_code error;
    const std::filesystem::path ownNative(pellix::ToNativePath(own));
    if (std::filesystem::exists(ownNative, error)) {
        if (OnOpenDocument(own, FALSE))
            return TRUE;
        RemoveAll();
        std::filesystem::rename(ownNative, ownNative.string() + ".broken", error);
        return FALSE;
    }
    const CString installed = InstalledFilePath();
    if (installed.IsEmpty() || !std::filesystem::exists(pellix::ToNativePath(installed), error))
        return FALSE;
    if (OnOpenDocument(installed, FALSE))
        return TRUE;
    RemoveAll();
    return FALSE;
}

BOOL CSegmentierungenStorage::SaveStore(BOOL report)
{
    const CString own = UserFilePath();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(pellix::ToNativePath(own)).parent_path(), error);
    return OnSaveDocument(own, report);
}
