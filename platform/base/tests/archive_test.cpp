/*
 * Exercises CArchive's binary format and its failure handling through the small CObject classes
 * declared here and the basetest Store, Load and ArchiveCause helpers. Store runs a writer lambda
 * and returns the bytes it produced. Load feeds bytes to a reader lambda. ArchiveCause reports the
 * CArchiveException cause a reader ends with, or -1 when it returns normally. The tests pin exact
 * layouts for strings, counts, scalars, class tags and object back-references, then feed
 * hand-built broken streams that must each end in a specific cause. The serialisable classes carry
 * the edge cases: shared children, schema checks, failing reads and an owner that frees what it
 * reads.
 */
#include "platform/base/Archive.h"
#include "platform/base/File.h"
#include "platform/base/tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Small serialisable classes for the archive's object forms.
class CArTestItem : public CObject {
    DECLARE_SERIAL(CArTestItem)
public:
    int m_n = 0;
    CString m_s;
    // Writes the int as four little-endian bytes and the string with its length prefix;
    // ObjectFormsShareOneIndexSequence pins this, e.g. m_n 5 and "n" become 05 00 00 00 01 'n'.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_n << m_s;
        else
            ar >> m_n >> m_s;
    }
};
IMPLEMENT_SERIAL(CArTestItem, CObject, 1)

// Owns its children; a child read twice through a back-reference is kept once.
class CArTestNode : public CObject {
    DECLARE_SERIAL(CArTestNode)
public:
    std::vector<CObject*> m_children;
    // A pointer that appears in several slots, as after reading a back-reference, is deleted only
    // at its first slot. The inner loop scans every earlier slot, so the cost is quadratic in the
    // child count. A repeated null is skipped the same way, and deleting the first null does
    // nothing.
    ~CArTestNode() override
    {
        for (size_t i = 0; i < m_children.size(); ++i) {
            bool seen = false;
            for (size_t j = 0; j < i; ++j)
                seen = seen || m_children[j] == m_children[i];
            if (!seen)
                delete m_children[i];
        }
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The count goes first and bounds the read loop; each child then follows as its own
            // object record.
            ar.WriteCount(m_children.size());
            for (CObject* c : m_children)
                ar << c;
        } else {
            const ULONGLONG n = ar.ReadCount();
            for (ULONGLONG i = 0; i < n; ++i) {
                CObject* c = ar.ReadObject(RUNTIME_CLASS(CObject));
                // A child that resolves to this very node is refused as a bad index, so the node
                // never owns, and later deletes, itself.
                if (c == this)
                    AfxThrowArchiveException(CArchiveException::badIndex);
                m_children.push_back(c);
            }
        }
    }
};
IMPLEMENT_SERIAL(CArTestNode, CObject, 1)

class CArTestOther : public CObject {
    DECLARE_SERIAL(CArTestOther)
};
// The record in "not the class asked for" carries this schema 2, so the schema matches and only
// the class mismatch can make it fail.
IMPLEMENT_SERIAL(CArTestOther, CObject, 2)

// Reads every schema and remembers which one it met.
class CArTestVersioned : public CObject {
    DECLARE_SERIAL(CArTestVersioned)
public:
    UINT m_nSchemaSeen = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
            m_nSchemaSeen = ar.GetObjectSchema();
    }
};
// VERSIONABLE_SCHEMA lets loading accept a stored schema other than the current 2 and pass it to
// Serialize through GetObjectSchema.
IMPLEMENT_SERIAL(CArTestVersioned, CObject, VERSIONABLE_SCHEMA | 2)

// Fails every read.
class CArTestThrower : public CObject {
    DECLARE_SERIAL(CArTestThrower)
public:
    // Loading always throws genericException, the one cause CArTestKeeper catches and skips;
    // storing writes no body bytes.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
            AfxThrowArchiveException(CArchiveException::genericException);
    }
};
IMPLEMENT_SERIAL(CArTestThrower, CObject, 1)

