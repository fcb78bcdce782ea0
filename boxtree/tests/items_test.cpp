// Items: checksums, copying, raw-byte blocks and their files, records.
#include "boxtree/BoxtreeObject.h"
#include "boxtree/tests/TreeTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <unistd.h>

using namespace boxtree_test;

namespace {

// One table row: a label for failure messages, a factory that builds a fresh item, and the
// checksum expected from it.
struct ChecksumCase {
    const char* what;
    std::function<std::unique_ptr<CBoxtreeObject>()> make;
    DWORD expected;
};

// Builds an item of type T with the given name and lets fill set its values; it returns the base
// type so that rows of every class fit one table.
template <typename T>
std::unique_ptr<CBoxtreeObject> Named(const char* name, const std::function<void(T&)>& fill)
{
    auto item = std::make_unique<T>();
    item->m_strName = name;
    fill(*item);
    return item;
}

// An unnamed double item, so that only the value enters the sum.
std::unique_ptr<CBoxtreeObject> Dbl(double v)
{
    return Named<CBoxtreeDouble>("", [v](CBoxtreeDouble& d) { d.m_dValue = v; });
}

// An unnamed list item holding the values in order.
std::unique_ptr<CBoxtreeObject> List(std::initializer_list<double> values)
{
    return Named<CBoxtreeListDouble>("", [values](CBoxtreeListDouble& l) {
        for (double v : values)
            l.m_List.AddTail(v);
    });
}

} // namespace

TEST(BoxtreeItems, ChecksumOfEachClass)
{
    // Name and text bytes count as signed chars: 'n' 110 + -1 gives 0x6D, 0xE4 gives -28, and "t"
    // with "a\xFF" gives 116 + 97 - 1. A double counts the low 32 bits of its value truncated
    // toward zero: -2.9 gives -2, 2^40 + 5 gives 5, 2^63 - 1024 leaves 0xFFFFFC00, and NaN or 1e30
    // give 0. List values are truncated to 32 bits, and NaN or 3e9 count 0x80000000.
    const ChecksumCase cases[] = {
        {"int n = -1 wraps", [] { return Named<CBoxtreeInt>("n", [](CBoxtreeInt& i) { i.m_nValue = -1; }); }, 0x6Du},
        {"user number counts",
         [] { return Named<CBoxtreeInt>("", [](CBoxtreeInt& i) { i.m_dwUserData = 7; i.m_nValue = 3; }); }, 10u},
        {"name byte 0xE4 is signed", [] { return Named<CBoxtreeText>("\xE4", [](CBoxtreeText&) {}); }, 0xFFFFFFE4u},
        {"text bytes signed",
         [] { return Named<CBoxtreeText>("t", [](CBoxtreeText& t) { t.m_strValue = "a\xFF"; }); }, 116u + 97u - 1u},
        {"double 2.9", [] { return Dbl(2.9); }, 2u},
        {"double -2.9", [] { return Dbl(-2.9); }, 0xFFFFFFFEu},
        {"double 2^40 + 5", [] { return Dbl(std::ldexp(1.0, 40) + 5); }, 5u},
        {"double 1e30", [] { return Dbl(1e30); }, 0u},
        {"double NaN", [] { return Dbl(std::numeric_limits<double>::quiet_NaN()); }, 0u},
        {"double -2^63 fits", [] { return Dbl(-std::ldexp(1.0, 63)); }, 0u},
        {"double just below 2^63 fits", [] { return Dbl(std::nextafter(std::ldexp(1.0, 63), 0.0)); }, 0xFFFFFC00u},
        {"list 1.5, -1.5", [] { return List({1.5, -1.5}); }, 0u},
        {"list 3e9", [] { return List({3e9}); }, 0x80000000u},
        {"list 2147483647.9 fits", [] { return List({2147483647.9}); }, 0x7FFFFFFFu},
        {"list NaN and 7.9", [] { return List({std::numeric_limits<double>::quiet_NaN(), 7.9}); }, 0x80000007u},
        {"empty raw bytes", [] { return Named<CBoxtreeRawBytes>("r", [](CBoxtreeRawBytes&) {}); }, 114u},
        {"raw bytes signed",
         [] {
             // Raw bytes count as signed too, so 1 - 128 + 127 = 0; the empty block named r above
             // counts only its name, 114.
             return Named<CBoxtreeRawBytes>("", [](CBoxtreeRawBytes& r) {
                 const BYTE b[] = {1, 0x80, 0x7F};
                 r.SetData(b, 3);
             });
         },
         1u - 128u + 127u},
        {"long raw block, every lane",
         [] {
             // Forty 0xFF bytes count -1 each and the final 0x80 counts -128, so the sum is -168
             // modulo 2^32.
             return Named<CBoxtreeRawBytes>("", [](CBoxtreeRawBytes& r) {
                 BYTE b[41];
                 std::memset(b, 0xFF, sizeof b);
                 b[40] = 0x80;
                 r.SetData(b, sizeof b);
             });
         },
         0u - 40u - 128u},
        {"null class reference", [] { return Named<CBoxtreeRuntimeclass>("", [](CBoxtreeRuntimeclass&) {}); }, 0u},
    };
    // Each row builds a fresh item through its factory, so the rows share no state.
    for (const auto& c : cases)
        EXPECT_EQ(c.make()->MakeCheckSumme(), c.expected) << c.what;
}

