/*
 * Implements a tree in which each frame is an object list owning its elements: typed, named items
 * and nested frames, each pointing back to the frame that holds it. Values are added by AddData,
 * which always appends, or by SetAt, which appends and then drops the first older element of the
 * same name. They are read by name through GetAt, which keeps a cursor so reads in stored order
 * cost one step each. Copies are always deep and are re-parented to the receiving frame. Serialize
 * writes elements, null elements and then the header fields. Reading limits nesting depth, admits
 * only the tree's own classes and counts null elements without storing them. The checksum is
 * computed from the version and every element's sum.
 */
#include "boxtree/BoxtreeFrame.h"

#include "boxtree/BoxtreeProgress_p.h"

#include <cstring>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CBoxtreeFrame, CObList, 1)

namespace boxtree {
namespace {
// Process-wide and set through SetProgressStepper; Serialize calls it for each frame that has a
// progress control attached.
ProgressStepFn g_stepProgress = nullptr;
// The nesting depth of frames being read. It is per thread, so loads running on different threads
// do not add to each other's depth.
thread_local int t_readDepth = 0;

// The only eight classes a file may create; any other class tag is rejected before CreateObject
// runs.
bool IsTreeClass(const CRuntimeClass* cls)
{
    return cls == RUNTIME_CLASS(CBoxtreeFrame) || cls == RUNTIME_CLASS(CBoxtreeObject)
        || cls == RUNTIME_CLASS(CBoxtreeInt) || cls == RUNTIME_CLASS(CBoxtreeDouble)
        || cls == RUNTIME_CLASS(CBoxtreeText) || cls == RUNTIME_CLASS(CBoxtreeListDouble)
        || cls == RUNTIME_CLASS(CBoxtreeRawBytes) || cls == RUNTIME_CLASS(CBoxtreeRuntimeclass);
}

const CBoxtreeObject* AsItem(const CObject* e)
{
    // Returns null for a null pointer or an object of another kind, so callers can test one kind
    // after the other.
    return (e != nullptr && e->IsKindOf(RUNTIME_CLASS(CBoxtreeObject))) ? static_cast<const CBoxtreeObject*>(e)
                                                                         : nullptr;
}

const CBoxtreeFrame* AsFrame(const CObject* e)
{
    return (e != nullptr && e->IsKindOf(RUNTIME_CLASS(CBoxtreeFrame))) ? static_cast<const CBoxtreeFrame*>(e)
                                                                        : nullptr;
}

// A fresh item of the source's own class holding a copy of it.
std::unique_ptr<CBoxtreeObject> CloneItem(const CBoxtreeObject& src)
{
    // CreateObject on the source's runtime class keeps a derived item's own class. The guard
    // deletes the object if it turns out not to be an item, and a null result also throws.
    CObject* created = src.GetRuntimeClass()->CreateObject();
    std::unique_ptr<CObject> guard(created);
    if (created == nullptr || !created->IsKindOf(RUNTIME_CLASS(CBoxtreeObject)))
        AfxThrowNotSupportedException();
    std::unique_ptr<CBoxtreeObject> item(static_cast<CBoxtreeObject*>(guard.release()));
    item->Copy(&src);
    return item;
}

std::unique_ptr<CBoxtreeFrame> CloneFrame(const CBoxtreeFrame& src)
{
    auto frame = std::make_unique<CBoxtreeFrame>();
    frame->Copy(&src);
    return frame;
}

// Stores the value's sizeof(T) bytes as a raw element; GetFixed reads it back only from an element
// of exactly that size.
template <typename T>
POSITION AddRaw(CBoxtreeFrame& f, const T& value, const CString& key)
{
    return f.AddData(static_cast<const void*>(&value), static_cast<DWORD>(sizeof(T)), key);
}
} // namespace

void SetProgressStepper(ProgressStepFn fn) { g_stepProgress = fn; }
ProgressStepFn GetProgressStepper() { return g_stepProgress; }
} // namespace boxtree

using boxtree::AsFrame;
using boxtree::AsItem;

// ---------------------------------------------------------------------------------------------
// Construction and copying

CBoxtreeFrame::CBoxtreeFrame() : CObList(10) {}

CBoxtreeFrame::CBoxtreeFrame(const CBoxtreeFrame& src) : CObList(10) { Copy(&src); }

