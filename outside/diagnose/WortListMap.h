#pragma once
// The folder map of the word-list tree: list name -> folder name. Kept in the file of string
// 2405 inside the word-list folder. Form in FORMATS.md.
#include "core/classes/values/AbstractFileSerialization.h"
#include "platform/base/Collections.h"

class CWortListMap : public CMapStringToString, public CAbstractFileSerialization {
public:
    CWortListMap() = default;
    CWortListMap(const CWortListMap& other);
    CWortListMap& operator=(const CWortListMap& other);
    ~CWortListMap() override;

    // Version text, count, then name and folder per entry in name order.
    void Serialize(CArchive& ar) override;

    static const char* VersionText() { return "Wortlistenordner V1.0"; }
    static constexpr ULONGLONG kMaxEntries = 100000;
};
