#pragma once
// The questions of a whole book: one question map per chapter, keyed by the chapter's text GUID
// in its 38-character text form. Kept in the ".frg" file beside the book file. The map owns
// its question maps (copies made here).
#include "core/classes/values/AbstractFileSerialization.h"
#include "core/classes/text/TextFragenMap.h"
#include "platform/base/base.h"

class CBoxtreeFrame;

class CFragenMap : public CMapStringToOb, public CAbstractFileSerialization {
public:
    CFragenMap();
    CFragenMap(const CFragenMap& other);
    CFragenMap& operator=(const CFragenMap& other);
    ~CFragenMap() override;

    void SetAt(LPCSTR key, CTextFragenMap& value);
    // out receives the stored map itself; FALSE and null when the key is absent.
    BOOL Lookup(LPCSTR key, CTextFragenMap*& out) const;
    void GetNextAssoc(POSITION& pos, CString& key, CTextFragenMap& value) const;
    BOOL RemoveKey(LPCSTR key);
    void RemoveAll();

    // Count, then key and "CTextFragenMap" object record per chapter; reading adds to the map,
    // replacing entries with the same key.
    void Serialize(CArchive& ar) override;
    // Frame "FragenMap": one "TextFragenMap" frame per chapter, named by its key.
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame);
};
