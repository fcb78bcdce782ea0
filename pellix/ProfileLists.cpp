/*
 * Reads and writes the profile's owned object lists and keeps the recycle bin. ReadOwnedObject
 * builds each stored object only from an allowed class, and the bin's loader uses it for every
 * element. The bin is one flat CObList of pairs: a deleted object (book, text or word list)
 * directly followed by its CDeletedObj record. An entry's POSITION is always the node of its
 * object, and RecordNode checks the pairing before any access. The word-list index finds entries
 * by name.
 */
#include "pellix/ProfileLists.h"

#include "core/classes/app/WinAppEx.h"
#include "platform/base/Codepage.h"

#include <memory>

namespace pellix::profile {

// The caller owns the returned object. A null or repeated reference throws badIndex; a class
// outside `allowed`, or one that cannot be created, throws badClass.
CObject* ReadOwnedObject(CArchive& ar, std::initializer_list<const CRuntimeClass*> allowed)
{
    UINT schema = 0;
    DWORD obTag = 0;
    CRuntimeClass* cls = ar.ReadClass(nullptr, &schema, &obTag);
    // Null or an object read before: the list would own nothing, or one object twice.
    if (cls == nullptr)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    bool known = false;
    for (const CRuntimeClass* a : allowed)
        known = known || cls == a;
    if (!known)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // Held by unique_ptr, so a throw inside Serialize frees the half-read object.
    std::unique_ptr<CObject> ob(cls->CreateObject());
    if (!ob)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    ar.MapObject(ob.get());
    // Hands on the schema read with the class, so that the object's Serialize can query it.
    ar.SetObjectSchema(schema);
    ob->Serialize(ar);
    return ob.release();
}

} // namespace pellix::profile

// ---------------------------------------------------------------------------------------------
// Word-list index

IMPLEMENT_DYNAMIC(CWordListItem, CObject)

CWordListItem::CWordListItem(const CWortListeDlg& list)
    : m_strName(CFileName(list.m_strPfad).GetFileTitle()), m_strText(list.m_strText), m_nKind(list.m_nKind),
      m_bFlag(list.m_bFlag)
{
}

// Finds nothing when byName is FALSE. The first pass looks for an exact match and only the second
// ignores case. A search for "Tiere" therefore returns a later "Tiere" rather than an earlier
// "tiere". A null start, or an empty list, begins at the head.
POSITION CWrdListList::FindByName(const CString& name, BOOL byName, POSITION start) const
{
    if (!byName)
        return nullptr;
    if (!start || IsEmpty())
        start = GetHeadPosition();
    for (POSITION p = start; p;) {
        POSITION here = p;
        if (Element(GetNext(p))->m_strName == name)
            return here;
    }
    for (POSITION p = start; p;) {
        POSITION here = p;
        if (Element(GetNext(p))->m_strName.CompareNoCase(name) == 0)
            return here;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Recycle-bin record

IMPLEMENT_SERIAL(CDeletedObj, CObject, 1)

CDeletedObj::CDeletedObj() = default;

void CDeletedObj::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Always written as version 2, which includes the language.
        m_nVersion = 2;
        ar << m_nVersion << m_dtDeleted << m_strTreePath << m_strOrigin << m_strName << m_bNeedsRights
           << m_bNoListIndex << m_nLanguage;
        return;
    }
    int version = 0;
    ar >> version;
    // Any other version throws, so the whole profile load fails.
    if (version != 1 && version != 2)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    m_nVersion = version;
    ar >> m_dtDeleted >> m_strTreePath >> m_strOrigin >> m_strName >> m_bNeedsRights >> m_bNoListIndex;
    // Version-1 records carry no language and get 7, the same fallback MakeRecord uses when there
    // is no application.
    m_nLanguage = 7;
    if (version >= 2)
        ar >> m_nLanguage;
}

// ---------------------------------------------------------------------------------------------
// Recycle bin

namespace {

CDeletedObj* MakeRecord(const CString& origin, const CString& treePath, const CString& name)
{
    auto* record = new CDeletedObj;
    record->m_strTreePath = treePath;
    record->m_strOrigin = origin;
    record->m_dtDeleted = COleDateTime::GetCurrentTime();
    record->m_strName = name;
    CWinAppEx* app = AfxGetAppEx();
    record->m_nLanguage = app ? static_cast<BYTE>(app->GetLanguageKontent()) : 7;
    return record;
}

} // namespace

