#pragma once
// The user's own syllable divisions, one store per process, kept in "Segmentdata.bin":
//   int 1 (read and ignored) | object map: count, then per entry the key string and a tagged
//   CMapStringToString record (count, then word and division per entry)
// Key "80" (the syllable level) maps a lower-case word to its division, "ba|na|ne". Reading
// accepts only CMapStringToString values, each map once; counts are checked against the file.
#include "core/classes/values/AbstractFileSerialization.h"
#include "platform/base/base.h"

class CSegmentierungenStorage : public CObject, public CAbstractFileSerialization {
    DECLARE_SERIAL(CSegmentierungenStorage)
public:
    CSegmentierungenStorage();
    ~CSegmentierungenStorage() override;
    CSegmentierungenStorage(const CSegmentierungenStorage&) = delete;
    CSegmentierungenStorage& operator=(const CSegmentierungenStorage&) = delete;

    // The map under key's decimal text, created empty when missing. Never null.
    CMapStringToString* GetMap(int key);
    // Deletes every inner map.
    void RemoveAll();
    // Loading empties the store first; a broken file leaves it empty.
    void Serialize(CArchive& ar) override;
    INT_PTR GetCount() const { return m_maps.GetCount(); }

    // The one store of the process.
    static CSegmentierungenStorage& Instance();
    // The user's file (per-user data folder) and the installation's copy.
    static CString UserFilePath();
    static CString InstalledFilePath();
    // Reads the user's file, else the installation's copy while the user has none. A user file
    // that does not load is renamed aside (".broken"), so a later save never overwrites it.
    BOOL LoadStore();
    // Writes the user's file through a temporary file; failures reported when report is set.
    BOOL SaveStore(BOOL report);

private:
    CMapStringToOb m_maps;
};