// Keeps items by number, as an owner that frees what it reads does: an item with a negative
// number is refused (deleted at once), a later item with the same number replaces (deletes) the
// earlier one, and a child that fails to read is skipped.
class CArTestKeeper : public CObject {
    DECLARE_SERIAL(CArTestKeeper)
public:
    // Not owned: the tests keep these objects alive themselves, and the destructor frees only
    // m_kept.
    std::vector<CObject*> m_children; // what is written
    std::vector<CArTestItem*> m_kept; // what was read and kept
    ~CArTestKeeper() override
    {
        for (CArTestItem* p : m_kept)
            delete p;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(m_children.size());
            for (CObject* c : m_children)
                ar << c;
            return;
        }
        const ULONGLONG n = ar.ReadCount();
        for (ULONGLONG i = 0; i < n; ++i) {
            CObject* c = nullptr;
            // Only genericException from a child is absorbed. Any other cause, such as badIndex
            // for a reference to a freed object, is rethrown so the test sees it.
            try {
                c = ar.ReadObject(RUNTIME_CLASS(CObject));
            } catch (CArchiveException* e) {
                if (e->m_cause != CArchiveException::genericException)
                    throw;
                // The exception is caught by pointer, so one that is swallowed must be released
                // with Delete.
                e->Delete();
                continue;
            }
            // Children that are not items are not kept; they are deleted at once.
            auto* item = DYNAMIC_DOWNCAST(CArTestItem, c);
            if (item == nullptr) {
                delete c;
                continue;
            }
            // A back-reference to a kept item yields the same pointer; pushing it again would make
            // the destructor delete it twice.
            if (std::find(m_kept.begin(), m_kept.end(), item) != m_kept.end())
                continue; // read twice: kept once
            // A refused item is freed while the archive still has it at its index, which is the
            // situation the "refused, then referred to" case builds.
            if (item->m_n < 0) {
                delete item;
                continue;
            }
            // Equal numbers replace: the older item is deleted and its slot takes the new one, so
            // items 5, 5 leave one kept item, the second.
            for (CArTestItem*& kept : m_kept) {
                if (kept->m_n == item->m_n) {
                    delete kept;
                    kept = item;
                    item = nullptr;
                    break;
                }
            }
            if (item)
                m_kept.push_back(item);
        }
    }
};
IMPLEMENT_SERIAL(CArTestKeeper, CObject, 1)

class CArTestDynOnly : public CObject {
    // Creatable at run time but without an archive schema, so it can neither be written
    // (CNotSupportedException) nor read from a class record (badClass).
    DECLARE_DYNCREATE(CArTestDynOnly)
};
IMPLEMENT_DYNCREATE(CArTestDynOnly, CObject)

namespace {

using basetest::ArchiveCause;
using basetest::Bytes;
using basetest::Load;
using basetest::Store;

// Joins byte blocks in order, so an expected stream can be spelled as class header, body and
// reference pieces.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bytes of s without the terminating null, which is how class names and narrow strings appear
// in the stream.
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

} // namespace

TEST(Archive, StringPrefixesAtEveryBoundary)
{
    struct Case {
        int length;
        Bytes prefix;
    };
    // A length below 255 takes one byte, 0xFF announces a WORD length, and WORD 0xFFFF announces a
    // DWORD. WORD 0xFFFE is the wide-string marker, so a length of 0xFFFE already needs the DWORD
    // form. For example, 300 = 0x012C gives FF 2C 01, while 0xFFFE gives FF FF FF FE FF 00 00.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CString s(static_cast<char>(0xE4), c.length);
        const Bytes bytes = Store([&](CArchive& ar) { ar << s; });
        // The total size shows one byte per character after the prefix, and nothing more.
        ASSERT_EQ(bytes.size(), c.prefix.size() + static_cast<size_t>(c.length));
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix);
        CString back;
        Load(bytes, [&](CArchive& ar) { ar >> back; });
        EXPECT_EQ(back, s);
    }
}