TEST(BoxtreeItems, ClassReferenceSumsNameSizeAndSchema)
{
    CBoxtreeRuntimeclass r;
    r.m_pClass = RUNTIME_CLASS(CBoxtreeInt);
    DWORD expected = 0;
    // The class name's chars are summed as signed, and then the class size and 1 are added.
    for (const char* p = "CBoxtreeInt"; *p; ++p)
        expected += static_cast<DWORD>(static_cast<signed char>(*p));
    expected += static_cast<DWORD>(sizeof(CBoxtreeInt)) + 1;
    EXPECT_EQ(r.MakeCheckSumme(), expected);
}

TEST(BoxtreeItems, StoredChecksumIsSetAndTested)
{
    CBoxtreeInt i;
    i.m_strName = "n";
    i.m_nValue = 5;
    // A fresh item stores 0 while its value sums to 'n' 110 + 5 = 115, so the test fails until
    // SetCheckSumme stores 115.
    EXPECT_EQ(i.m_dwCheckSumme, 0u);
    EXPECT_FALSE(i.TestCheckSumme());
    i.SetCheckSumme();
    EXPECT_EQ(i.m_dwCheckSumme, 115u);
    EXPECT_TRUE(i.TestCheckSumme());
    i.m_nValue = 6;
    // The new value gives a fresh sum of 116, which no longer matches the stored 115.
    EXPECT_FALSE(i.TestCheckSumme());
}

TEST(BoxtreeItems, RawBytesGetData)
{
    CBoxtreeRawBytes empty;
    DWORD len = 99;
    // An empty item answers a size query with 0 and true, but refuses a real buffer.
    EXPECT_TRUE(empty.GetData(nullptr, len));
    EXPECT_EQ(len, 0u);
    BYTE buf[4] = {9, 9, 9, 9};
    len = sizeof buf;
    EXPECT_FALSE(empty.GetData(buf, len));

    CBoxtreeRawBytes raw;
    const BYTE data[] = {1, 2, 3, 4};
    raw.SetData(data, 4);
    len = 3;
    // A buffer one byte short is refused and left as it was.
    EXPECT_FALSE(raw.GetData(buf, len)) << "one byte short";
    EXPECT_EQ(buf[0], 9);
    len = 4;
    EXPECT_TRUE(raw.GetData(buf, len));
    EXPECT_EQ(0, std::memcmp(buf, data, 4));
    EXPECT_EQ(len, 4u);
}

