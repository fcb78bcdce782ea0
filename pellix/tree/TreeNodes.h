#pragma once
// What stands behind a node of the navigation tree. A node's kind is the resource id of its icon
// (the image list holds the icons in kNodeIcons order). Its item data is the stable id of one
// record in CTreeNodes: ids are never reused, so a handle or id kept past a rebuild finds no
// record rather than somebody else's. The record owns the node's path (own-texts project,
// homework file) and keeps the settings position, the book index and the untranslated name.
// Nothing in the item data is a pointer that needs freeing.
#include "platform/base/Collections.h"
#include "platform/base/String.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace pellix::tree {

// Node kinds (= icon resource ids).
enum NodeKind : int {
    kKindNone = -1,
    kTrashEmpty = 271,
    kTrashFull = 272,
    kOwnMaterialRoot = 267,
    kExerciseRoot = 143,
    kDiagNew = 251,  // word-list exercise settings not yet practised
    kDiagDone = 247, // practised
    kDiagLast = 252, // practised last
    kListEditor = 338,
    kBookIcon1 = 260, // three book icons that no node shows
    kBookIcon2 = 259,
    kBookIcon3 = 256,
    kBook = 337,
    kReadingRoot = 243,
    kReadDone = 245,
    kReadLast = 250,
    kReadNew = 249,
    kOwnTextsProject = 336,
    kHomeworkRemoved = 137,
    kHomeworkFile = 2237,
    kNoTask = 146, // a homework frame that is no task (145 is the word-list trees' card box)
    kPrintStation = 353,
};

struct NodeIcon {
    int kind;
    const char* key; // the file-extension key of CImageListEx (nobody reads it)
};
// The image list's order.
inline constexpr std::array<NodeIcon, 21> kNodeIcons{{
    {kTrashEmpty, ""},   {kTrashFull, ""},      {kOwnMaterialRoot, ""}, {kExerciseRoot, ""},  {kDiagNew, ".prp"},
    {kDiagDone, ".prp"}, {kDiagLast, ".prp"},   {kListEditor, ".prp"},  {kBookIcon1, ".book"}, {kBookIcon2, ".book"},
    {kBookIcon3, ".book"}, {kBook, ".bsd"},     {kReadingRoot, ".prp"}, {kReadDone, ".prp"},  {kReadLast, ".prp"},
    {kReadNew, ".prp"},  {kOwnTextsProject, ".bsd"}, {kHomeworkRemoved, ".prp"}, {kHomeworkFile, ".prp"},
    {kNoTask, ""},       {kPrintStation, ""},
}};

bool IsReadingSettingsKind(int kind);
bool IsDiagSettingsKind(int kind);
bool IsHomeworkKind(int kind); // 137 or 2237

// Slots of CPellixDoc::m_hTreeItems.
enum TreeSlot : int {
    kSlotExerciseRoot = 0,
    kSlotReadingRoot = 1,
    kSlotOwnMaterialRoot = 2,
    kSlotHomeworkRoot = 3,
    kSlotPrintStation = 4,
    kSlotTrash = 5,
    kSlotCurrent = 6,
};

struct NodeRecord {
    int kind = kKindNone;
    CString path;                 // own-texts project and homework file: the file's path
    POSITION settings = nullptr;  // settings node: its position in the profile's list
    int bookIndex = -1;           // book node: the book's index in its project
    CString name;                 // settings node: the untranslated name; task node: its frame's name
    bool bTask = false;           // a homework task node
    CString fileLabel;            // homework file: the file as the homework pane names it
};

class CTreeNodes {
public:
    using Id = DWORD_PTR;

    // The new record's id (never 0, never handed out before).
    Id Add(NodeRecord record);
    NodeRecord* Find(Id id);
    const NodeRecord* Find(Id id) const;
    // FALSE when there was no such record.
    BOOL Remove(Id id);
    void Clear() { m_records.clear(); }
    size_t GetCount() const { return m_records.size(); }

private:
    std::unordered_map<Id, NodeRecord> m_records;
    Id m_nextId = 1;
};

} // namespace pellix::tree
