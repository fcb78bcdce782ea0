#pragma once
// The lists a learner profile owns: word-list index, recycle bin, reading-display settings and
// exercise settings. Every list owns its elements (deep copies of what is added) and deletes
// them on removal and destruction.
//
// Archive forms: the settings lists are the platform's object-list form (count, then one object
// record per element, each of the list's own class). The recycle bin is the same form with
// objects and their records alternating: CBook, CTextContents or CWortListeDlg, then a
// CDeletedObj. Reading creates only those classes; a back-reference (one object twice) is a
// broken file.
#include "core/classes/text/Book.h"
#include "core/classes/text/TextContents.h"
#include "core/classes/text/TextProp.h"
#include "platform/base/base.h"

#include "outside/diagnose/Einstellungen.h"
#include "outside/diagnose/WortListe.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace pellix::profile {

// The name an owned list merges by.
inline const CString& NameOf(const CTextProp& p) { return p.m_Name; }
template <class T>
const CString& NameOf(const T& t) { return t.m_strName; }

// Reads one object record of one of the given classes; anything else (null, a back-reference,
// another class) ends in CArchiveException. The caller owns the result.
CObject* ReadOwnedObject(CArchive& ar, std::initializer_list<const CRuntimeClass*> allowed);

} // namespace pellix::profile

// A CObList that owns elements of class T.
template <class T>
class COwnedObList : public CObList {
public:
    COwnedObList() : CObList(10) {}
    COwnedObList(const COwnedObList&) = delete;
    ~COwnedObList() override { RemoveAllAndDelete(); }

    COwnedObList& operator=(const COwnedObList& other)
    {
        if (this == &other)
            return *this;
        RemoveAllAndDelete();
        for (POSITION p = other.GetHeadPosition(); p;)
            AddCopy(*other.Element(other.GetNext(p)));
        return *this;
    }

    POSITION AddCopy(const T& element) { return AddTail(new T(element)); }
    T* Element(CObject* ob) const { return static_cast<T*>(ob); }
    T* GetItem(POSITION p) const { return static_cast<T*>(GetAt(p)); }

    void RemoveAllAndDelete()
    {
        while (!IsEmpty())
            delete static_cast<T*>(RemoveHead());
    }
    void RemoveAtAndDelete(POSITION p)
    {
        if (!p)
            AfxThrowInvalidArgException();
        T* item = GetItem(p);
        CObList::RemoveAt(p);
        delete item;
    }

    // Whether p is one of this list's nodes now; p is never dereferenced.
    BOOL Contains(POSITION p) const { return p != nullptr && CObList::IsValidPosition(p); }

    // Exactly the defaults' entries in their order, each the list's own entry of that name
    // (exact compare) where there is one, else the default.
    void MergeByName(const COwnedObList& defaults)
    {
        std::vector<T*> merged;
        for (POSITION d = defaults.GetHeadPosition(); d;) {
            const T* def = defaults.Element(defaults.GetNext(d));
            const T* source = def;
            for (POSITION p = GetHeadPosition(); p;) {
                const T* own = Element(GetNext(p));
                if (own && def && pellix::profile::NameOf(*own) == pellix::profile::NameOf(*def)) {
                    source = own;
                    break;
                }
            }
            merged.push_back(source ? new T(*source) : nullptr);
        }
        RemoveAllAndDelete();
        for (T* item : merged)
            AddTail(item);
    }

    BOOL Swap(POSITION a, POSITION b)
    {
        if (!a || !b)
            AfxThrowInvalidArgException();
        CObject* first = GetAt(a);
        CObject* second = GetAt(b);
        if (!first || !second)
            return FALSE;
        SetAt(a, second);
        SetAt(b, first);
        return TRUE;
    }
    BOOL SwapWithNext(POSITION p)
    {
        if (!p)
            AfxThrowInvalidArgException();
        POSITION next = p;
        GetNext(next);
        return next ? Swap(p, next) : FALSE;
    }
    BOOL SwapWithPrevious(POSITION p)
    {
        if (!p)
            AfxThrowInvalidArgException();
        POSITION prev = p;
        GetPrev(prev);
        return prev ? Swap(p, prev) : FALSE;
    }

    // Loading first deletes what the list holds; a null record is a broken file.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            CObList::Serialize(ar);
            return;
        }
        RemoveAllAndDelete();
        CObList::Serialize(ar);
        if (Find(nullptr))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }

