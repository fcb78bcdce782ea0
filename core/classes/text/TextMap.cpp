/*
 * Gives the text-to-number map copying and archive support. Both constructors size the hash table
 * to 17 buckets before any entry goes in, and assignment empties the map and then rebuilds it from
 * the other map's pairs.
 */
#include "core/classes/text/TextMap.h"

IMPLEMENT_SERIAL(CTextMap, CObject, 1)

CTextMap::CTextMap() : CMap(10) { InitHashTable(17); }

CTextMap::CTextMap(const CTextMap& other) : CMap(10), CAbstractFileSerialization()
{
    InitHashTable(17);
    *this = other;
}

CTextMap& CTextMap::operator=(const CTextMap& other)
{
    if (this == &other)
        return *this;
    RemoveAll();
    for (const CPair* pair = other.PGetFirstAssoc(); pair; pair = other.PGetNextAssoc(pair))
        SetAt(pair->key, pair->value);
    return *this;
}

CTextMap::~CTextMap() = default;

void CTextMap::Serialize(CArchive& ar) { CMap::Serialize(ar); }