TEST(BoxtreeItems, CopiesOwnTheirValues)
{
    auto src = std::make_unique<CBoxtreeRawBytes>();
    const BYTE data[] = {5, 6, 7};
    src->SetData(data, 3);
    src->m_strName = "r";
    src->m_dwUserData = 4;
    src->m_dwCheckSumme = 77;
    // The copy owns its own block: the source is destroyed before the copy's bytes are read.
    CBoxtreeRawBytes copy(*src);
    src.reset();
    ASSERT_NE(copy.m_pData, nullptr);
    EXPECT_EQ(copy.m_dwSize, 3u);
    EXPECT_EQ(copy.m_pData[2], 7);
    EXPECT_EQ(copy.m_strName, "r");
    EXPECT_EQ(copy.m_dwUserData, 4u);
    EXPECT_EQ(copy.m_dwCheckSumme, 77u);

    const CBoxtreeRawBytes& same = copy;
    // Assigning an item to itself must not free the block it is about to copy.
    copy = same; // self-assignment keeps the block
    EXPECT_EQ(copy.m_dwSize, 3u);
    EXPECT_EQ(copy.m_pData[0], 5);

    CBoxtreeListDouble list;
    list.m_List.AddTail(1.0);
    CBoxtreeText text;
    text.m_strName = "t";
    text.m_strValue = "ignored";
    text.m_dwCheckSumme = 3;
    text.m_dwUserData = 8;
    // Copying from another class takes only the shared fields (name, checksum and user data); the
    // list keeps its one value and the text's value is dropped.
    list.Copy(&text);
    EXPECT_EQ(list.m_strName, "t");
    EXPECT_EQ(list.m_dwCheckSumme, 3u);
    EXPECT_EQ(list.m_dwUserData, 8u);
    EXPECT_EQ(list.m_List.GetCount(), 1);

    CBoxtreeObject& base = list;
    CBoxtreeListDouble other;
    other.m_List.AddTail(2.0);
    other.m_List.AddTail(3.0);
    // The base's assignment is virtual, so the list's values are replaced too, two after the
    // assignment.
    base = other; // through the virtual assignment of the base
    EXPECT_EQ(list.m_List.GetCount(), 2);
}

TEST(BoxtreeItems, ObjectPathFollowsParents)
{
    CBoxtreeFrame root;
    root.AddData(CBoxtreeFrame(), "a");
    auto* a = static_cast<CBoxtreeFrame*>(root.GetAt(CString("a")));
    a->AddData(1, "n");
    auto* n = static_cast<CBoxtreeObject*>(a->GetAt(CString("n")));
    // The unnamed root still adds its separator, so the path starts with a dot; an item without a
    // parent gives just its name.
    EXPECT_EQ(n->GetObjectPath(), ".a.n");
    CBoxtreeInt lone;
    lone.m_strName = "x";
    EXPECT_EQ(lone.GetObjectPath(), "x");
}

