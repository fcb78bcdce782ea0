#pragma once
// The questions of one chapter by key. The map owns its questions: every value stored is a copy
// made here, deleted when it is replaced, removed or the map is emptied.
#include "core/classes/text/TextFrage.h"
#include "platform/base/base.h"

class CBoxtreeFrame;

class CTextFragenMap : public CMapStringToOb {
    DECLARE_SERIAL(CTextFragenMap)
public:
    CTextFragenMap();
    CTextFragenMap(const CTextFragenMap& other);
    // Deletes this map's questions, then stores a copy of each of other's under the same key.
    CTextFragenMap& operator=(const CTextFragenMap& other);
    ~CTextFragenMap() override;

    // Stores a copy of value under key, deleting the question held there.
    void SetAt(LPCSTR key, CTextFrage& value);
    // out receives the stored question itself (changes go into the map); FALSE and null when
    // the key is absent.
    BOOL Lookup(LPCSTR key, CTextFrage*& out) const;
    // Iteration from GetStartPosition; value receives a copy.
    void GetNextAssoc(POSITION& pos, CString& key, CTextFrage& value) const;
    BOOL RemoveKey(LPCSTR key);
    void RemoveAll();

    // Count, then key and "CTextFrage" object record per question.
    void Serialize(CArchive& ar) override;
    // Frame "TextFragenMap": one "TextFrage" frame per question, named by its key.
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame);

private:
    template <class V>
    friend void pellix::core::books::SerializeOwned(CMapStringToOb&, CArchive&);
    bool m_bFreshlyLoaded = false;
};
