/*
 * Tests the list, array and map templates and their archive forms. Lists and maps are walked
 * through POSITION handles that the containers check, so misuse throws an invalid-argument
 * exception that ThrowsInvalidArg detects. The archive tests store collections with Store, read
 * them back with Load, and use ArchiveCause to check three rules: typed collections reject foreign
 * classes, counts beyond the file end in endOfFile, and an object appearing twice in one
 * collection is refused. CCollTestItem and CCollTestOther are the registered element classes those
 * streams name.
 */
#include "platform/base/Archive.h"
#include "platform/base/Collections.h"
#include "platform/base/File.h"
#include "platform/base/tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

class CCollTestItem : public CObject {
    DECLARE_SERIAL(CCollTestItem)
public:
    CCollTestItem() = default;
    explicit CCollTestItem(int v) : m_value(v) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
    int m_value = 0;
};
IMPLEMENT_SERIAL(CCollTestItem, CObject, 1)

// Another registered class, of another size, for files that name it where an item belongs.
class CCollTestOther : public CObject {
    DECLARE_SERIAL(CCollTestOther)
public:
    void Serialize(CArchive&) override {}
};
IMPLEMENT_SERIAL(CCollTestOther, CObject, 1)

namespace {

using basetest::Bytes;
using basetest::Load;
using basetest::Store;
using basetest::ThrowsInvalidArg;
using basetest::ArchiveCause;

// Collects values from head to tail; GetNext returns the current element and sets the position to
// null after the tail.
template <class L>
std::vector<int> Items(const L& list)
{
    std::vector<int> out;
    for (POSITION p = list.GetHeadPosition(); p;)
        out.push_back(list.GetNext(p));
    return out;
}

} // namespace