CBoxtreeFrame& CBoxtreeFrame::operator=(const CBoxtreeFrame& src)
{
    Copy(&src);
    return *this;
}

// The frame owns its elements, so destroying it deletes them all.
CBoxtreeFrame::~CBoxtreeFrame() { RemoveAll(); }

void CBoxtreeFrame::Copy(const CBoxtreeFrame* src)
{
    // A null source, or copying a frame onto itself, changes nothing.
    if (src == nullptr || src == this)
        return;
    // Build the copies first: src may live inside this frame and die with RemoveAll.
    std::vector<std::unique_ptr<CObject>> copies;
    for (POSITION pos = src->GetHeadPosition(); pos != nullptr;) {
        const CObject* e = src->CObList::GetNext(pos);
        // Elements that are neither frames nor items are not copied. Null elements are not copied
        // either: RemoveAll sets their count to zero and nothing restores it.
        if (const CBoxtreeFrame* f = AsFrame(e)) {
            auto frame = boxtree::CloneFrame(*f);
            copies.push_back(std::move(frame));
        } else if (const CBoxtreeObject* item = AsItem(e)) {
            copies.push_back(boxtree::CloneItem(*item));
        }
    }
    // The header fields are saved before RemoveAll for the same reason as the copies. RemoveAll
    // also clears m_pParent, which is why the parent is set again afterwards. The copy takes the
    // source's parent; AddTail and AddData then repoint the copy's parent to the frame it is added
    // to.
    const CString name = src->m_strName;
    const CString type = src->m_strType;
    const DWORD version = src->m_dwVersion;
    const DWORD checksum = src->m_dwCheckSumme;
    CBoxtreeFrame* const parent = src->m_pParent;

    RemoveAll();
    m_strName = name;
    m_strType = type;
    m_dwVersion = version;
    m_dwCheckSumme = checksum;
    m_pParent = parent;
    // Each copy is re-parented to this frame, since CloneFrame and CloneItem leave it pointing at
    // the source's frame.
    for (auto& c : copies) {
        if (c->IsKindOf(RUNTIME_CLASS(CBoxtreeFrame)))
            static_cast<CBoxtreeFrame*>(c.get())->m_pParent = this;
        else
            static_cast<CBoxtreeObject*>(c.get())->m_pParent = this;
        AppendOwned(c.release());
    }
}

// Takes ownership in every case: if the list's AddTail throws, the guard deletes the element so it
// is not leaked.
POSITION CBoxtreeFrame::AppendOwned(CObject* element)
{
    std::unique_ptr<CObject> guard(element);
    POSITION pos = CObList::AddTail(element);
    guard.release();
    return pos;
}

// The copy keeps the source's name; only AddData renames it to the key.
POSITION CBoxtreeFrame::AddTail(const CBoxtreeFrame& frame)
{
    auto copy = boxtree::CloneFrame(frame);
    copy->m_pParent = this;
    return AppendOwned(copy.release());
}

POSITION CBoxtreeFrame::AddTail(const CBoxtreeObject& item)
{
    auto copy = boxtree::CloneItem(item);
    copy->m_pParent = this;
    return AppendOwned(copy.release());
}

// ---------------------------------------------------------------------------------------------
// Adding values

template <typename Item>
Item* CBoxtreeFrame::NewItem(const CString& key)
{
    // The raw pointer returned stays valid for as long as the frame keeps the item, because the
    // frame owns it.
    auto item = std::make_unique<Item>();
    item->m_strName = key;
    item->m_pParent = this;
    Item* raw = item.get();
    AppendOwned(item.release());
    return raw;
}

// Always appends, even when an element of that name already exists; only SetAt replaces one.
POSITION CBoxtreeFrame::AddData(const CBoxtreeFrame& value, const CString& key)
{
    auto copy = boxtree::CloneFrame(value);
    copy->m_strName = key;
    copy->m_pParent = this;
    return AppendOwned(copy.release());
}

POSITION CBoxtreeFrame::AddData(const CBoxtreeListDouble& value, const CString& key)
{
    auto copy = std::make_unique<CBoxtreeListDouble>();
    copy->Copy(&value);
    copy->m_strName = key;
    copy->m_pParent = this;
    return AppendOwned(copy.release());
}

POSITION CBoxtreeFrame::AddData(const CString& value, const CString& key)
{
    NewItem<CBoxtreeText>(key)->m_strValue = value;
    // NewItem appends, so the tail position is the new item's position.
    return GetTailPosition();
}