TEST(Archive, ReadsTheWideAndTheQwordStringForms)
{
    struct Case {
        const char* name;
        Bytes bytes;
        CString expected;
    };
    // 0xFF followed by WORD 0xFFFE marks a UTF-16LE string, which then has its own length prefix:
    // here 0xFF and WORD 0x0100, so 256 two-byte characters.
    Bytes wide256 = {0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01};
    for (int i = 0; i < 256; ++i) {
        wide256.push_back('x');
        wide256.push_back(0);
    }
    // "wide ab" is the marker, length byte 2, then 'a' and 'b' as UTF-16LE. The qword case climbs
    // from 0xFF through WORD 0xFFFF and DWORD 0xFFFFFFFF to an eight-byte length of 2.
    const Case cases[] = {
        {"wide ab", {0xFF, 0xFE, 0xFF, 0x02, 0x61, 0x00, 0x62, 0x00}, CString("ab")},
        // ä and € map to their Windows-1252 bytes; Cyrillic has none and becomes '?'.
        {"wide lossy", {0xFF, 0xFE, 0xFF, 0x03, 0xE4, 0x00, 0xAC, 0x20, 0x16, 0x04}, CString("\xE4\x80?")},
        {"wide word prefix", wide256, CString('x', 256)},
        {"qword length", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'}, CString("ab")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString back;
        // Loading narrows the wide form to one byte per character, so every result compares
        // against a narrow CString.
        Load(c.bytes, [&](CArchive& ar) { ar >> back; });
        EXPECT_EQ(back, c.expected);
    }
}

TEST(Archive, CountsAroundTheWordLimit)
{
    struct Case {
        ULONGLONG count;
        Bytes bytes;
    };
    // Counts use a WORD. 0xFFFF escapes to a DWORD, and DWORD 0xFFFFFFFF escapes to a QWORD. So
    // 0xFFFF itself takes six bytes, and 0x12345 becomes FF FF 45 23 01 00.
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345, {0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}},
        {0xFFFFFFFFull, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes);
    }
    // Reading back needs that many bytes behind the count.
    Bytes withRoom = cases[2].bytes;
    // Pads with as many bytes as the count claims; "count beyond the file" shows that a stream
    // without them ends in endOfFile.
    withRoom.resize(withRoom.size() + 0xFFFF);
    ULONGLONG n = 0;
    Load(withRoom, [&](CArchive& ar) { n = ar.ReadCount(); });
    EXPECT_EQ(n, 0xFFFFu);
}

// long is 8 bytes here and 4 on Windows: it has no archive form, so no file form depends on it.
template <class T>
concept ArchiveScalar = requires(CArchive& ar, T v) {
    ar << v;
    ar >> v;
};
static_assert(!ArchiveScalar<long> && !ArchiveScalar<unsigned long>);
static_assert(ArchiveScalar<LONG> && ArchiveScalar<LONGLONG> && ArchiveScalar<ULONGLONG>);

TEST(Archive, ScalarsAreLittleEndianAtWindowsSizes)
{
    const Bytes bytes = Store([](CArchive& ar) {
        ar << static_cast<BYTE>(1) << static_cast<WORD>(0x0203) << static_cast<DWORD>(0x04050607)
           << static_cast<LONG>(-2) << true << 1.5 << static_cast<LONGLONG>(-1);
    });
    // BYTE 1; WORD as 03 02; DWORD as 07 06 05 04; LONG -2 as FE FF FF FF; bool as a single byte;
    // 1.5 as the IEEE double 0x3FF8000000000000, low byte first; LONGLONG -1 as eight FF bytes.
    const Bytes expected = {1, 3, 2, 7, 6, 5, 4, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);
    BYTE b = 0;
    WORD w = 0;
    DWORD d = 0;
    LONG l = 0;
    bool f = false;
    double x = 0;
    LONGLONG q = 0;
    Load(bytes, [&](CArchive& ar) { ar >> b >> w >> d >> l >> f >> x >> q; });
    EXPECT_EQ(b, 1);
    EXPECT_EQ(w, 0x0203);
    EXPECT_EQ(d, 0x04050607u);
    EXPECT_EQ(l, -2);
    EXPECT_TRUE(f);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(q, -1);
}

