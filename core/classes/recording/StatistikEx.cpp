/*
 * Keeps a list of heap-allocated CStatistik records on top of CObList. Every add copies the
 * caller's record into a new object, so the list owns each entry, and RemoveAt, RemoveAll and the
 * destructor delete it. The typed accessors cast the stored CObject pointers back to records, and
 * the positional ones throw before touching the list when given a null position. Import fills the
 * list by loading one record after another from a statistics file. Serialize writes a version
 * number ahead of the base list, and on loading it refuses null or repeated objects.
 */
#include "core/classes/recording/Statistik.h"

#include "core/classes/text/TextMap.h"
#include "platform/base/Archive.h"
#include "platform/base/Exception.h"

#include <cstring>
#include <unordered_set>

IMPLEMENT_SERIAL(CStatistikEx, CObList, 1)

CStatistikEx::CStatistikEx() : CObList(10) {}

CStatistikEx::~CStatistikEx()
{
    // The base list only drops its pointers, so the records are deleted here.
    RemoveAll();
}

POSITION CStatistikEx::AddHead(const CStatistik& record)
{
    return CObList::AddHead(new CStatistik(record));
}

POSITION CStatistikEx::AddTail(const CStatistik& record)
{
    return CObList::AddTail(new CStatistik(record));
}

CStatistik& CStatistikEx::GetHead()
{
    return *static_cast<CStatistik*>(CObList::GetHead());
}

CStatistik& CStatistikEx::GetTail()
{
    return *static_cast<CStatistik*>(CObList::GetTail());
}

CStatistik& CStatistikEx::GetAt(POSITION pos)
{
    if (!pos)
        AfxThrowInvalidArgException();
    return *static_cast<CStatistik*>(CObList::GetAt(pos));
}

CStatistik& CStatistikEx::GetNext(POSITION& pos)
{
    if (!pos)
        AfxThrowInvalidArgException();
    return *static_cast<CStatistik*>(CObList::GetNext(pos));
}

CStatistik& CStatistikEx::GetPrev(POSITION& pos)
{
    if (!pos)
        AfxThrowInvalidArgException();
    return *static_cast<CStatistik*>(CObList::GetPrev(pos));
}

void CStatistikEx::SetAt(POSITION pos, const CStatistik& record)
{
    // Assigns into the record already stored, so the node keeps its object, and the wrong mark and
    // the program's name and version, which operator= leaves out, stay as they were.
    GetAt(pos) = record;
}

void CStatistikEx::RemoveAt(POSITION pos)
{
    // The pointer is taken before unlinking because the position is no longer valid once the node
    // is removed.
    CStatistik* record = &GetAt(pos);
    CObList::RemoveAt(pos);
    delete record;
}

void CStatistikEx::RemoveAll()
{
    // Uses the base RemoveHead, which hands back the pointer, rather than this class's copying
    // one.
    while (!IsEmpty())
        delete CObList::RemoveHead();
}

CStatistik CStatistikEx::RemoveHead()
{
    // The unique_ptr frees the unlinked record once its copy has been made for the caller.
    std::unique_ptr<CStatistik> record(static_cast<CStatistik*>(CObList::RemoveHead()));
    return *record;
}

CStatistik CStatistikEx::RemoveTail()
{
    std::unique_ptr<CStatistik> record(static_cast<CStatistik*>(CObList::RemoveTail()));
    return *record;
}

POSITION CStatistikEx::Find(const CGUID& measurement, POSITION start) const
{
    for (POSITION p = start ? start : GetHeadPosition(); p;) {
        const POSITION here = p;
        // GetNext has already moved p on, so the position of the record being compared is kept in
        // here.
        const GUID& id = static_cast<const CStatistik*>(CObList::GetNext(p))->m_MessungID;
        // The 16 bytes of the two GUIDs are compared directly.
        if (std::memcmp(&id, static_cast<const GUID*>(&measurement), sizeof(GUID)) == 0)
            return here;
    }
    return nullptr;
}

void CStatistikEx::GetMessungIDMap(CTextMap& map) const
{
    DWORD i = 0;
    // The index counts from the head in the order GetNext visits, so the first record maps to 0
    // and the third to 2.
    for (POSITION p = GetHeadPosition(); p; ++i)
        map.SetAt(static_cast<const CStatistik*>(CObList::GetNext(p))->m_MessungID.ConvertIDToString(), i);
}

int CStatistikEx::Import(CFileName file)
{
    CStatistik record;
    for (int i = 0;; ++i) {
        // Each Load reopens the file and walks past the first i records. The loop stops at the
        // first nonzero result: past the last record, a file that cannot be opened, or a record
        // with a bad time (-2), after which no later record is taken.
        if (record.Load(file, i, TRUE) != 0)
            break;
        AddTail(record);
    }
    // Releases the file that Load keeps open while further records follow.
    record.CloseFile();
    // The result is 1 however many records were imported.
    return 1;
}

void CStatistikEx::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The version is written ahead of what the base list writes, which is the count and then
        // each object.
        ar << 1;
        CObList::Serialize(ar);
        return;
    }
    int version = 0;
    ar >> version;
    // Existing records are deleted before the archive's records are added.
    RemoveAll();
    const ULONGLONG count = ar.ReadCount();
    // The archive returns an object it has already read when it meets a back-reference, so the
    // pointers seen so far are kept.
    std::unordered_set<CObject*> seen;
    for (ULONGLONG i = 0; i < count; ++i) {
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CStatistik));
        // Each record is owned once: a reference back to an earlier one is a broken list.
        if (!object || !seen.insert(object).second)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // The object the archive created is stored without copying, and the list owns it from here
        // on.
        CObList::AddTail(object);
    }
}