POSITION CBoxtreeFrame::AddData(char value, const CString& key)
{
    // Sign-extended, as the char type of the stored files is signed.
    return AddData(static_cast<int>(static_cast<signed char>(value)), key);
}

POSITION CBoxtreeFrame::AddData(unsigned char value, const CString& key) { return AddData(static_cast<int>(value), key); }

POSITION CBoxtreeFrame::AddData(int value, const CString& key)
{
    NewItem<CBoxtreeInt>(key)->m_nValue = value;
    return GetTailPosition();
}

POSITION CBoxtreeFrame::AddData(unsigned int value, const CString& key)
{
    // Stored as the same 32 bits. For example, 4294967295 is stored as -1 and comes back as
    // 4294967295 through GetData(unsigned int&).
    return AddData(static_cast<int>(value), key);
}

// long is 64-bit here; the stored value is 32 bits, as on the platform the files come from.
POSITION CBoxtreeFrame::AddData(long value, const CString& key) { return AddData(static_cast<int>(value), key); }

POSITION CBoxtreeFrame::AddData(unsigned long value, const CString& key)
{
    // Only the low 32 bits are kept. For example, 0x100000005 is stored as 5.
    return AddData(static_cast<int>(static_cast<unsigned int>(value)), key);
}

POSITION CBoxtreeFrame::AddData(double value, const CString& key)
{
    NewItem<CBoxtreeDouble>(key)->m_dValue = value;
    return GetTailPosition();
}

POSITION CBoxtreeFrame::AddData(CRuntimeClass* value, const CString& key)
{
    NewItem<CBoxtreeRuntimeclass>(key)->m_pClass = value;
    return GetTailPosition();
}

POSITION CBoxtreeFrame::AddData(const void* data, DWORD len, const CString& key)
{
    auto item = std::make_unique<CBoxtreeRawBytes>();
    item->SetData(data, len);
    item->m_strName = key;
    item->m_pParent = this;
    return AppendOwned(item.release());
}

POSITION CBoxtreeFrame::AddData(const GUID& value, const CString& key) { return boxtree::AddRaw(*this, value, key); }

POSITION CBoxtreeFrame::AddData(const SYSTEMTIME& value, const CString& key)
{
    return boxtree::AddRaw(*this, value, key);
}

POSITION CBoxtreeFrame::AddData(const LOGFONTA& value, const CString& key)
{
    return boxtree::AddRaw(*this, value, key);
}

POSITION CBoxtreeFrame::AddData(const COleDateTime& value, const CString& key)
{
    // The DATE is stored as a plain double item, which is the first form GetData(COleDateTime&)
    // tries.
    return AddData(static_cast<double>(value.m_dt), key);
}

// SetAt: the first element of that name goes, the new value is appended. The new element is
// made first: the value may live inside the element being replaced.
POSITION CBoxtreeFrame::ReplaceFirst(const CString& key, POSITION added)
{
    // The cursor is cleared because removing an element can invalidate it.
    m_posLast = nullptr;
    // The search stops at the new element, so it can never remove itself, and a key with no
    // earlier match acts like AddData. For example, [a=1, b=2, a=3] with SetAt(5, "a") becomes
    // [b=2, a=3, a=5].
    for (POSITION pos = GetHeadPosition(); pos != nullptr && pos != added;) {
        POSITION here = pos;
        CObject* e = CObList::GetNext(pos);
        if (TestObject(e, key)) {
            CObList::RemoveAt(here);
            delete e;
            break;
        }
    }
    return added;
}

// Defines one SetAt overload per AddData value type, each appending first and then removing the
// first older match.
#define BOXTREE_SETAT(ValueType) \
    POSITION CBoxtreeFrame::SetAt(ValueType value, const CString& key) { return ReplaceFirst(key, AddData(value, key)); }
BOXTREE_SETAT(const CBoxtreeFrame&)
BOXTREE_SETAT(const CBoxtreeListDouble&)
BOXTREE_SETAT(const CString&)
BOXTREE_SETAT(char)
BOXTREE_SETAT(unsigned char)
BOXTREE_SETAT(int)
BOXTREE_SETAT(unsigned int)
BOXTREE_SETAT(long)
BOXTREE_SETAT(unsigned long)
BOXTREE_SETAT(double)
BOXTREE_SETAT(CRuntimeClass*)
BOXTREE_SETAT(const GUID&)
BOXTREE_SETAT(const SYSTEMTIME&)
BOXTREE_SETAT(const LOGFONTA&)
BOXTREE_SETAT(const COleDateTime&)
#undef BOXTREE_SETAT