TEST(Archive, ObjectFormsShareOneIndexSequence)
{
    CArTestNode root;
    auto* a = new CArTestItem;
    a->m_n = 5;
    a->m_s = "n";
    auto* b = new CArTestItem;
    b->m_n = 6;
    // a appears twice with a null between; its second appearance must come back as a
    // back-reference, not a second record.
    root.m_children = {a, b, nullptr, a};
    const Bytes bytes = Store([&](CArchive& ar) { ar << &root; });

    // A new class record is tag 0xFFFF, WORD schema 1, WORD name length 11, then the name. The
    // class takes index 1 and the node object index 2.
    const Bytes header = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00}, Text("CArTestNode")});
    const Bytes expected = Cat({header, {0x04, 0x00}, // node class = 1, node = 2, four children
                                {0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00}, Text("CArTestItem"), // class 3
                                {0x05, 0x00, 0x00, 0x00, 0x01, 'n'}, // object 4
                                {0x03, 0x80}, {0x06, 0x00, 0x00, 0x00, 0x00}, // class back-ref, object 5
                                {0x00, 0x00}, // null
                                {0x04, 0x00}}); // object 4 again
    EXPECT_EQ(bytes, expected);

    CArTestNode* back = nullptr;
    Load(bytes, [&](CArchive& ar) { ar >> back; });
    // The loaded node owns its children, and its destructor deletes the shared a only once.
    std::unique_ptr<CArTestNode> owner(back);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->m_children.size(), 4u);
    EXPECT_EQ(back->m_children[2], nullptr);
    EXPECT_EQ(back->m_children[0], back->m_children[3]); // the same object, not a copy
    auto* item = DYNAMIC_DOWNCAST(CArTestItem, back->m_children[1]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_n, 6);
}

TEST(Archive, EveryObjectWrittenAgainIsItsBackReference)
{
    // Enough objects for the table of written objects to grow several times; written again in
    // reverse order, each is the index it took, whatever was added after it.
    std::vector<CArTestItem> items(3000);
    const Bytes bytes = Store([&](CArchive& ar) {
        for (const auto& item : items)
            ar << &item;
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            ar << &*it;
    });
    Bytes expected;
    for (size_t k = items.size(); k-- > 0;) {
        // The items took indices 2 to 3001 in write order, all below 0x7FFF, so each
        // back-reference is a plain little-endian WORD. The reversed pass writes 3001 first and 2
        // last.
        const WORD index = static_cast<WORD>(k + 2); // the class is index 1
        expected.push_back(static_cast<BYTE>(index));
        expected.push_back(static_cast<BYTE>(index >> 8));
    }
    ASSERT_GT(bytes.size(), expected.size());
    // Only the trailing back-references are compared; the first pass's class and object records
    // come before them.
    EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(expected.size()), bytes.end()), expected);
}

