/*
 * Wraps a CMapStringToOb whose values are CTextFrage objects owned by the map, and hands each
 * operation to the owned-map helpers with CTextFrage as the value type. Values go in as fresh
 * copies. They come out either as the stored pointer itself (Lookup) or as a copy (GetNextAssoc).
 */
#include "core/classes/text/TextFragenMap.h"

#include "core/classes/text/FragenMapOwner_p.h"

using namespace pellix::core::books;

IMPLEMENT_SERIAL(CTextFragenMap, CMapStringToOb, 1)

CTextFragenMap::CTextFragenMap() : CMapStringToOb(10) {}

CTextFragenMap::CTextFragenMap(const CTextFragenMap& other) : CMapStringToOb(10) { *this = other; }

CTextFragenMap& CTextFragenMap::operator=(const CTextFragenMap& other)
{
    if (this != &other)
        CopyAll<CTextFrage>(*this, other);
    return *this;
}

CTextFragenMap::~CTextFragenMap() { DeleteAllValues<CTextFrage>(*this); }

void CTextFragenMap::SetAt(LPCSTR key, CTextFrage& value)
{
    // The map stores a new copy; later changes to the caller's question do not reach the map.
    StoreOwned(*this, key, std::make_unique<CTextFrage>(value));
}

BOOL CTextFragenMap::Lookup(LPCSTR key, CTextFrage*& out) const
{
    out = StoredValue<CTextFrage>(*this, key);
    return out != nullptr;
}

void CTextFragenMap::GetNextAssoc(POSITION& pos, CString& key, CTextFrage& value) const
{
    CObject* stored = nullptr;
    CMapStringToOb::GetNextAssoc(pos, key, stored);
    // The stored question is assigned into value; the caller never gets the map's own object here.
    value = *static_cast<CTextFrage*>(stored);
}

BOOL CTextFragenMap::RemoveKey(LPCSTR key) { return RemoveOwned<CTextFrage>(*this, key); }

void CTextFragenMap::RemoveAll() { DeleteAllValues<CTextFrage>(*this); }

void CTextFragenMap::Serialize(CArchive& ar)
{
    SerializeOwned<CTextFrage>(*this, ar);
    // Set after SerializeOwned has run, so during this load SerializeOwned still sees the mark as
    // it was before.
    if (ar.IsLoading())
        m_bFreshlyLoaded = true;
}

int CTextFragenMap::GetFromFrame(CBoxtreeFrame& frame) { return GetMapFromFrame<CTextFrage>(*this, frame, "TextFragenMap"); }

int CTextFragenMap::SetToFrame(CBoxtreeFrame& frame)
{
    SetMapToFrame<CTextFrage>(*this, frame, "TextFragenMap");
    return 1;
}
