#include "craftbay/SegmentierungenStorage.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/FileName.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"

#include <filesystem>
#include <memory>
#include <system_error>

IMPLEMENT_SERIAL(CSegmentierungenStorage, CObject, 1)

namespace {

// The object map as the file holds it: values are read only as string maps.
class CSegmentMapFile : public CMapStringToOb {
protected:
    const CRuntimeClass* LoadedValueClass() const override { return RUNTIME_CLASS(CMapStringToString); }
};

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
    CSegmentMapFile read;
    try {
        read.Serialize(ar);
    } catch (...) {
        // The maps read before the break belong to nobody yet.
        POSITION p = read.GetStartPosition();
        while (p) {
            CString key;
            CObject* value = nullptr;
            read.GetNextAssoc(p, key, value);
            delete value;
        }
        throw;
    }
    POSITION p = read.GetStartPosition();
    while (p) {
        CString key;
        CObject* value = nullptr;
        read.GetNextAssoc(p, key, value);
        m_maps.SetAt(key, value);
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