TEST(CollListTest, AddInsertRemoveAndWalk)
{
    CList<int, int> l;
    EXPECT_TRUE(l.IsEmpty());
    const POSITION two = l.AddTail(2);
    l.AddHead(1);
    l.AddTail(4);
    l.InsertAfter(two, 3);
    l.InsertBefore(l.GetHeadPosition(), 0);
    l.InsertAfter(nullptr, 5); // null: at the tail
    l.InsertBefore(nullptr, -1); // null: at the head
    // Trace: 2; then 1,2; then 1,2,4; 3 after the 2; 0 before the head; finally 5 at the tail and
    // -1 at the head.
    EXPECT_EQ(Items(l), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(l.GetCount(), 7);
    EXPECT_EQ(l.GetHead(), -1);
    EXPECT_EQ(l.GetTail(), 5);

    // Backwards.
    std::vector<int> back;
    for (POSITION p = l.GetTailPosition(); p;)
        back.push_back(l.GetPrev(p));
    EXPECT_EQ(back, (std::vector<int>{5, 4, 3, 2, 1, 0, -1}));

    EXPECT_EQ(l.RemoveHead(), -1);
    EXPECT_EQ(l.RemoveTail(), 5);
    // two still points to the node holding 2, so the list becomes 0,1,3,4; setting index 0 then
    // gives 10,1,3,4.
    l.RemoveAt(two);
    l.SetAt(l.FindIndex(0), 10);
    EXPECT_EQ(Items(l), (std::vector<int>{10, 1, 3, 4}));
    // FindIndex is zero-based, so 4 is one past the last index.
    EXPECT_EQ(l.FindIndex(4), nullptr);
    EXPECT_EQ(l.FindIndex(-1), nullptr);
    EXPECT_EQ(l.GetAt(l.Find(3)), 3);
    EXPECT_EQ(l.Find(99), nullptr);

    // Positions of the other elements stay valid across removals.
    POSITION p4 = l.Find(4);
    l.RemoveAt(l.Find(1));
    EXPECT_EQ(l.GetAt(p4), 4);

    CList<int, int> other;
    other.AddTail(7);
    l.AddTail(&other);
    // Adding the list to itself copies its four elements once, doubling it, rather than looping.
    l.AddHead(&l); // the list itself
    EXPECT_EQ(Items(l), (std::vector<int>{10, 3, 4, 7, 10, 3, 4, 7}));
    // Searching after the first 3 (index 1) finds the second one at index 5.
    EXPECT_EQ(l.Find(3, l.Find(3)), l.FindIndex(5));
    l.RemoveAll();
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
}

TEST(CollListTest, PositionMisuseThrows)
{
    CList<int, int> l;
    CList<int, int> other;
    const POSITION a = l.AddTail(1);
    const POSITION foreign = other.AddTail(1);
    POSITION removed = l.AddTail(2);
    l.RemoveAt(removed);
    l.AddTail(3); // may reuse the removed node's room

    // Each misuse must throw, and none may change the list, which is still 1, 3 afterwards.
    const std::vector<std::pair<const char*, std::function<void()>>> misuse = {
        {"foreign", [&] { (void)l.GetAt(foreign); }},
        {"removed", [&] { (void)l.GetAt(removed); }},
        {"null", [&] { (void)l.GetAt(nullptr); }},
        {"made up", [&] { (void)l.GetAt(reinterpret_cast<POSITION>(uintptr_t{0x1234})); }},
        {"before start", [&] { (void)l.GetAt(BEFORE_START_POSITION); }},
        {"remove foreign", [&] { l.RemoveAt(foreign); }},
        {"insert at foreign", [&] { l.InsertAfter(foreign, 5); }},
        {"next past the end", [&] {
             // GetNext at the tail returns it and sets p to null, so the second call gets null.
             POSITION p = l.GetTailPosition();
             l.GetNext(p);
             l.GetNext(p);
         }},
        {"prev past the head", [&] {
             POSITION p = l.GetHeadPosition();
             l.GetPrev(p);
             l.GetPrev(p);
         }},
        {"head of empty", [&] { (void)other.RemoveHead(), (void)other.GetHead(); }},
        {"remove tail of empty", [&] { (void)CList<int, int>().RemoveTail(); }},
    };
    for (const auto& [name, f] : misuse)
        EXPECT_TRUE(ThrowsInvalidArg(f)) << name;
    EXPECT_EQ(Items(l), (std::vector<int>{1, 3}));
    EXPECT_TRUE(l.IsValidPosition(a));
    // The removed position stays invalid even where the new node may sit at the same address.
    EXPECT_FALSE(l.IsValidPosition(removed));

    // After RemoveAll no old position is accepted, even when the list is refilled.
    l.RemoveAll();
    l.AddTail(1);
    EXPECT_FALSE(l.IsValidPosition(a));
    EXPECT_TRUE(ThrowsInvalidArg([&] { (void)l.GetAt(a); }));
}

TEST(CollListTest, TypedObjectAndStringLists)
{
    CCollTestItem one(1), two(2);
    CTypedPtrList<CObList, CCollTestItem*> objects;
    objects.AddTail(&one);
    objects.AddTail(&two);
    EXPECT_EQ(objects.GetHead()->m_value, 1);
    POSITION p = objects.GetHeadPosition();
    objects.GetNext(p);
    EXPECT_EQ(objects.GetNext(p)->m_value, 2);
    // After the last element, GetNext leaves the position null.
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(objects.Find(&two), objects.GetTailPosition());

    CStringList strings;
    strings.AddTail("b");
    strings.AddHead(CString("a"));
    EXPECT_EQ(strings.GetHead(), "a");
    EXPECT_NE(strings.Find("b"), nullptr);
    // Find compares strings case-sensitively.
    EXPECT_EQ(strings.Find("B"), nullptr);
    EXPECT_TRUE(strings.IsKindOf(RUNTIME_CLASS(CStringList)));
}

TEST(CollTypedTest, TypedCollectionsReadOnlyTheirOwnClass)
{
    // The same object records read by an untyped and a typed list, array and map: a record of
    // another class is a broken file for the typed ones.
    CCollTestItem item(4);
    CCollTestOther other;
    // Each stream is a count followed by object records, the layout a collection's Serialize
    // reads.
    const Bytes items = Store([&](CArchive& ar) {
        ar.WriteCount(1);
        ar << &item;
    });
    const Bytes others = Store([&](CArchive& ar) {
        ar.WriteCount(1);
        ar << &other;
    });
    const Bytes mapped = Store([&](CArchive& ar) {
        ar.WriteCount(1);
        ar << CString("k") << &other;
    });
    auto cause = [](const Bytes& bytes, auto& collection) {
        // Gives -1 when Serialize returns normally.
        return ArchiveCause(bytes, [&](CArchive& ar) { collection.Serialize(ar); });
    };
    auto deleteAll = [](auto& l) {
        for (POSITION p = l.GetHeadPosition(); p;)
            delete l.GetNext(p);
        l.RemoveAll();
    };

    CTypedPtrList<CObList, CCollTestItem*> typedList;
    EXPECT_EQ(cause(items, typedList), -1);
    ASSERT_EQ(typedList.GetCount(), 1);
    EXPECT_EQ(typedList.GetHead()->m_value, 4);
    deleteAll(typedList);
    EXPECT_EQ(cause(others, typedList), CArchiveException::badClass);
    // A rejected record leaves nothing in the typed list.
    EXPECT_TRUE(typedList.IsEmpty());

    CObList plainList;
    EXPECT_EQ(cause(others, plainList), -1);
    deleteAll(plainList);

    CTypedPtrArray<CObArray, CCollTestItem*> typedArray;
    EXPECT_EQ(cause(others, typedArray), CArchiveException::badClass);
    // Deletes whatever the array holds after the failure; a null entry makes delete do nothing.
    for (CObject* p : typedArray)
        delete p;

    CTypedPtrMap<CMapStringToOb, CString, CCollTestItem*> typedMap;
    EXPECT_EQ(cause(mapped, typedMap), CArchiveException::badClass);
    EXPECT_TRUE(typedMap.IsEmpty());
}

TEST(CollArrayTest, GrowInsertRemove)
{
    CArray<int, int> a;
    EXPECT_EQ(a.Add(5), 0);
    a.SetAtGrow(3, 9);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[1], 0); // grown elements are zero
    // Inserting two 7s at index 1 gives 5,7,7,0,0,9; removing index 0 then gives 7,7,0,0,9.
    a.InsertAt(1, 7, 2);
    a.RemoveAt(0);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 7, 0, 0, 9}));
    // Index 7 is past size 5: indices 5 and 6 are zero-filled, 1 goes at index 7, and the size
    // becomes 8.
    a.InsertAt(7, 1); // past the end: grows first
    EXPECT_EQ(a.GetSize(), 8);
    EXPECT_EQ(a.GetUpperBound(), 7);
    // Appending the array to itself doubles it from 8 to 16.
    a.Append(a);
    EXPECT_EQ(a.GetSize(), 16);
    a.SetSize(2);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 7}));

    // Every out-of-range access throws and the size stays 2; RemoveAt(1, 2) would reach index 2,
    // so it is refused too.
    for (const auto& f : std::vector<std::function<void()>>{
             [&] { (void)a.GetAt(2); },
             [&] { (void)a[-1]; },
             [&] { a.SetAt(5, 1); },
             [&] { a.RemoveAt(1, 2); },
             [&] { a.SetSize(-1); },
             [&] { a.SetAtGrow(-1, 0); },
         })
        EXPECT_TRUE(ThrowsInvalidArg(f));
    EXPECT_EQ(a.GetSize(), 2);

    CStringArray s;
    s.Add("x");
    s.SetAtGrow(2, "z");
    // Grown CString elements are empty.
    EXPECT_TRUE(s[1].IsEmpty());
    EXPECT_EQ(s[2], "z");
}

