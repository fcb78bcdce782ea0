/*
 * Keeps a book's question maps as heap copies that the map owns. Storing, copying, reading from an
 * archive and reading from a frame all go through the owning helpers, which delete a value when
 * its key is stored again, when it is removed, or when the map is emptied or destroyed.
 */
#include "core/classes/text/FragenMap.h"

#include "core/classes/text/FragenMapOwner_p.h"

using namespace pellix::core::books;

CFragenMap::CFragenMap() : CMapStringToOb(10) {}

// Starts empty and then copies through operator=, so each entry becomes a copy of its own.
CFragenMap::CFragenMap(const CFragenMap& other) : CMapStringToOb(10), CAbstractFileSerialization() { *this = other; }

CFragenMap& CFragenMap::operator=(const CFragenMap& other)
{
    // Without this check, CopyAll would delete the source's values before copying them.
    if (this != &other)
        CopyAll<CTextFragenMap>(*this, other);
    return *this;
}

CFragenMap::~CFragenMap() { DeleteAllValues<CTextFragenMap>(*this); }

void CFragenMap::SetAt(LPCSTR key, CTextFragenMap& value)
{
    StoreOwned(*this, key, std::make_unique<CTextFragenMap>(value));
}

BOOL CFragenMap::Lookup(LPCSTR key, CTextFragenMap*& out) const
{
    out = StoredValue<CTextFragenMap>(*this, key);
    return out != nullptr;
}

void CFragenMap::GetNextAssoc(POSITION& pos, CString& key, CTextFragenMap& value) const
{
    CObject* stored = nullptr;
    CMapStringToOb::GetNextAssoc(pos, key, stored);
    // The caller gets a copy by assignment, not the stored map; Lookup is the way to reach the
    // stored one.
    value = *static_cast<CTextFragenMap*>(stored);
}

BOOL CFragenMap::RemoveKey(LPCSTR key) { return RemoveOwned<CTextFragenMap>(*this, key); }

void CFragenMap::RemoveAll() { DeleteAllValues<CTextFragenMap>(*this); }

void CFragenMap::Serialize(CArchive& ar) { SerializeOwned<CTextFragenMap>(*this, ar); }

// A frame of another type gives 0 and leaves the map as it was.
int CFragenMap::GetFromFrame(CBoxtreeFrame& frame) { return GetMapFromFrame<CTextFragenMap>(*this, frame, "FragenMap"); }

int CFragenMap::SetToFrame(CBoxtreeFrame& frame)
{
    SetMapToFrame<CTextFragenMap>(*this, frame, "FragenMap");
    return 1;
}