// Takes ownership of both pointers at once, so a throw while trimming or appending frees them. The
// oldest entries are dropped until at most kMaxEntriesBeforeAdd remain, so the bin then holds at
// most one more. Returns the object's node, which is the new entry's position.
POSITION CTrashList::AddEntry(CObject* object, CDeletedObj* record)
{
    std::unique_ptr<CObject> ownObject(object);
    std::unique_ptr<CDeletedObj> ownRecord(record);
    while (GetEntryCount() > kMaxEntriesBeforeAdd)
        RemoveFirstEntry();
    POSITION pos = AddTail(ownObject.release());
    AddTail(ownRecord.release());
    return pos;
}

// Stores a copy, and the caller keeps its own book.
POSITION CTrashList::AddBook(const CBook& book, const CString& origin, const CString& treePath)
{
    return AddEntry(new CBook(book), MakeRecord(origin, treePath, book.m_Titel));
}

POSITION CTrashList::AddText(const CTextContents& text, const CString& origin, const CString& treePath)
{
    return AddEntry(new CTextContents(text), MakeRecord(origin, treePath, text.m_Titel));
}

POSITION CTrashList::AddWordList(const CWortListeDlg& list, const CString& origin, const CString& treePath,
                                 const CString& name)
{
    return AddEntry(new CWortListeDlg(list), MakeRecord(origin, treePath, name));
}

// An entry position must be a non-null object node followed by a CDeletedObj; anything else throws
// an invalid-argument exception.
POSITION CTrashList::RecordNode(POSITION objectPos) const
{
    if (!objectPos)
        AfxThrowInvalidArgException();
    POSITION next = objectPos;
    GetNext(next);
    if (!next || !GetAt(next) || !GetAt(next)->IsKindOf(RUNTIME_CLASS(CDeletedObj)))
        AfxThrowInvalidArgException();
    return next;
}

CDeletedObj* CTrashList::GetInfo(POSITION pos) const
{
    return static_cast<CDeletedObj*>(GetAt(RecordNode(pos)));
}

// Moves pos past the record to the next entry's object, or to null after the last entry.
CDeletedObj* CTrashList::GetNextInfo(POSITION& pos) const
{
    POSITION record = RecordNode(pos);
    auto* info = static_cast<CDeletedObj*>(GetAt(record));
    GetNext(record);
    pos = record;
    return info;
}

// The last entry's object sits just before the tail record; fewer than two nodes means there is no
// entry.
POSITION CTrashList::GetLastEntryPosition() const
{
    if (GetCount() < 2)
        return nullptr;
    POSITION p = GetTailPosition();
    GetPrev(p);
    return p;
}

// Steps back over the previous record to its object; at the first entry it throws instead of
// returning null.
CDeletedObj* CTrashList::GetPrevInfo(POSITION& pos) const
{
    if (!pos)
        AfxThrowInvalidArgException();
    POSITION p = pos;
    GetPrev(p); // the previous entry's record
    if (!p)
        AfxThrowInvalidArgException();
    GetPrev(p); // its object
    if (!p)
        AfxThrowInvalidArgException();
    pos = p;
    return GetInfo(p);
}

// Both nodes are unlinked before either object is deleted.
void CTrashList::RemoveEntry(POSITION pos)
{
    POSITION record = RecordNode(pos);
    CObject* object = GetAt(pos);
    CObject* info = GetAt(record);
    CObList::RemoveAt(record);
    CObList::RemoveAt(pos);
    delete object;
    delete info;
}

void CTrashList::RemoveFirstEntry()
{
    if (GetCount() >= 2)
        RemoveEntry(GetHeadPosition());
}

void CTrashList::RemoveLastEntry()
{
    if (POSITION p = GetLastEntryPosition())
        RemoveEntry(p);
}

// Deletes every element, objects and records alike.
void CTrashList::RemoveAllAndDelete()
{
    while (!IsEmpty())
        delete RemoveHead();
}

void CTrashList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CObList::Serialize(ar);
        return;
    }
    // Loading replaces the bin, deleting all it held before.
    RemoveAllAndDelete();
    const ULONGLONG n = ar.ReadCount();
    // Objects and records come in pairs, each at least its tag.
    if (n % 2 != 0)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    ar.CheckCount(n, 2);
    // Each pair is read strictly as object then record, and only the three content classes are
    // accepted first. If the record fails, its object is freed, while the pairs already added stay
    // in the list.
    for (ULONGLONG i = 0; i < n; i += 2) {
        std::unique_ptr<CObject> object(pellix::profile::ReadOwnedObject(
            ar, {RUNTIME_CLASS(CBook), RUNTIME_CLASS(CTextContents), RUNTIME_CLASS(CWortListeDlg)}));
        std::unique_ptr<CObject> record(pellix::profile::ReadOwnedObject(ar, {RUNTIME_CLASS(CDeletedObj)}));
        AddTail(object.release());
        AddTail(record.release());
    }
}
