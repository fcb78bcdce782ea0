#pragma once
// The owning typed operations shared by the question maps: both keep CObject pointers in a
// CMapStringToOb and own every value, which is always a copy the map made itself.
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/BookArchive_p.h"
#include "platform/base/base.h"

#include <memory>

namespace pellix::core::books {

template <class V>
V* StoredValue(const CMapStringToOb& map, LPCSTR key)
{
    CObject* value = nullptr;
    if (!map.CMapStringToOb::Lookup(key, value))
        return nullptr;
    return static_cast<V*>(value);
}

// Stores an object the map is to own under key; the value held there before is deleted.
template <class V>
V* StoreOwned(CMapStringToOb& map, LPCSTR key, std::unique_ptr<V> value)
{
    V* raw = value.get();
    if (auto* pair = map.PLookup(key)) {
        std::unique_ptr<CObject> old(pair->value);
        pair->value = value.release();
    } else {
        map.CMapStringToOb::SetAt(key, raw);
        value.release();
    }
    return raw;
}

template <class V>
void DeleteAllValues(CMapStringToOb& map)
{
    for (auto* pair = map.PGetFirstAssoc(); pair; pair = map.PGetNextAssoc(pair)) {
        delete static_cast<V*>(pair->value);
        pair->value = nullptr;
    }
    map.CMapStringToOb::RemoveAll();
}

template <class V>
BOOL RemoveOwned(CMapStringToOb& map, LPCSTR key)
{
    V* value = StoredValue<V>(map, key);
    if (!map.CMapStringToOb::RemoveKey(key))
        return FALSE;
    delete value;
    return TRUE;
}

template <class V>
void CopyAll(CMapStringToOb& target, const CMapStringToOb& source)
{
    DeleteAllValues<V>(target);
    for (auto* pair = source.PGetFirstAssoc(); pair; pair = source.PGetNextAssoc(pair))
        StoreOwned(target, pair->key, std::make_unique<V>(*static_cast<const V*>(pair->value)));
}

// The map's archive form (count, then key and object record per entry). Reading creates only
// V; a null record or a reference back to an object read before is a broken file, as a map
// never holds one object twice.
template <class V>
void SerializeOwned(CMapStringToOb& map, CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<ULONGLONG>(map.GetCount()));
        for (auto* pair = map.PGetFirstAssoc(); pair; pair = map.PGetNextAssoc(pair)) {
            ar << pair->key;
            ar.WriteObject(pair->value);
        }
        return;
    }
    const ULONGLONG n = ar.ReadCount();
    // A key takes at least one byte, an object record at least two.
    ar.CheckCount(n, 3);
    for (ULONGLONG i = 0; i < n; ++i) {
        CString key;
        ar >> key;
        V* read = nullptr;
        ar >> read;
        if (read == nullptr || !read->m_bFreshlyLoaded)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        read->m_bFreshlyLoaded = false;
        StoreOwned(map, key, std::unique_ptr<V>(read));
    }
}

template <class V>
void SetMapToFrame(const CMapStringToOb& map, CBoxtreeFrame& frame, LPCSTR type)
{
    BeginFrame(frame, type);
    for (auto* pair = map.PGetFirstAssoc(); pair; pair = map.PGetNextAssoc(pair))
        static_cast<V*>(pair->value)->SetToFrame(AddChildFrame(frame, pair->key));
}

template <class V>
int GetMapFromFrame(CMapStringToOb& map, CBoxtreeFrame& frame, LPCSTR type)
{
    if (frame.m_strType != type)
        return 0;
    DeleteAllValues<V>(map);
    ForEachChildFrame(frame, [&](CBoxtreeFrame& child) {
        auto value = std::make_unique<V>();
        if (value->GetFromFrame(child))
            StoreOwned(map, child.m_strName, std::move(value));
    });
    return 1;
}

} // namespace pellix::core::books