POSITION CBoxtreeFrame::SetAt(const void* data, DWORD len, const CString& key)
{
    return ReplaceFirst(key, AddData(data, len, key));
}

// ---------------------------------------------------------------------------------------------
// Reading values

template <typename Item>
Item* CBoxtreeFrame::FindItem(const CString& key)
{
    // Only the element GetAt finds is checked. If it has the wrong class, the result is null even
    // when a later element of the same name has the right class.
    CObject* e = GetAt(key);
    if (e == nullptr || !e->IsKindOf(RUNTIME_CLASS(Item)))
        return nullptr;
    return static_cast<Item*>(e);
}

BOOL CBoxtreeFrame::GetData(CBoxtreeFrame& out, const CString& key)
{
    CBoxtreeFrame* f = FindItem<CBoxtreeFrame>(key);
    if (f == nullptr)
        return FALSE;
    // A deep copy that also takes the found frame's name and parent pointer.
    out.Copy(f);
    return TRUE;
}

BOOL CBoxtreeFrame::GetData(CBoxtreeListDouble& out, const CString& key)
{
    CBoxtreeListDouble* l = FindItem<CBoxtreeListDouble>(key);
    if (l == nullptr)
        return FALSE;
    out.Copy(l);
    return TRUE;
}

template <typename Item, typename Out, typename Convert>
BOOL CBoxtreeFrame::GetValue(Out& out, const CString& key, Convert convert)
{
    Item* item = FindItem<Item>(key);
    if (item == nullptr)
        return FALSE;
    // On failure out is left unchanged.
    out = convert(*item);
    return TRUE;
}

BOOL CBoxtreeFrame::GetData(CString& out, const CString& key)
{
    return GetValue<CBoxtreeText>(out, key, [](const CBoxtreeText& t) { return t.m_strValue; });
}

BOOL CBoxtreeFrame::GetData(char& out, const CString& key)
{
    return GetValue<CBoxtreeInt>(out, key, [](const CBoxtreeInt& n) {
        // Only the low 8 bits survive. For example, 0x1E4 reads back as the byte 0xE4.
        return static_cast<char>(static_cast<unsigned char>(n.m_nValue & 0xFF));
    });
}

BOOL CBoxtreeFrame::GetData(unsigned char& out, const CString& key)
{
    return GetValue<CBoxtreeInt>(out, key, [](const CBoxtreeInt& n) { return static_cast<unsigned char>(n.m_nValue & 0xFF); });
}

BOOL CBoxtreeFrame::GetData(int& out, const CString& key)
{
    return GetValue<CBoxtreeInt>(out, key, [](const CBoxtreeInt& n) { return n.m_nValue; });
}

BOOL CBoxtreeFrame::GetData(unsigned int& out, const CString& key)
{
    return GetValue<CBoxtreeInt>(out, key, [](const CBoxtreeInt& n) { return static_cast<unsigned int>(n.m_nValue); });
}

BOOL CBoxtreeFrame::GetData(long& out, const CString& key)
{
    // Signed widening keeps negative values: -1 reads back as -1. The unsigned long form below
    // reads the same -1 as 4294967295.
    return GetValue<CBoxtreeInt>(out, key, [](const CBoxtreeInt& n) { return static_cast<long>(n.m_nValue); });
}

BOOL CBoxtreeFrame::GetData(unsigned long& out, const CString& key)
{
    return GetValue<CBoxtreeInt>(out, key, [](const CBoxtreeInt& n) {
        return static_cast<unsigned long>(static_cast<unsigned int>(n.m_nValue));
    });
}

BOOL CBoxtreeFrame::GetData(double& out, const CString& key)
{
    return GetValue<CBoxtreeDouble>(out, key, [](const CBoxtreeDouble& d) { return d.m_dValue; });
}

BOOL CBoxtreeFrame::GetData(CRuntimeClass*& out, const CString& key)
{
    return GetValue<CBoxtreeRuntimeclass>(out, key, [](const CBoxtreeRuntimeclass& r) { return r.m_pClass; });
}