TEST(CollMapTest, LookupSetRemove)
{
    CMapStringToString m;
    m.SetAt("one", "1");
    m["two"] = "2";
    // SetAt on an existing key replaces its value, and the count stays 2.
    m.SetAt("one", "uno");
    CString v;
    EXPECT_TRUE(m.Lookup("one", v));
    EXPECT_EQ(v, "uno");
    EXPECT_FALSE(m.Lookup("ONE", v)); // keys are case-sensitive
    EXPECT_EQ(m.GetCount(), 2);
    // PLookup returns the stored pair, whose value can then be read directly.
    ASSERT_NE(m.PLookup("two"), nullptr);
    EXPECT_EQ(m.PLookup("two")->value, "2");
    // RemoveKey reports whether the key was there.
    EXPECT_TRUE(m.RemoveKey("one"));
    EXPECT_FALSE(m.RemoveKey("one"));
    EXPECT_EQ(m.GetCount(), 1);

    CMap<int, int, CString, const CString&> byNumber;
    byNumber[3] = "drei";
    EXPECT_TRUE(byNumber.Lookup(3, v));
    EXPECT_FALSE(byNumber.Lookup(4, v));

    int marker = 0;
    CMapStringToPtr ptrs;
    ptrs.SetAt("p", &marker);
    void* got = nullptr;
    EXPECT_TRUE(ptrs.Lookup("p", got));
    EXPECT_EQ(got, &marker);
    // Handles as keys.
    CMap<HTREEITEM, HTREEITEM, int, int> byItem;
    // The handle is only used as a key and is never dereferenced.
    const auto item = reinterpret_cast<HTREEITEM>(uintptr_t{0x40});
    byItem[item] = 4;
    int n = 0;
    EXPECT_TRUE(byItem.Lookup(item, n));
    EXPECT_EQ(n, 4);

    CTypedPtrMap<CMapStringToPtr, CString, int*> typed;
    typed.SetAt("q", &marker);
    int* typedGot = nullptr;
    EXPECT_TRUE(typed.Lookup("q", typedGot));
    EXPECT_EQ(typedGot, &marker);
}