protected:
    // The list reads only objects of class T, each once (a back-reference is a broken file).
    const CRuntimeClass* LoadedElementClass() const override { return RUNTIME_CLASS(T); }
};

// One entry of the profile's word-list index.
class CWordListItem : public CObject {
    DECLARE_DYNAMIC(CWordListItem)
public:
    CWordListItem() = default;
    CWordListItem(const CWordListItem& other) = default;
    CWordListItem& operator=(const CWordListItem& other) = default;
    // Name = the file title of the list's path; text, kind and flag copied; counters 0.
    explicit CWordListItem(const CWortListeDlg& list);

    CString m_strName;
    CString m_strText;
    int m_nKind = 0;
    int m_nCount1 = 0;
    int m_nCount2 = 0;
    int m_bFlag = 1;
};

class CWrdListList : public COwnedObList<CWordListItem> {
public:
    POSITION AddFromWordList(const CWortListeDlg& list) { return AddTail(new CWordListItem(list)); }
    // From start (the head when null or the list is empty): the first item named exactly name,
    // else the first named so without case. Null when byName is FALSE or nothing matches.
    POSITION FindByName(const CString& name, BOOL byName, POSITION start = nullptr) const;
};

// Where and when a recycle-bin entry was deleted.
class CDeletedObj : public CObject {
    DECLARE_SERIAL(CDeletedObj)
public:
    CDeletedObj();
    CDeletedObj(const CDeletedObj& other) = default;
    CDeletedObj& operator=(const CDeletedObj& other) = default;

    // Version 2 written; version 1 (no language byte) reads with language 7; any other
    // version is a broken file.
    void Serialize(CArchive& ar) override;

    CString m_strTreePath;
    CString m_strOrigin;
    COleDateTime m_dtDeleted;
    CString m_strName;
    int m_bNeedsRights = 1;
    int m_bNoListIndex = 0;
    BYTE m_nLanguage = 7;
    int m_nVersion = 2;
};

class CTrashList : public CObList {
public:
    static constexpr int kMaxEntriesBeforeAdd = 50;

    CTrashList() : CObList(10) {}
    CTrashList(const CTrashList&) = delete;
    CTrashList& operator=(const CTrashList&) = delete;
    ~CTrashList() override { RemoveAllAndDelete(); }

    POSITION AddBook(const CBook& book, const CString& origin, const CString& treePath);
    POSITION AddText(const CTextContents& text, const CString& origin, const CString& treePath);
    POSITION AddWordList(const CWortListeDlg& list, const CString& origin, const CString& treePath,
                         const CString& name);

    CDeletedObj* GetInfo(POSITION pos) const;
    CDeletedObj* GetNextInfo(POSITION& pos) const;
    CDeletedObj* GetPrevInfo(POSITION& pos) const;
    POSITION GetLastEntryPosition() const;
    POSITION GetNodeAt(INT_PTR n) const { return FindIndex(n); }
    INT_PTR GetEntryCount() const { return GetCount() / 2; }

    void RemoveEntry(POSITION pos);
    void RemoveFirstEntry();
    void RemoveLastEntry();
    void RemoveAllAndDelete();

    // The files the bin's folder keeps for entries that left the bin since the profile was last
    // stored, by name (pellix/BinFolder.h): they go after the profile's next own save, never
    // before, as the stored bin still holds those entries. Not stored.
    void LetGoOfKept(const CString& name)
    {
        if (!name.IsEmpty())
            m_letGoKept.push_back(name);
    }
    std::vector<CString> TakeLetGoKept() { return std::exchange(m_letGoKept, {}); }

    void Serialize(CArchive& ar) override;

private:
    POSITION AddEntry(CObject* object, CDeletedObj* record);
    // The record node after an object's node; a missing record raises invalid-argument.
    POSITION RecordNode(POSITION objectPos) const;
    std::vector<CString> m_letGoKept;
};

class CTextPropList : public COwnedObList<CTextProp> {
public:
    using COwnedObList::operator=;
    // Removes and deletes one element.
    void RemoveAt(POSITION p) { RemoveAtAndDelete(p); }
};

class CDiagprpList : public COwnedObList<CEinstellungenDialog> {
public:
    using COwnedObList::operator=;
    BOOL IsValidPosition(POSITION p) const { return Contains(p); }
};