BOOL CBoxtreeFrame::GetData(void* data, DWORD& len, const CString& key)
{
    CBoxtreeRawBytes* r = FindItem<CBoxtreeRawBytes>(key);
    if (r == nullptr)
        return FALSE;
    return r->GetData(data, len);
}

namespace {
// A fixed-size value is taken only from an element of exactly its size: a shorter one would
// leave a half-filled value and a longer one is not such a value at all.
template <typename T>
BOOL GetFixed(CBoxtreeFrame& f, T& out, const CString& key)
{
    CObject* e = f.GetAt(key);
    if (e == nullptr || !e->IsKindOf(RUNTIME_CLASS(CBoxtreeRawBytes)))
        return FALSE;
    const auto* r = static_cast<const CBoxtreeRawBytes*>(e);
    // A size mismatch refuses the value even when the element has the right name and class.
    if (!r->m_pData || r->m_dwSize != sizeof(T))
        return FALSE;
    std::memcpy(&out, r->m_pData.get(), sizeof(T));
    return TRUE;
}
} // namespace

BOOL CBoxtreeFrame::GetData(GUID& out, const CString& key) { return GetFixed(*this, out, key); }

BOOL CBoxtreeFrame::GetData(SYSTEMTIME& out, const CString& key) { return GetFixed(*this, out, key); }

BOOL CBoxtreeFrame::GetData(LOGFONTA& out, const CString& key) { return GetFixed(*this, out, key); }

BOOL CBoxtreeFrame::GetData(COleDateTime& out, const CString& key)
{
    CObject* e = GetAt(key);
    // Two stored forms are accepted: a double holding the DATE, or raw SYSTEMTIME bytes.
    if (e != nullptr && e->IsKindOf(RUNTIME_CLASS(CBoxtreeDouble))) {
        out.m_dt = static_cast<CBoxtreeDouble*>(e)->m_dValue;
        out.SetStatus(COleDateTime::valid);
        return TRUE;
    }
    SYSTEMTIME st{};
    if (!GetData(st, key))
        return FALSE;
    // Valid only when the date survives the way to a DATE and back to the second.
    DATE dt = 0.0;
    SYSTEMTIME back{};
    const bool same = SystemTimeToVariantTime(&st, &dt) && VariantTimeToSystemTime(dt, &back)
        && back.wYear == st.wYear && back.wMonth == st.wMonth && back.wDay == st.wDay
        && back.wHour == st.wHour && back.wMinute == st.wMinute && back.wSecond == st.wSecond;
    if (same) {
        out.m_dt = dt;
        out.SetStatus(COleDateTime::valid);
    } else {
        out.SetStatus(COleDateTime::invalid);
    }
    // An element that was found but does not convert still returns TRUE; only the status marks it
    // invalid. For example, month 13 gives an invalid status and TRUE.
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Lookup

BOOL CBoxtreeFrame::TestObject(const CObject* element, const CString& key) const
{
    // Only items and frames have names; a null or other element never matches.
    if (const CBoxtreeObject* item = AsItem(element))
        return item->m_strName == key ? TRUE : FALSE;
    if (const CBoxtreeFrame* frame = AsFrame(element))
        return frame->m_strName == key ? TRUE : FALSE;
    return FALSE;
}

CObject* CBoxtreeFrame::GetAt(const CString& key)
{
    // The cursor may have been invalidated through the plain list operations.
    if (m_posLast != nullptr && !IsValidPosition(m_posLast))
        m_posLast = nullptr;
    // The cursor points just after the last element examined, so reads in stored order match on
    // the first test. For example, with x, y, z, GetAt("x") leaves the cursor on y, and GetAt("y")
    // then hits at once. With duplicate names such as [a, a], two lookups of "a" in a row return
    // the first and then the second.
    if (m_posLast != nullptr) {
        POSITION pos = m_posLast;
        CObject* e = CObList::GetNext(pos);
        m_posLast = pos;
        if (TestObject(e, key))
            return e;
    }
    for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
        CObject* e = CObList::GetNext(pos);
        // The cursor follows every element examined, and a miss clears it.
        m_posLast = pos;
        if (TestObject(e, key))
            return e;
    }
    m_posLast = nullptr;
    return nullptr;
}