TEST(Archive, IndicesFrom0x7FFFUseTheEscape)
{
    // Push the counter up with mapped objects, then write a class twice and an object twice.
    std::vector<CArTestItem> fillers(0x7FFD);
    CArTestItem item;
    const Bytes bytes = Store([&](CArchive& ar) {
        for (auto& f : fillers)
            ar.MapObject(&f); // indices 1 .. 0x7FFD
        ar << &item; // class 0x7FFE (new class tag), item 0x7FFF
        ar << &item; // object back-reference 0x7FFF
        ar.WriteClass(RUNTIME_CLASS(CArTestItem)); // class 0x7FFE: WORD 0x8000|0x7FFE
        ar.WriteClass(RUNTIME_CLASS(CArTestNode)); // class 0x8000, new
        ar.WriteClass(RUNTIME_CLASS(CArTestNode)); // class back-reference with escape
    });
    // Skips the CArTestItem class record (six header bytes and an 11-byte name) and the item body
    // (four bytes of m_n and a one-byte empty string); MapObject writes no bytes.
    const size_t tail = 6 + 11 + 5;
    ASSERT_GT(bytes.size(), tail);
    const Bytes rest(bytes.begin() + static_cast<long>(tail), bytes.end());
    // 0x7FFF is the escape word, so object 0x7FFF goes as 7FFF plus DWORD 0x00007FFF. Class 0x7FFE
    // still fits as 0x8000|0x7FFE. Class 0x8000 no longer fits in 15 bits and goes as 7FFF plus
    // DWORD 0x80008000, whose high bit marks a class.
    const Bytes expected = Cat({{0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00}, {0xFE, 0xFF},
                                {0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00}, Text("CArTestNode"),
                                {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80}});
    EXPECT_EQ(rest, expected);

    // Reading resolves the escaped forms the same way.
    Load(bytes, [&](CArchive& ar) {
        // The reader maps the same fillers first, so its indices line up with the writer's.
        for (auto& f : fillers)
            ar.MapObject(&f);
        CArTestItem* first = nullptr;
        CArTestItem* again = nullptr;
        ar >> first >> again;
        // again is the same pointer as first, so only first is owned.
        std::unique_ptr<CArTestItem> owner(first);
        EXPECT_EQ(first, again);
        EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CArTestItem));
        EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CArTestNode));
        EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CArTestNode));
    });
}

TEST(Archive, BrokenStreamsEndInTheArchiveException)
{
    const Bytes itemClass = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00}, Text("CArTestItem")});
    const Bytes nodeClass = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00}, Text("CArTestNode")});
    // Each reader deletes what it got, so a case that wrongly succeeds leaks nothing.
    auto readItem = [](CArchive& ar) {
        CArTestItem* p = nullptr;
        ar >> p;
        delete p;
    };
    auto readNode = [](CArchive& ar) {
        CArTestNode* p = nullptr;
        ar >> p;
        delete p;
    };
    auto readString = [](CArchive& ar) {
        CString s;
        ar >> s;
    };
    Bytes longName = {0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00};
    longName.resize(longName.size() + 64, 'A');

    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(CArchive&)> read;
        int cause;
    };
    // "class back-reference to an object" uses 0x8002, where index 2 is the node being read.
    // "object back-reference to a class" uses 0x0001, the node's class. "escaped back-reference
    // beyond" names index 0x10000 through the 7FFF escape.
    const Case cases[] = {
        {"empty", {}, readItem, CArchiveException::endOfFile},
        {"record cut short", Cat({itemClass, {0x05, 0x00}}), readItem, CArchiveException::endOfFile},
        {"class name cut short", {0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00, 'C'}, readItem, CArchiveException::badClass},
        {"unknown class", Cat({{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, Text("CNobody")}), readItem,
         CArchiveException::badClass},
        {"wrong schema", Cat({{0xFF, 0xFF, 0x02, 0x00, 0x0B, 0x00}, Text("CArTestItem"), {0, 0, 0, 0, 0}}),
         readItem, CArchiveException::badSchema},
        {"class name of 64 bytes", longName, readItem, CArchiveException::badClass},
        {"not the class asked for", Cat({{0xFF, 0xFF, 0x02, 0x00, 0x0C, 0x00}, Text("CArTestOther")}), readItem,
         CArchiveException::badClass},
        {"class without archive form", Cat({{0xFF, 0xFF, 0xFF, 0xFF, 0x0E, 0x00}, Text("CArTestDynOnly")}),
         [](CArchive& ar) { delete ar.ReadObject(nullptr); }, CArchiveException::badClass},
        {"back-reference to an unread index", {0x05, 0x00}, readItem, CArchiveException::badIndex},
        {"class back-reference to nothing", {0x01, 0x80}, readItem, CArchiveException::badIndex},
        {"class back-reference to an object", Cat({nodeClass, {0x01, 0x00, 0x02, 0x80}}), readNode,
         CArchiveException::badIndex},
        {"object back-reference to a class", Cat({nodeClass, {0x01, 0x00, 0x01, 0x00}}), readNode,
         CArchiveException::badIndex},
        {"escaped back-reference beyond", {0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, readItem, CArchiveException::badIndex},
        {"string longer than the file", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, readString,
         CArchiveException::endOfFile},
        {"qword string length", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         readString, CArchiveException::endOfFile},
        {"wide length beyond the file", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 'a', 0}, readString,
         CArchiveException::endOfFile},
        {"count beyond the file", Cat({nodeClass, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10}}), readNode,
         CArchiveException::endOfFile},
        {"child cut short inside a node", Cat({nodeClass, {0x02, 0x00}, itemClass, {0x01, 0x00, 0x00}}), readNode,
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that reads without failing yields -1 and so shows up as a mismatch.
        EXPECT_EQ(ArchiveCause(c.bytes, c.read), c.cause);
    }
}