TEST(CollMapTest, IterationIsInsertionOrder)
{
    CMap<CString, LPCSTR, int, int> m;
    const std::vector<std::string> keys = {"k9", "a", "zz", "m", "b0", "k1"};
    for (size_t i = 0; i < keys.size(); ++i)
        m[keys[i].c_str()] = static_cast<int>(i);
    m["a"] = 100; // replacing keeps the place
    m.RemoveKey("zz");
    m["zz"] = 7; // re-added: at the end

    std::vector<std::string> order;
    CString k;
    int v;
    for (POSITION p = m.GetStartPosition(); p;) {
        m.GetNextAssoc(p, k, v);
        order.emplace_back(k.GetString());
        if (k == "m")
            m.RemoveKey("m"); // removing the element just returned is allowed
    }
    // 'm' appears because it was removed only after being returned; zz is last because it was
    // re-added.
    EXPECT_EQ(order, (std::vector<std::string>{"k9", "a", "m", "b0", "k1", "zz"}));
    EXPECT_EQ(m.GetCount(), 5);

    std::vector<std::string> viaPairs;
    for (auto* pair = m.PGetFirstAssoc(); pair; pair = m.PGetNextAssoc(pair))
        viaPairs.emplace_back(pair->key.GetString());
    EXPECT_EQ(viaPairs, (std::vector<std::string>{"k9", "a", "b0", "k1", "zz"}));

    CMap<CString, LPCSTR, int, int> other;
    other["x"] = 1;
    // A pair from another map is not followed: PGetNextAssoc returns null, whereas a foreign
    // POSITION given to GetNextAssoc throws.
    EXPECT_EQ(m.PGetNextAssoc(other.PGetFirstAssoc()), nullptr);
    POSITION foreign = other.GetStartPosition();
    EXPECT_TRUE(ThrowsInvalidArg([&] { m.GetNextAssoc(foreign, k, v); }));
    m.RemoveAll();
    EXPECT_EQ(m.GetStartPosition(), nullptr);
}

TEST(CollArchiveTest, RoundTrips)
{
    CCollTestItem* a = new CCollTestItem(11);
    CCollTestItem* b = new CCollTestItem(22);
    CObList obs;
    obs.AddTail(a);
    obs.AddTail(b);
    CStringList strs;
    strs.AddTail("eins");
    // The embedded null stays: the string is five bytes long, not two.
    strs.AddTail(CString("zw\0ei", 5));
    CMapStringToString map;
    map["k1"] = "v1";
    map["k2"] = "v2";
    CDWordArray dw;
    dw.Add(0x01020304);
    dw.Add(7);
    CMap<int, int, double, double> numbers;
    numbers[5] = 2.5;
    CMapStringToOb obMap;
    obMap["first"] = a;

    // All six collections share one archive, so later ones can back-reference objects written by
    // earlier ones.
    const Bytes bytes = Store([&](CArchive& ar) {
        obs.Serialize(ar);
        strs.Serialize(ar);
        map.Serialize(ar);
        dw.Serialize(ar);
        numbers.Serialize(ar);
        obMap.Serialize(ar);
    });

    CObList obs2;
    CStringList strs2;
    CMapStringToString map2;
    CDWordArray dw2;
    CMap<int, int, double, double> numbers2;
    CMapStringToOb obMap2;
    Load(bytes, [&](CArchive& ar) {
        obs2.Serialize(ar);
        strs2.Serialize(ar);
        map2.Serialize(ar);
        dw2.Serialize(ar);
        numbers2.Serialize(ar);
        obMap2.Serialize(ar);
    });
    ASSERT_EQ(obs2.GetCount(), 2);
    auto* a2 = DYNAMIC_DOWNCAST(CCollTestItem, obs2.GetHead());
    auto* b2 = DYNAMIC_DOWNCAST(CCollTestItem, obs2.GetTail());
    ASSERT_TRUE(a2 && b2);
    EXPECT_EQ(a2->m_value, 11);
    EXPECT_EQ(b2->m_value, 22);
    ASSERT_EQ(strs2.GetCount(), 2);
    EXPECT_EQ(strs2.GetTail(), CString("zw\0ei", 5));
    CString v;
    EXPECT_TRUE(map2.Lookup("k2", v));
    EXPECT_EQ(v, "v2");
    EXPECT_EQ(map2.GetCount(), 2);
    ASSERT_EQ(dw2.GetSize(), 2);
    EXPECT_EQ(dw2[0], 0x01020304u);
    double d = 0;
    EXPECT_TRUE(numbers2.Lookup(5, d));
    EXPECT_EQ(d, 2.5);
    // The map's object was written before (in the list): it comes back as the same object.
    CObject* first = nullptr;
    EXPECT_TRUE(obMap2.Lookup("first", first));
    EXPECT_EQ(first, a2);

    // obMap2 holds a2 itself, so deleting a2 once covers both collections.
    delete a;
    delete b;
    delete a2;
    delete b2;
}