class BoxtreeRawFiles : public ::testing::Test {
protected:
    // Each test gets a directory named after the process id, and TearDown removes the whole
    // directory.
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("boxtree-raw-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Builds a path inside that directory as a CString.
    CString Path(const char* name) const { return CString((dir / name).string().c_str()); }
    std::filesystem::path dir;
};

TEST_F(BoxtreeRawFiles, PutAndGetRoundTrip)
{
    CBoxtreeRawBytes raw;
    const BYTE data[] = {0, 1, 2, 0xFF};
    raw.SetData(data, 4);
    ASSERT_TRUE(raw.PutToFile(Path("block.bin")));

    CBoxtreeRawBytes back;
    ASSERT_TRUE(back.GetFromFile(Path("block.bin")));
    EXPECT_EQ(back.m_dwSize, 4u);
    EXPECT_EQ(0, std::memcmp(back.m_pData.get(), data, 4));
    // Only the file's own name is kept, not the directory.
    EXPECT_EQ(back.m_strFileName, "block.bin");

    // An empty item writes an empty file, which reads back as an empty item.
    CBoxtreeRawBytes empty;
    ASSERT_TRUE(empty.PutToFile(Path("empty.bin")));
    // An empty item writes a zero-byte file, and reading that file replaces the earlier block with
    // a null pointer and size 0.
    EXPECT_EQ(std::filesystem::file_size(dir / "empty.bin"), 0u);
    ASSERT_TRUE(back.GetFromFile(Path("empty.bin")));
    EXPECT_EQ(back.m_pData, nullptr);
    EXPECT_EQ(back.m_dwSize, 0u);
}

TEST_F(BoxtreeRawFiles, FailuresReturnZero)
{
    CBoxtreeRawBytes raw;
    const BYTE data[] = {1, 2};
    raw.SetData(data, 2);
    EXPECT_FALSE(raw.GetFromFile(Path("missing.bin")));
    EXPECT_EQ(raw.m_dwSize, 2u) << "a failed open keeps the old block";
    // A path through missing folders cannot be opened for writing, so the call gives false.
    EXPECT_FALSE(raw.PutToFile(Path("no/such/folder/x.bin")));
    // A directory cannot be read as a block.
    EXPECT_FALSE(raw.GetFromFile(CString(dir.string().c_str())));
}

TEST(BoxtreeItems, RecordsRoundTrip)
{
    CBoxtreeRawBytes empty;
    empty.m_strName = "e";
    const Bytes bytes = Store([&](CArchive& ar) { empty.Serialize(ar); });
    // The record holds user data in 4 bytes, the name as length byte 1 plus 'e', the checksum in 4
    // bytes and the block length in 4 bytes. No data bytes follow a length of 0, which makes 14
    // bytes in all.
    EXPECT_EQ(bytes, (Bytes{0, 0, 0, 0, 1, 'e', 0, 0, 0, 0, 0, 0, 0, 0}));
    CBoxtreeRawBytes back;
    back.SetData("xy", 2);
    // Reading replaces the earlier "xy" block with the empty one.
    Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_pData, nullptr);
    EXPECT_EQ(back.m_dwSize, 0u);
    EXPECT_EQ(back.m_strName, "e");

    CBoxtreeListDouble list;
    list.m_List.AddTail(0.5);
    list.m_List.AddTail(-2.0);
    CBoxtreeListDouble listBack;
    listBack.m_List.AddTail(9.0);
    // The list is written, then read into a list that already held 9.0.
    Load(Store([&](CArchive& ar) { list.Serialize(ar); }), [&](CArchive& ar) { listBack.Serialize(ar); });
    ASSERT_EQ(listBack.m_List.GetCount(), 2) << "reading replaces the list";
    EXPECT_EQ(listBack.m_List.GetHead(), 0.5);
    EXPECT_EQ(listBack.m_List.GetTail(), -2.0);
}

TEST(BoxtreeItems, ClassReferenceNeedsASerialisableClass)
{
    CBoxtreeRuntimeclass r;
    // Neither CException nor a null class can be written as a class reference; both throw
    // CNotSupportedException.
    r.m_pClass = RUNTIME_CLASS(CException);
    EXPECT_TRUE(Throws<CNotSupportedException>([&] { Store([&](CArchive& ar) { r.Serialize(ar); }); }));
    r.m_pClass = nullptr;
    EXPECT_TRUE(Throws<CNotSupportedException>([&] { Store([&](CArchive& ar) { r.Serialize(ar); }); }));

    r.m_pClass = RUNTIME_CLASS(CBoxtreeText);
    CBoxtreeRuntimeclass back;
    // A serialisable class comes back as the same CRuntimeClass pointer.
    Load(Store([&](CArchive& ar) { r.Serialize(ar); }), [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_pClass, RUNTIME_CLASS(CBoxtreeText));
}

TEST(BoxtreeItems, RawBytesLengthBeyondTheFileIsRefused)
{
    // user 0, name "", checksum 0, length 0x7FFFFFFF and only two bytes behind it.
    const Bytes bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
    CBoxtreeRawBytes raw;
    // Reading stops with endOfFile, and no block is kept.
    EXPECT_EQ(ArchiveCause([&] { Load(bytes, [&](CArchive& ar) { raw.Serialize(ar); }); }),
              CArchiveException::endOfFile);
    EXPECT_EQ(raw.m_pData, nullptr);
}