TEST(Archive, VersionableClassesReadEveryStoredSchema)
{
    // Schema 1 in the file, the class is at 2 now; the back-referenced second object sees 1 too.
    const Bytes bytes = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x10, 0x00}, Text("CArTestVersioned"), {0x01, 0x80}});
    Load(bytes, [](CArchive& ar) {
        CArTestVersioned* a = nullptr;
        CArTestVersioned* b = nullptr;
        // b is read from the class back-reference 0x8001 alone, since Serialize reads no body.
        ar >> a >> b;
        std::unique_ptr<CArTestVersioned> ownA(a), ownB(b);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->m_nSchemaSeen, 1u);
        EXPECT_EQ(b->m_nSchemaSeen, 1u);
        EXPECT_EQ(ar.GetObjectSchema(), static_cast<UINT>(-1)); // taken once
    });
    // Written with its current schema.
    CArTestVersioned v;
    // The stored schema word is 2; the versionable flag is not written to the file.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << &v; }),
              Cat({{0xFF, 0xFF, 0x02, 0x00, 0x10, 0x00}, Text("CArTestVersioned")}));
}

TEST(Archive, DeepNestingIsRefusedNotOverflowed)
{
    // Node in node in node ... each level a class back-reference and a count of 1.
    Bytes bytes = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00}, Text("CArTestNode"), {0x01, 0x00}});
    for (int i = 0; i < 100000; ++i)
        bytes.insert(bytes.end(), {0x01, 0x80, 0x01, 0x00});
    // Each level adds a nested ReadObject call. The expected cause is genericException, not the
    // endOfFile the empty innermost count would give, so a depth limit stops the read first.
    EXPECT_EQ(ArchiveCause(bytes, [](CArchive& ar) { delete ar.ReadObject(nullptr); }),
              CArchiveException::genericException);
}

TEST(Archive, AnObjectFreedDuringTheLoadCannotBeReferredToAgain)
{
    // Each case writes a keeper whose children end with a reference back to an object the
    // keeper (or a failed record) has freed by then: the file is broken, nothing touches freed
    // memory.
    auto item = [](int n) {
        auto* p = new CArTestItem;
        p->m_n = n;
        return p;
    };
    auto readKeeper = [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CArTestKeeper)); };
    struct Case {
        const char* what;
        std::function<void(CArTestKeeper&, std::vector<std::unique_ptr<CObject>>&)> build;
        int cause;
    };
    const Case cases[] = {
        {"refused, then referred to",
         [&](CArTestKeeper& k, auto& own) {
             // The first record is refused and deleted; the second child is a back-reference to
             // it.
             own.emplace_back(item(-1));
             k.m_children = {own[0].get(), own[0].get()};
         },
         CArchiveException::badIndex},
        {"replaced, then referred to",
         [&](CArTestKeeper& k, auto& own) {
             // Both items have number 5: the second replaces and deletes the first, then the third
             // child refers back to the first.
             own.emplace_back(item(5));
             own.emplace_back(item(5));
             k.m_children = {own[0].get(), own[1].get(), own[0].get()};
         },
         CArchiveException::badIndex},
        {"freed with a record that failed, then referred to",
         [&](CArTestKeeper& k, auto& own) {
             // Reading the node fails at the thrower, the keeper skips that record, and the node
             // and its item 7 are gone. The keeper's second child then refers back to item 7.
             auto* node = new CArTestNode;
             own.emplace_back(node);
             node->m_children = {item(7), new CArTestThrower};
             k.m_children = {node, node->m_children[0]};
         },
         CArchiveException::badIndex},
        {"replaced, never referred to again",
         [&](CArTestKeeper& k, auto& own) {
             // The repeated reference is to item 6, which is still kept, so the read ends normally
             // with -1.
             own.emplace_back(item(5));
             own.emplace_back(item(5));
             own.emplace_back(item(6));
             k.m_children = {own[0].get(), own[1].get(), own[2].get(), own[2].get()};
         },
         -1},
    };
    for (const Case& c : cases) {
        CArTestKeeper keeper;
        // own keeps every written object alive until the case ends, since the keeper does not own
        // m_children.
        std::vector<std::unique_ptr<CObject>> own;
        c.build(keeper, own);
        const Bytes bytes = Store([&](CArchive& ar) { ar << &keeper; });
        EXPECT_EQ(ArchiveCause(bytes, readKeeper), c.cause) << c.what;
    }
}

