/*
 * Stores and loads a map of string pairs through an archive, and copies it by value. Storing
 * writes a version text, a count and then each key and value, with keys ordered by their bytes so
 * that equal maps give equal output. Loading checks the version and the count, reads every pair
 * into a temporary map, and only then replaces the current entries. The copy constructor reuses
 * the assignment operator.
 */
#include "WortListMap.h"

#include "FormatCheck_p.h"

#include <map>
#include <string>

using namespace diagnose;

// The map base starts empty and the serialization base is copied here; the assignment below then
// copies the entries and assigns the serialization base a second time.
CWortListMap::CWortListMap(const CWortListMap& other)
    : CMapStringToString(), CAbstractFileSerialization(other)
{
    *this = other;
}

CWortListMap& CWortListMap::operator=(const CWortListMap& other)
{
    // Without this check, RemoveAll on a self-assignment would empty the source before its entries
    // were read.
    if (this == &other)
        return *this;
    CAbstractFileSerialization::operator=(other);
    // Entries that exist only in this map must not survive, so the map is emptied before other's
    // pairs are added.
    RemoveAll();
    CString key, value;
    for (POSITION pos = other.GetStartPosition(); pos;) {
        other.GetNextAssoc(pos, key, value);
        SetAt(key, value);
    }
    return *this;
}

CWortListMap::~CWortListMap() = default;

void CWortListMap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Sorted by name, so that the same map always gives the same bytes.
        std::map<std::string, CString> sorted;
        CString key, value;
        for (POSITION pos = GetStartPosition(); pos;) {
            GetNextAssoc(pos, key, value);
            // The key is built from its buffer and its length, and the ordered map sorts by bytes.
            // Keys "b", "a" and "B" are therefore written as "B", "a", "b".
            sorted.emplace(std::string(key.GetString(), key.GetLength()), value);
        }
        ar << CString(VersionText());
        ar.WriteCount(sorted.size());
        for (const auto& [name, folder] : sorted)
            ar << CString(name.c_str(), static_cast<int>(name.size())) << folder;
        return;
    }
    ExpectVersion(ar, VersionText());
    const ULONGLONG count = ar.ReadCount();
    // A count above kMaxEntries is refused before any entry is read.
    if (count > kMaxEntries)
        ThrowBadFormat(ar.m_strFileName);
    ar.CheckCount(count, 2); // two strings of at least one length byte each
    CMapStringToString in;
    for (ULONGLONG i = 0; i < count; ++i) {
        CString key, value;
        ar >> key >> value;
        // A key that appears twice in the stream keeps its last value, so the loaded map can hold
        // fewer entries than count.
        in.SetAt(key, value);
    }
    // The old entries are dropped only after every pair has been read, so a read that stops
    // partway leaves them in place.
    RemoveAll();
    CString key, value;
    for (POSITION pos = in.GetStartPosition(); pos;) {
        in.GetNextAssoc(pos, key, value);
        SetAt(key, value);
    }
}