TEST(CollArchiveTest, ExactBytes)
{
    CStringList strs;
    strs.AddTail("ab");
    CDWordArray dw;
    dw.Add(0x11223344);
    const Bytes bytes = Store([&](CArchive& ar) {
        strs.Serialize(ar);
        dw.Serialize(ar);
    });
    // WORD count, BYTE-length string; WORD count, DWORD little-endian.
    EXPECT_EQ(bytes, (Bytes{1, 0, 2, 'a', 'b', 1, 0, 0x44, 0x33, 0x22, 0x11}));
}

TEST(CollArchiveTest, CountsBeyondTheFileAreRefusedBeforeAllocating)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(CArchive&)> read;
    } cases[] = {
        {"string list", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 'a'},
         [](CArchive& ar) { CStringList l; l.Serialize(ar); }},
        {"dword array", {0x00, 0x10, 1, 2, 3, 4},
         [](CArchive& ar) { CDWordArray a; a.Serialize(ar); }},
        {"string map", {0x03, 0x00, 1, 'k', 1, 'v'},
         [](CArchive& ar) { CMapStringToString m; m.Serialize(ar); }},
        {"object list", {0x02, 0x00, 0x00, 0x00},
         [](CArchive& ar) { CObList l; l.Serialize(ar); }},
        {"byte array", {0x05, 0x00, 1, 2, 3},
         [](CArchive& ar) { CByteArray a; a.Serialize(ar); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveCause(c.bytes, c.read), CArchiveException::endOfFile) << c.name;
}

TEST(CollArchiveTest, AnObjectTwiceInOneCollectionIsRefused)
{
    // The second record refers back to the first object: an owner deleting every element would
    // delete it twice.
    CCollTestItem item(5);
    const Bytes twice = Store([&](CArchive& ar) {
        ar.WriteCount(2);
        ar.WriteObject(&item);
        ar.WriteObject(&item);
    });
    const Bytes twiceInMap = Store([&](CArchive& ar) {
        ar.WriteCount(2);
        ar << CString("a");
        ar.WriteObject(&item);
        ar << CString("b");
        ar.WriteObject(&item);
    });

    CObList list;
    EXPECT_EQ(ArchiveCause(twice, [&](CArchive& ar) { list.Serialize(ar); }), CArchiveException::badIndex);
    ASSERT_EQ(list.GetCount(), 1); // what was read stays for the owner to delete
    delete list.RemoveHead();

    CObArray array;
    EXPECT_EQ(ArchiveCause(twice, [&](CArchive& ar) { array.Serialize(ar); }), CArchiveException::badIndex);
    // The array was sized from the count, so the refused second slot is left null.
    ASSERT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array[1], nullptr);
    delete array[0];

    CMapStringToOb map;
    EXPECT_EQ(ArchiveCause(twiceInMap, [&](CArchive& ar) { map.Serialize(ar); }), CArchiveException::badIndex);
    CObject* first = nullptr;
    ASSERT_TRUE(map.Lookup("a", first));
    // The map keeps 'a' and never stores 'b'.
    EXPECT_FALSE(map.Lookup("b", first));
    map.Lookup("a", first);
    delete first;

    // Null elements may repeat.
    const Bytes nulls = Store([&](CArchive& ar) {
        ar.WriteCount(2);
        ar.WriteObject(nullptr);
        ar.WriteObject(nullptr);
    });
    CObList nullList;
    // A null record refers to no object, so two of them leave nothing to delete twice.
    EXPECT_EQ(ArchiveCause(nulls, [&](CArchive& ar) { nullList.Serialize(ar); }), -1);
    EXPECT_EQ(nullList.GetCount(), 2);
}

TEST(CollArchiveTest, ElementsWithoutArchiveFormAreNotSupported)
{
    CPtrList ptrs;
    int x = 0;
    ptrs.AddTail(&x);
    bool refused = false;
    try {
        // A pointer list has no archive form: storing it throws CNotSupportedException.
        Store([&](CArchive& ar) { ptrs.Serialize(ar); });
    } catch (CNotSupportedException* e) {
        e->Delete();
        refused = true;
    }
    EXPECT_TRUE(refused);
}
