#pragma once
// The user's own word divisions of one language: word as it occurs in a text (case-sensitive,
// no separators) -> the word with '-' between its syllables. Stored in the platform map's
// archive form (count, then key and value per entry), with no header.
#include "core/classes/values/AbstractFileSerialization.h"
#include "platform/base/Collections.h"

class CFile;

class CMapExtraSegData : public CMapStringToString, public CAbstractFileSerialization {
public:
    CMapExtraSegData() : CMapStringToString(10) {}
    void Serialize(CArchive& ar) override;

    // Adds the entries stored in `file` without showing anything (for threads that may not show
    // a box). FALSE on a broken file, with the reason in `error`; the map is then as before.
    BOOL LoadQuietly(CFile& file, CString& error);
};