CObject* CBoxtreeFrame::GetAt(POSITION pos)
{
    // A null position throws instead of reaching the list.
    if (pos == nullptr)
        AfxThrowInvalidArgException();
    return CObList::GetAt(pos);
}

CObject* CBoxtreeFrame::GetAtEx(const CString& path)
{
    CBoxtreeFrame* frame = this;
    CString rest = path;
    for (;;) {
        // Each dot separates frame names, and each step looks up the next name in the frame
        // reached so far, moving that frame's cursor. For example, "a.b.c" finds frame a, then
        // frame b in a, then element c in b. An element in the middle that is not a frame ends the
        // walk with null.
        const int dot = rest.Find(".");
        if (dot < 0)
            return frame->GetAt(rest);
        CObject* e = frame->GetAt(rest.Left(dot));
        if (e == nullptr || !e->IsKindOf(RUNTIME_CLASS(CBoxtreeFrame)))
            return nullptr;
        frame = static_cast<CBoxtreeFrame*>(e);
        rest = rest.Mid(dot + 1);
    }
}

CBoxtreeFrame* CBoxtreeFrame::GetAtEx(unsigned n)
{
    CBoxtreeFrame* frame = this;
    // Walks n parent links up: 0 returns this frame, and going past the root gives null.
    for (unsigned i = 0; i < n && frame != nullptr; ++i)
        frame = frame->m_pParent;
    return frame;
}

// ---------------------------------------------------------------------------------------------
// Removal

void CBoxtreeFrame::RemoveAt(const CString& key)
{
    m_posLast = nullptr;
    // Only the first element of that name is removed and deleted; a name that is not found changes
    // nothing.
    for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
        POSITION here = pos;
        CObject* e = CObList::GetNext(pos);
        if (TestObject(e, key)) {
            CObList::RemoveAt(here);
            delete e;
            return;
        }
    }
}

void CBoxtreeFrame::RemoveAt(POSITION pos)
{
    if (pos == nullptr)
        AfxThrowInvalidArgException();
    m_posLast = nullptr;
    CObject* e = CObList::GetAt(pos);
    CObList::RemoveAt(pos);
    delete e;
}

void CBoxtreeFrame::RemoveAt(CObject* element)
{
    // An element not held in this list is neither removed nor deleted.
    POSITION pos = Find(element);
    if (pos == nullptr)
        return;
    m_posLast = nullptr;
    CObList::RemoveAt(pos);
    delete element;
}

void CBoxtreeFrame::RemoveAll()
{
    // Take the elements out first, so that a destructor never sees a half-emptied list.
    std::vector<CObject*> elements;
    elements.reserve(static_cast<size_t>(GetCount()));
    for (POSITION pos = GetHeadPosition(); pos != nullptr;)
        elements.push_back(CObList::GetNext(pos));
    CObList::RemoveAll();
    for (CObject* e : elements)
        delete e;
    // Besides deleting the elements, this also clears the null count, the parent link, the cursor
    // and the progress control. Copy, the destructor and the document's DeleteContents all rely on
    // that.
    m_nNullElements = 0;
    m_pParent = nullptr;
    m_posLast = nullptr;
    m_pProgress = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Checksum, parents, paths

DWORD CBoxtreeFrame::MakeCheckSumme() const
{
    // Any null element, whether counted or present as a null pointer, makes the sum 0xFFFFFFFF.
    // Otherwise the sum is the version plus every element's sum, wrapping at 32 bits. For example,
    // version 2 with items summing 10 and 20 gives 32. A nested frame adds its freshly computed
    // sum, not its stored one, and names and types do not enter the sum.
    if (m_nNullElements != 0)
        return 0xFFFFFFFFu;
    DWORD sum = m_dwVersion;
    for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
        const CObject* e = CObList::GetNext(pos);
        if (e == nullptr)
            return 0xFFFFFFFFu;
        if (const CBoxtreeObject* item = AsItem(e))
            sum += item->MakeCheckSumme();
        else if (const CBoxtreeFrame* frame = AsFrame(e))
            sum += frame->MakeCheckSumme();
    }
    return sum;
}

void CBoxtreeFrame::SetCheckSumme() { m_dwCheckSumme = MakeCheckSumme(); }

// Compares only this frame's stored field with a fresh sum of its whole subtree.
BOOL CBoxtreeFrame::TestCheckSumme() const { return m_dwCheckSumme == MakeCheckSumme() ? TRUE : FALSE; }