TEST(Archive, TextLinesLongerThanTheCapAreABrokenFile)
{
    // Exactly kMaxLineLength characters plus CRLF is still a line; one more leading character
    // makes the same read fail with genericException.
    Bytes bytes(CArchive::kMaxLineLength, 'x');
    bytes.insert(bytes.end(), {'\r', '\n'});
    CString line;
    Load(bytes, [&](CArchive& ar) { EXPECT_TRUE(ar.ReadString(line)); });
    EXPECT_EQ(line.GetLength(), static_cast<int>(CArchive::kMaxLineLength));
    bytes.insert(bytes.begin(), 'x');
    EXPECT_EQ(ArchiveCause(bytes, [&](CArchive& ar) { ar.ReadString(line); }),
              CArchiveException::genericException);
}

TEST(Archive, ReadingBuffersAtMost64KiBAndNeverMoreThanTheFile)
{
    // Counts the reads the archive makes of its file.
    class CCountingFile : public CMemFile {
    public:
        using CMemFile::CMemFile;
        int m_nReads = 0;
        // Records each request, so the test can bound both the largest read and how many reads
        // happen.
        UINT Read(void* lpBuf, UINT nCount) override
        {
            ++m_nReads;
            m_nLargest = std::max(m_nLargest, nCount);
            return CMemFile::Read(lpBuf, nCount);
        }
        UINT m_nLargest = 0;
    };
    Bytes bytes(1000 * 1000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i);
    // The 300-byte file checks that the archive never asks for more than the file holds; the
    // million-byte file checks the buffer cap.
    for (size_t size : {size_t{300}, bytes.size()}) {
        CCountingFile file(bytes.data(), static_cast<UINT>(size));
        CArchive ar(&file, CArchive::load);
        for (size_t i = 0; i < size; ++i) {
            BYTE b = 0;
            ar >> b;
            ASSERT_EQ(b, bytes[i]);
        }
        EXPECT_LE(file.m_nLargest, std::min<size_t>(size, CArchive::kDefaultBufferSize)) << size;
        // One read per full buffer plus two: with a 64 KiB buffer, 1,000,000 bytes allow 15 + 2 =
        // 17 reads.
        EXPECT_LE(file.m_nReads, static_cast<int>(size / CArchive::kDefaultBufferSize) + 2) << size;
    }
}

TEST(Archive, WritingAClassWithoutArchiveFormIsNotSupported)
{
    CArTestDynOnly dyn;
    try {
        // Storing an object whose class has no archive schema throws CNotSupportedException, not
        // an archive exception.
        Store([&](CArchive& ar) { ar << &dyn; });
        ADD_FAILURE() << "no exception";
    } catch (CNotSupportedException* e) {
        e->Delete();
    }
}

namespace {
// A stream that cannot tell its length, like a socket.
class CStreamFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    // Length and seeking both throw, so the archive cannot compare a claimed length with the file
    // size before reading.
    ULONGLONG GetLength() const override
    {
        AfxThrowNotSupportedException();
    }
    ULONGLONG Seek(LONGLONG, UINT) override { AfxThrowNotSupportedException(); }
};
} // namespace

