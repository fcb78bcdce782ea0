/*
 * Kind tests group each settings family's three practice states and the two homework-file states;
 * CTreeNodes hands out ids from a counter that Remove and Clear leave alone, so no later Add
 * repeats an id.
 */
#include "pellix/tree/TreeNodes.h"

namespace pellix::tree {

bool IsReadingSettingsKind(int kind)
{
    return kind == kReadDone || kind == kReadNew || kind == kReadLast;
}

bool IsDiagSettingsKind(int kind)
{
    return kind == kDiagDone || kind == kDiagNew || kind == kDiagLast;
}

bool IsHomeworkKind(int kind)
{
    return kind == kHomeworkRemoved || kind == kHomeworkFile;
}

CTreeNodes::Id CTreeNodes::Add(NodeRecord record)
{
    const Id id = m_nextId++;
    m_records.emplace(id, std::move(record));
    return id;
}

NodeRecord* CTreeNodes::Find(Id id)
{
    auto it = m_records.find(id);
    return it == m_records.end() ? nullptr : &it->second;
}

const NodeRecord* CTreeNodes::Find(Id id) const
{
    auto it = m_records.find(id);
    return it == m_records.end() ? nullptr : &it->second;
}

BOOL CTreeNodes::Remove(Id id)
{
    // erase gives the number of records removed, here 0 or 1.
    return m_records.erase(id) ? TRUE : FALSE;
}

} // namespace pellix::tree
