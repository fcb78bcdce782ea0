#pragma once
// A map from texts to 32-bit numbers that can keep itself in a file: used as a counter of
// distinct words and segments and in the learner profile.
#include "core/classes/values/AbstractFileSerialization.h"
#include "platform/base/base.h"

class CTextMap : public CMap<CString, LPCSTR, DWORD, DWORD>, public CAbstractFileSerialization {
    DECLARE_SERIAL(CTextMap)
public:
    CTextMap();
    CTextMap(const CTextMap& other);
    // Empties the map, then copies every key and value of other.
    CTextMap& operator=(const CTextMap& other);
    ~CTextMap() override;

    // Count, then key string and 4-byte value per entry; reading adds to the map.
    void Serialize(CArchive& ar) override;
};