TEST(Archive, LyingLengthOnAStreamCostsOnlyWhatArrives)
{
    // 0xFF, then WORD 0xFFFF, then DWORD 0x7FFFFFFE as the string length, with only two bytes
    // behind it.
    Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F, 'a', 'b'};
    CStreamFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    // An unknown length reads as all ones, so no up-front check can refuse the claim; it fails as
    // endOfFile once the bytes run out.
    EXPECT_EQ(ar.GetRemainingLength(), ~0ULL);
    CString s;
    try {
        ar >> s;
        ADD_FAILURE() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
}

TEST(Archive, ModesAreEnforced)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    int n = 0;
    try {
        // Reading from a store archive fails with writeOnly.
        ar >> n;
        ADD_FAILURE() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
        e->Delete();
    }
}

TEST(Archive, CloseGivesReadAheadBackAndAbortWritesNothing)
{
    CMemFile file;
    file.Write("\x01\x02\x03\x04\x05\x06", 6);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        WORD w = 0;
        ar >> w;
        EXPECT_EQ(w, 0x0201);
        // Close gives back the bytes read ahead into the buffer, so the file is left just after
        // the two consumed bytes.
        ar.Close();
    }
    EXPECT_EQ(file.GetPosition(), 2u);

    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        ar << 1234;
        // Abort drops the buffered output: nothing reaches the file, although 1234 was inserted.
        ar.Abort();
    }
    EXPECT_EQ(out.GetLength(), 0u);
}

TEST(Archive, TextLinesAcceptLfAndCrLf)
{
    Bytes bytes = Text("one\r\ntwo\nthree");
    std::vector<CString> lines;
    Load(bytes, [&](CArchive& ar) {
        CString line;
        while (ar.ReadString(line))
            lines.push_back(line);
    });
    // The last line has no terminator and is still returned; a CR before the LF is dropped.
    EXPECT_EQ(lines, (std::vector<CString>{"one", "two", "three"}));
}

TEST(Archive, LargeRecordsCrossTheBuffer)
{
    CString big('z', 100000);
    // 24,000 bytes of doubles and a 100,000-character string, so records span buffer refills both
    // when storing and when loading.
    std::vector<double> values(3000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i) / 3;
    const Bytes bytes = Store([&](CArchive& ar) {
        for (double v : values)
            ar << v;
        ar << big << CString("tail");
    });
    Load(bytes, [&](CArchive& ar) {
        for (double v : values) {
            double x = 0;
            ar >> x;
            ASSERT_EQ(x, v);
        }
        CString a, b;
        ar >> a >> b;
        EXPECT_EQ(a, big);
        EXPECT_EQ(b, "tail");
        // Nothing follows the last string: the stream holds exactly what was written.
        EXPECT_EQ(ar.GetRemainingLength(), 0u);
    });
}

TEST(Archive, ACallersTinyBufferGivesTheSameBytes)
{
    auto write = [](CArchive& ar) { ar << CString("abcdef") << 0x01020304 << 2.5; };
    const Bytes expected = Store(write);
    // Three bytes are fewer than the int or the double, so each value must be split across flushes
    // and refills; the result must match a store with the default buffer.
    BYTE tiny[3];
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, sizeof(tiny), tiny);
        write(ar);
        // Close flushes what is left in the tiny buffer before the file is inspected.
        ar.Close();
    }
    EXPECT_EQ(Bytes(file.GetData(), file.GetData() + file.GetLength()), expected);
    file.SeekToBegin();
    // The same buffer is reused for loading; the store archive is already closed and out of scope.
    CArchive ar(&file, CArchive::load, sizeof(tiny), tiny);
    CString s;
    int n = 0;
    double d = 0;
    ar >> s >> n >> d;
    EXPECT_EQ(s, "abcdef");
    EXPECT_EQ(n, 0x01020304);
    EXPECT_EQ(d, 2.5);
}