void CBoxtreeFrame::UpdateParentData()
{
    // Recursive: every nested frame and every item below this one is pointed at the frame that
    // holds it, and null elements are skipped.
    for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
        CObject* e = CObList::GetNext(pos);
        if (e == nullptr)
            continue;
        if (e->IsKindOf(RUNTIME_CLASS(CBoxtreeFrame))) {
            auto* frame = static_cast<CBoxtreeFrame*>(e);
            frame->m_pParent = this;
            frame->UpdateParentData();
        } else if (e->IsKindOf(RUNTIME_CLASS(CBoxtreeObject))) {
            static_cast<CBoxtreeObject*>(e)->m_pParent = this;
        }
    }
}

CString CBoxtreeFrame::GetObjectPath() const
{
    if (m_pParent == nullptr)
        return m_strName;
    // The root's name is included, joined by dots, as in "root.a.b".
    return m_pParent->GetObjectPath() + "." + m_strName;
}

// Attaches p to this frame and every nested frame, and returns the number of frames below this
// one; passing null detaches them all.
int CBoxtreeFrame::SetProgressCtrl(CProgressCtrl* p)
{
    m_pProgress = p;
    int count = 0;
    for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
        CObject* e = CObList::GetNext(pos);
        if (e != nullptr && e->IsKindOf(RUNTIME_CLASS(CBoxtreeFrame)))
            count += static_cast<CBoxtreeFrame*>(e)->SetProgressCtrl(p) + 1;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// The record

void CBoxtreeFrame::ReadElement(CArchive& ar)
{
    UINT schema = 0;
    DWORD obTag = 0;
    // ReadClass returns null with obTag 0 for a null element, and null with a tag for a reference
    // to an object read earlier.
    CRuntimeClass* cls = ar.ReadClass(nullptr, &schema, &obTag);
    if (cls == nullptr) {
        // A null element is counted (the checksum gives it a meaning), and costs no memory: a
        // file of nothing else would otherwise take many times its size. A back-reference would
        // make two owners of one object, or a frame that holds itself: the file is broken.
        if (obTag != 0)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        ++m_nNullElements;
        return;
    }
    if (!boxtree::IsTreeClass(cls))
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    std::unique_ptr<CObject> element(cls->CreateObject());
    if (!element)
        AfxThrowMemoryException();
    // Mapping the new object before its content is read keeps the archive's object numbering in
    // step with WriteObject on the storing side. The schema is passed so the element's Serialize
    // can read it.
    ar.MapObject(element.get());
    ar.SetObjectSchema(schema);
    element->Serialize(ar);
    AppendOwned(element.release());
}

void CBoxtreeFrame::Serialize(CArchive& ar)
{
    m_posLast = nullptr;
    if (ar.IsStoring()) {
        // Null elements are written after all real elements, so where they stood in the original
        // list is not kept.
        ar.WriteCount(static_cast<ULONGLONG>(GetCount()) + m_nNullElements);
        for (POSITION pos = GetHeadPosition(); pos != nullptr;)
            ar.WriteObject(CObList::GetNext(pos));
        for (ULONGLONG i = 0; i < m_nNullElements; ++i)
            ar.WriteObject(nullptr);
        // The reading branch must read the four header fields in this same order.
        ar << m_dwCheckSumme << m_dwVersion << m_strName << m_strType;
    } else {
        // The guard decrements the depth even when reading throws. The count includes this frame,
        // so a depth above kMaxReadDepth is rejected before any element is read.
        struct DepthGuard {
            DepthGuard() { ++boxtree::t_readDepth; }
            ~DepthGuard() { --boxtree::t_readDepth; }
        } depth;
        if (boxtree::t_readDepth > kMaxReadDepth)
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        const ULONGLONG n = ar.ReadCount();
        // Every element takes at least its two-byte tag.
        ar.CheckCount(n, 2);
        for (ULONGLONG i = 0; i < n; ++i)
            ReadElement(ar);
        ar >> m_dwCheckSumme >> m_dwVersion >> m_strName >> m_strType;
    }
    // The control is dropped after one step, so each attached frame advances the bar once per load
    // or save.
    if (m_pProgress != nullptr) {
        if (boxtree::g_stepProgress != nullptr)
            boxtree::g_stepProgress(m_pProgress);
        m_pProgress = nullptr;
    }
}
