// The frame: the three value families, the lookup cursor, paths, removal, copying, checksum,
// progress count and the record with what reading accepts.
#include "boxtree/BoxtreeFrame.h"
#include "boxtree/tests/TreeTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace boxtree_test;

namespace {

// Lifts SetProgressCtrl into public reach so the progress test can call it; nothing else is added.
struct ProgressProbe : CBoxtreeFrame {
    using CBoxtreeFrame::SetProgressCtrl;
};

// Finds the element by name and downcasts it to a frame; DYNAMIC_DOWNCAST gives null when the
// element is of another class.
CBoxtreeFrame* Child(CBoxtreeFrame& f, const char* key)
{
    return DYNAMIC_DOWNCAST(CBoxtreeFrame, f.GetAt(CString(key)));
}

} // namespace

TEST(BoxtreeFrame, DuplicateKeysAlternateThroughTheCursor)
{
    CBoxtreeFrame f;
    f.AddData(1, "x");
    f.AddData(2, "x");
    EXPECT_EQ(Names(f), (std::vector<std::string>{"x", "x"}));
    // Each lookup resumes after the previous hit and wraps past the tail, so four reads of the
    // repeated key give 1, 2, 1, 2 rather than the first match every time.
    int got[4] = {};
    for (int& v : got)
        ASSERT_TRUE(f.GetData(v, "x"));
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(got[2], 1);
    EXPECT_EQ(got[3], 2);
}

TEST(BoxtreeFrame, CursorFindsKeysInWrittenOrderAndSurvivesRemoval)
{
    CBoxtreeFrame f;
    f.AddData(1, "a");
    f.AddData(2, "b");
    f.AddData(3, "c");
    int v = 0;
    // This hit parks the cursor on "b", so the next lookup has to cope with the removal that
    // follows.
    EXPECT_TRUE(f.GetData(v, "b"));
    f.RemoveAt(CString("c")); // empties the cursor
    // With the cursor emptied, the search begins at the head and still finds "a".
    EXPECT_TRUE(f.GetData(v, "a"));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(f.GetData(v, "c"));
    EXPECT_EQ(f.m_posLast, nullptr) << "a miss empties the cursor";
    // A position removed behind the frame's back must not be followed.
    f.GetData(v, "a");
    // The CObList:: qualified calls go straight to the list and bypass the frame, so the frame
    // cannot adjust its cursor.
    POSITION second = f.CObList::FindIndex(1);
    // CObList::RemoveAt only unlinks the element, so it is deleted here first.
    delete f.CObList::GetAt(second);
    f.CObList::RemoveAt(second);
    // "b" is gone, so this has to report a miss instead of following the old link.
    EXPECT_FALSE(f.GetData(v, "b"));
}

TEST(BoxtreeFrame, SetAtMovesTheElementToTheTail)
{
    CBoxtreeFrame f;
    f.AddData(1, "a");
    f.AddData(2, "b");
    f.AddData(3, "c");
    // Replacing a value unlinks the old element and appends the new one, so a, b, c becomes a, c,
    // b.
    f.SetAt(20, "b");
    EXPECT_EQ(Names(f), (std::vector<std::string>{"a", "c", "b"}));
    int v = 0;
    EXPECT_TRUE(f.GetData(v, "b"));
    EXPECT_EQ(v, 20);
    f.SetAt(CString("new"), "z"); // no element of that name: simply appended
    EXPECT_EQ(f.GetCount(), 4);

    // The new value may come from the very element it replaces.
    f.SetAt(static_cast<CBoxtreeText*>(f.GetAt(CString("z")))->m_strValue, "z");
    CString s;
    EXPECT_TRUE(f.GetData(s, "z"));
    EXPECT_EQ(s, "new");
    CBoxtreeFrame inner;
    inner.AddData(1, "one");
    f.AddData(inner, "inner");
    // The same holds for a frame: the argument is the very element being replaced, yet its one
    // child survives and the element keeps its last place.
    f.SetAt(*static_cast<CBoxtreeFrame*>(f.GetAt(CString("inner"))), "inner");
    EXPECT_EQ(Names(f), (std::vector<std::string>{"a", "c", "b", "z", "inner"}));
    EXPECT_EQ(static_cast<CBoxtreeFrame*>(f.GetAt(CString("inner")))->GetCount(), 1);
}

TEST(BoxtreeFrame, WrongClassOrMissingKeyLeavesOutUnchanged)
{
    CBoxtreeFrame f;
    f.AddData(CString("text"), "t");
    f.AddData(1.5, "d");
    int i = 42;
    // A text element cannot answer an int request, and the out value stays 42.
    EXPECT_FALSE(f.GetData(i, "t"));
    EXPECT_FALSE(f.GetData(i, "missing"));
    EXPECT_EQ(i, 42);
    CString s = "keep";
    EXPECT_FALSE(f.GetData(s, "d"));
    EXPECT_EQ(s, "keep");
    double d = 0;
    // A double element fills a double, but a text element fills neither a double nor an int.
    EXPECT_FALSE(f.GetData(d, "t"));
    EXPECT_TRUE(f.GetData(d, "d"));
    EXPECT_EQ(d, 1.5);
}

TEST(BoxtreeFrame, IntegerConversions)
{
    CBoxtreeFrame f;
    f.AddData(static_cast<char>(-1), "c");
    f.AddData(static_cast<unsigned char>(255), "uc");
    f.AddData(300, "i");
    f.AddData(0xFFFFFFFFu, "u");
    f.AddData(-5L, "l");
    f.AddData(0x1'2345'6789UL, "ul");
    // Every integer kind lands in one int element, and stored() reads that field directly to show
    // what was kept.
    auto stored = [&](const char* key) { return static_cast<CBoxtreeInt*>(f.GetAt(CString(key)))->m_nValue; };
    // char -1 is sign-extended, so all 32 bits are set, while unsigned char 255 is zero-extended
    // and stays 255.
    EXPECT_EQ(static_cast<DWORD>(stored("c")), 0xFFFFFFFFu);
    EXPECT_EQ(stored("uc"), 255);
    EXPECT_EQ(static_cast<DWORD>(stored("u")), 0xFFFFFFFFu);
    EXPECT_EQ(stored("l"), -5);
    EXPECT_EQ(stored("ul"), 0x23456789) << "32 bits are stored";

    char c = 0;
    // 300 is 0x12C, and narrowing it to char keeps 0x2C, which is 44.
    EXPECT_TRUE(f.GetData(c, "i"));
    EXPECT_EQ(c, 44) << "low 8 bits of 300";
    unsigned char uc = 0;
    // The char element holds -1, which reads back as 255 in an unsigned char.
    EXPECT_TRUE(f.GetData(uc, "c"));
    EXPECT_EQ(uc, 255);
    long l = 0;
    // The stored 32 bits 0xFFFFFFFF are read as signed, which gives -1 in a long, while the
    // unsigned long below gets 0xFFFFFFFF.
    EXPECT_TRUE(f.GetData(l, "u"));
    EXPECT_EQ(l, -1);
    unsigned long ul = 0;
    EXPECT_TRUE(f.GetData(ul, "u"));
    EXPECT_EQ(ul, 0xFFFFFFFFul);
    unsigned int u = 0;
    // -5 read as unsigned wraps to 2^32 - 5, that is 0xFFFFFFFB.
    EXPECT_TRUE(f.GetData(u, "l"));
    EXPECT_EQ(u, 0xFFFFFFFBu);
}

TEST(BoxtreeFrame, FixedSizeRawValuesNeedTheirExactSize)
{
    const GUID guid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    // SYSTEMTIME field order: year, month, day of week, day, hour, minute, second, milliseconds.
    const SYSTEMTIME st = {2024, 5, 0, 17, 13, 45, 30, 0};
    LOGFONTA lf{};
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "Arial");
    lf.lfFaceName[20] = 'x'; // bytes behind the terminator travel too

    CBoxtreeFrame f;
    f.AddData(guid, "g");
    f.AddData(st, "st");
    f.AddData(lf, "lf");
    // Only the first byte is 0xAA and the rest are zero; only the lengths 20 and 10 matter here.
    BYTE twenty[20] = {0xAA};
    f.AddData(twenty, 20, "long");
    f.AddData(twenty, 10, "short");
    f.AddData(7, "int");

    GUID g{};
    EXPECT_TRUE(f.GetData(g, "g"));
    EXPECT_EQ(g, guid);
    SYSTEMTIME s{};
    EXPECT_TRUE(f.GetData(s, "st"));
    EXPECT_EQ(0, std::memcmp(&s, &st, sizeof s));
    LOGFONTA l{};
    EXPECT_TRUE(f.GetData(l, "lf"));
    EXPECT_EQ(0, std::memcmp(&l, &lf, sizeof l));

    // A GUID and a SYSTEMTIME are 16 bytes and a LOGFONTA 60, so a 20- or 10-byte block is refused
    // just like a wrong class or a missing key, and every output keeps its zeroed value.
    for (const char* key : {"long", "short", "int", "missing"}) {
        GUID untouched = GUID_NULL;
        EXPECT_FALSE(f.GetData(untouched, key)) << key;
        EXPECT_EQ(untouched, GUID_NULL) << key;
        SYSTEMTIME sUntouched{};
        EXPECT_FALSE(f.GetData(sUntouched, key)) << key;
        EXPECT_EQ(sUntouched.wYear, 0) << key;
        LOGFONTA lUntouched{};
        EXPECT_FALSE(f.GetData(lUntouched, key)) << key;
        EXPECT_EQ(lUntouched.lfHeight, 0) << key;
    }
}

TEST(BoxtreeFrame, ByteBlocks)
{
    CBoxtreeFrame f;
    const BYTE data[] = {1, 2, 3};
    f.AddData(data, 3, "b");
    f.AddData(nullptr, 0, "empty");
    DWORD len = 0;
    // A null buffer asks only for the size, which comes back in len.
    EXPECT_TRUE(f.GetData(nullptr, len, "b"));
    EXPECT_EQ(len, 3u);
    BYTE out[3] = {};
    len = 2;
    // On input len is the buffer size; 2 is short of the 3 stored bytes, so the read is refused.
    EXPECT_FALSE(f.GetData(out, len, "b"));
    len = 3;
    EXPECT_TRUE(f.GetData(out, len, "b"));
    EXPECT_EQ(out[2], 3);
    // An empty block still answers the size query, with 0.
    EXPECT_TRUE(f.GetData(nullptr, len, "empty"));
    EXPECT_EQ(len, 0u);
}

TEST(BoxtreeFrame, DateTimes)
{
    CBoxtreeFrame f;
    f.AddData(45000.5, "d");
    COleDateTime status;
    status.SetStatus(COleDateTime::invalid);
    f.AddData(COleDateTime(45123.25), "ole");
    const SYSTEMTIME st = {2023, 3, 0, 9, 8, 7, 6, 0};
    f.AddData(st, "st");
    const SYSTEMTIME bad = {2023, 13, 0, 40, 0, 0, 0, 0};
    f.AddData(bad, "bad");
    f.AddData(CString("x"), "text");

    // dt starts out invalid, so the checks below show that a successful read also sets the status
    // to valid.
    COleDateTime dt;
    dt.SetStatus(COleDateTime::invalid);
    EXPECT_TRUE(f.GetData(dt, "d"));
    // A double element is taken unchanged as the date value.
    EXPECT_EQ(dt.m_dt, 45000.5);
    EXPECT_EQ(dt.GetStatus(), COleDateTime::valid);

    EXPECT_TRUE(f.GetData(dt, "ole"));
    EXPECT_EQ(dt.m_dt, 45123.25);

    // A SYSTEMTIME block is converted field by field into the date.
    EXPECT_TRUE(f.GetData(dt, "st"));
    EXPECT_EQ(dt.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(dt.GetYear(), 2023);
    EXPECT_EQ(dt.GetMonth(), 3);
    EXPECT_EQ(dt.GetDay(), 9);
    EXPECT_EQ(dt.GetSecond(), 6);

    // The read itself succeeds although month 13 and day 40 form no date; the failure shows only
    // in the invalid status.
    EXPECT_TRUE(f.GetData(dt, "bad"));
    EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid);

    // A failed read touches neither the value nor its status.
    COleDateTime untouched(1000.0);
    EXPECT_FALSE(f.GetData(untouched, "text"));
    EXPECT_FALSE(f.GetData(untouched, "missing"));
    EXPECT_EQ(untouched.m_dt, 1000.0);
    EXPECT_EQ(untouched.GetStatus(), COleDateTime::valid);
}

TEST(BoxtreeFrame, PathsAndAncestors)
{
    CBoxtreeFrame root;
    CBoxtreeFrame b;
    b.AddData(9, "c");
    CBoxtreeFrame a;
    a.AddData(b, "b");
    root.AddData(a, "a");
    root.AddData(1, "n");
    // The upward walk and the path below follow parent links, which are refreshed here for the
    // whole tree.
    root.UpdateParentData();

    // A dotted path descends one frame per segment: a, then b, then the item c.
    CObject* c = root.GetAtEx(CString("a.b.c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<CBoxtreeInt*>(c)->m_nValue, 9);
    EXPECT_EQ(root.GetAtEx(CString("n.b")), nullptr) << "n is an item, not a frame";
    EXPECT_EQ(root.GetAtEx(CString("a.x.c")), nullptr);
    EXPECT_EQ(root.GetAtEx(CString("n")), root.GetAt(CString("n")));

    CBoxtreeFrame* fb = Child(*Child(root, "a"), "b");
    ASSERT_NE(fb, nullptr);
    // The unsigned overload climbs that many parents: 0 is b itself, 1 is a, 2 is root, and 3 runs
    // past the root into null.
    EXPECT_EQ(fb->GetAtEx(0u), fb);
    EXPECT_EQ(fb->GetAtEx(2u), &root);
    EXPECT_EQ(fb->GetAtEx(3u), nullptr);
    EXPECT_EQ(root.GetAtEx(1u), nullptr);
    // The root's empty name still yields a separator, hence the leading dot.
    EXPECT_EQ(fb->GetObjectPath(), ".a.b");
}

TEST(BoxtreeFrame, Removal)
{
    CBoxtreeFrame f;
    f.AddData(1, "x");
    f.AddData(2, "y");
    f.AddData(3, "x");
    // Only the first element with that name goes, so x, y, x becomes y, x.
    f.RemoveAt(CString("x"));
    EXPECT_EQ(Names(f), (std::vector<std::string>{"y", "x"}));
    f.RemoveAt(CString("nothing"));
    EXPECT_EQ(f.GetCount(), 2);

    // A null POSITION is rejected with CInvalidArgException instead of being dereferenced.
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { f.RemoveAt(POSITION{}); }));
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { f.GetAt(POSITION{}); }));

    CBoxtreeInt stranger;
    // stranger lives on the stack, so the frame must neither unlink nor delete it.
    f.RemoveAt(static_cast<CObject*>(&stranger)); // not in the frame: nothing happens
    EXPECT_EQ(f.GetCount(), 2);
    f.RemoveAt(f.GetAt(CString("y")));
    EXPECT_EQ(Names(f), (std::vector<std::string>{"x"}));
    // Removal by position takes the head, which is the remaining x.
    f.RemoveAt(f.GetHeadPosition());
    EXPECT_EQ(f.GetCount(), 0);
}

TEST(BoxtreeFrame, RemoveAllKeepsTheFramesOwnFields)
{
    CBoxtreeFrame parent;
    CBoxtreeFrame f;
    f.m_strName = "name";
    f.m_strType = "Type";
    f.m_dwVersion = 3;
    f.m_dwCheckSumme = 99;
    f.m_pParent = &parent;
    f.AddData(1, "x");
    // Only the element list is emptied; the frame's name, type, version and stored checksum stay.
    f.RemoveAll();
    EXPECT_EQ(f.GetCount(), 0);
    EXPECT_EQ(f.m_strName, "name");
    EXPECT_EQ(f.m_strType, "Type");
    EXPECT_EQ(f.m_dwVersion, 3u);
    EXPECT_EQ(f.m_dwCheckSumme, 99u);
    // Of the fields checked, only the parent link is reset.
    EXPECT_EQ(f.m_pParent, nullptr);
}

TEST(BoxtreeFrame, CopiesAreDeepAndLinked)
{
    CBoxtreeFrame parent;
    CBoxtreeFrame src;
    src.m_strName = "src";
    src.m_strType = "T";
    src.m_dwVersion = 2;
    src.m_dwCheckSumme = 5;
    src.m_pParent = &parent;
    CBoxtreeFrame inner;
    inner.m_strType = "Inner";
    inner.AddData(CString("deep"), "t");
    src.AddData(inner, "inner");
    CBoxtreeListDouble list;
    list.m_List.AddTail(1.25);
    src.AddData(list, "list");
    // The raw base call adds an element that is not a boxtree object; the copy leaves it out,
    // hence only two names below.
    src.CObList::AddTail(static_cast<CObject*>(new CObList)); // a foreign element is not copied

    CBoxtreeFrame copy(src);
    EXPECT_EQ(copy.m_strName, "src");
    EXPECT_EQ(copy.m_strType, "T");
    EXPECT_EQ(copy.m_dwVersion, 2u);
    EXPECT_EQ(copy.m_dwCheckSumme, 5u);
    // The copy takes over the source's parent pointer as it is.
    EXPECT_EQ(copy.m_pParent, &parent);
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"inner", "list"}));
    CBoxtreeFrame* copiedInner = Child(copy, "inner");
    ASSERT_NE(copiedInner, nullptr);
    // Copied children point to the new frame, not to src.
    EXPECT_EQ(copiedInner->m_pParent, &copy);
    EXPECT_EQ(copiedInner->m_strType, "Inner");
    // Changing the copy's text leaves the source at "deep", so the copy is deep.
    static_cast<CBoxtreeText*>(copiedInner->GetAt(CString("t")))->m_strValue = "changed";
    CString s;
    EXPECT_TRUE(Child(src, "inner")->GetData(s, "t"));
    EXPECT_EQ(s, "deep");

    CBoxtreeListDouble listOut;
    // Reading into a list item copies the whole element, its name included.
    EXPECT_TRUE(copy.GetData(listOut, "list"));
    EXPECT_EQ(listOut.m_strName, "list");
    EXPECT_EQ(listOut.m_List.GetHead(), 1.25);

    // Copying a frame's own child into it must not read freed memory.
    copy.Copy(Child(copy, "inner"));
    // Afterwards the frame carries the former child's type and its single element t.
    EXPECT_EQ(copy.m_strType, "Inner");
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"t"}));

    CBoxtreeFrame out;
    // Reading a frame out copies the element's name and its parent link, so out points at src even
    // though src does not hold out.
    EXPECT_TRUE(src.GetData(out, "inner"));
    EXPECT_EQ(out.m_strName, "inner");
    EXPECT_EQ(out.m_pParent, &src);

    CBoxtreeFrame tailed;
    // AddTail keeps the argument's own name, "inner" for the frame and "own" for the item, and
    // links the added item to tailed.
    tailed.AddTail(*Child(src, "inner"));
    CBoxtreeInt item;
    item.m_strName = "own";
    tailed.AddTail(item);
    EXPECT_EQ(Names(tailed), (std::vector<std::string>{"inner", "own"}));
    EXPECT_EQ(static_cast<CBoxtreeInt*>(tailed.GetAt(CString("own")))->m_pParent, &tailed);
}

TEST(BoxtreeFrame, Checksum)
{
    CBoxtreeFrame f;
    f.m_dwVersion = 1;
    // An empty frame sums to its version alone.
    EXPECT_EQ(f.MakeCheckSumme(), 1u);

    CBoxtreeFrame nested;
    nested.m_dwVersion = 1;
    nested.AddData(5, "n"); // 110 + 5
    nested.m_dwCheckSumme = 1234; // stored sums never count
    f.AddData(nested, "f");
    f.AddData(CString("ab"), "t"); // 116 + 97 + 98
    // A frame's sum is its version plus its elements' sums. An int counts its name chars plus its
    // value, and a text counts its name and value chars: 1 + (1 + 110 + 5) + (116 + 97 + 98) =
    // 428. The nested frame's name adds nothing.
    const DWORD sum = 1 + (1 + 115) + 311;
    EXPECT_EQ(f.MakeCheckSumme(), sum);

    // A nested frame's name and type stay out of the sum, as the unchanged result shows; its
    // version counts, hence the +1.
    Child(f, "f")->m_strName = "renamed";
    Child(f, "renamed")->m_strType = "other";
    EXPECT_EQ(f.MakeCheckSumme(), sum);
    Child(f, "renamed")->m_dwVersion = 2;
    EXPECT_EQ(f.MakeCheckSumme(), sum + 1);

    // SetCheckSumme stores the current sum, and TestCheckSumme compares that stored value with a
    // fresh MakeCheckSumme.
    f.SetCheckSumme();
    EXPECT_TRUE(f.TestCheckSumme());
    f.AddData(0, ""); // an empty-named zero adds nothing
    EXPECT_TRUE(f.TestCheckSumme());
    // An unnamed 1 raises the sum by one, so the stored value no longer matches.
    f.AddData(1, "");
    EXPECT_FALSE(f.TestCheckSumme());

    // A null element (only a damaged file holds one) makes its frame's sum all ones.
    CBoxtreeFrame* inner = Child(f, "renamed");
    inner->CObList::AddTail(static_cast<CObject*>(nullptr));
    EXPECT_EQ(inner->MakeCheckSumme(), 0xFFFFFFFFu);
    // Traced: version 1, text 311, unnamed ints 0 and 1, and the inner frame now counts -1 instead
    // of 2 + 115 = 117. So 1 + 311 + 1 + 0xFFFFFFFF wraps modulo 2^32 to 312.
    EXPECT_EQ(f.MakeCheckSumme(), sum + 1 + 1 - (1 + 1 + 115) + 0xFFFFFFFFu - 1 + 1);
}

TEST(BoxtreeFrame, NullElementsAreHarmless)
{
    CBoxtreeFrame f;
    f.AddData(1, "a");
    // A null element is planted through the raw list, between a and b.
    f.CObList::AddTail(static_cast<CObject*>(nullptr));
    f.AddData(2, "b");
    int v = 0;
    // The lookup steps over the null element.
    EXPECT_TRUE(f.GetData(v, "b"));
    EXPECT_EQ(v, 2);
    f.UpdateParentData();
    CBoxtreeFrame copy(f);
    // The copy leaves the null element out, while the source keeps it after b is removed.
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"a", "b"}));
    f.RemoveAt(CString("b"));
    EXPECT_EQ(Names(f), (std::vector<std::string>{"a", "<null>"}));
}

TEST(BoxtreeFrame, ProgressCountsNestedFramesAtEveryDepth)
{
    ProgressProbe root;
    CBoxtreeFrame third;
    CBoxtreeFrame withThird;
    withThird.AddData(third, "third");
    root.AddData(withThird, "one");
    root.AddData(CBoxtreeFrame(), "two");
    root.AddData(1, "item");
    // Frames are counted at every depth: one, the third frame inside it, and two make 3. The int
    // item and the root itself are not counted.
    EXPECT_EQ(root.SetProgressCtrl(nullptr), 3);
}

TEST(BoxtreeFrame, EveryValueTypeSurvivesItsRecord)
{
    CBoxtreeFrame f;
    f.m_dwVersion = 4;
    f.m_strName = "root";
    f.m_strType = "Type";
    f.m_dwCheckSumme = 0xDEADBEEF;
    CBoxtreeFrame nested;
    nested.m_strType = "N";
    nested.AddData(CString("inner"), "t");
    f.AddData(nested, "frame");
    CBoxtreeListDouble list;
    list.m_List.AddTail(-0.5);
    list.m_List.AddTail(1e300);
    list.m_dwUserData = 17;
    f.AddData(list, "list");
    f.AddData(CString(std::string(300, 'z')), "long text");
    f.AddData('A', "char");
    f.AddData(-7, "int");
    f.AddData(3.25, "double");
    f.AddData(RUNTIME_CLASS(CBoxtreeFrame), "class");
    // Each byte is i*7 cut to 8 bits, so the block is not one repeated value.
    BYTE block[70000];
    for (size_t i = 0; i < sizeof block; ++i)
        block[i] = static_cast<BYTE>(i * 7);
    f.AddData(block, sizeof block, "block");
    const GUID guid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    f.AddData(guid, "guid");
    f.AddData(0, "second int"); // a class written before comes back as a back-reference

    // The frame is written to bytes and then read back into an empty frame.
    const Bytes bytes = StoreFrame(f);
    CBoxtreeFrame back;
    Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    // Parent links are rebuilt after reading, before the nested frame's link is checked below.
    back.UpdateParentData();

    EXPECT_EQ(Names(back), Names(f));
    EXPECT_EQ(back.m_dwVersion, 4u);
    EXPECT_EQ(back.m_strName, "root");
    EXPECT_EQ(back.m_strType, "Type");
    // The stored checksum comes back exactly as written and is not recomputed, while a recomputed
    // sum matches the source's.
    EXPECT_EQ(back.m_dwCheckSumme, 0xDEADBEEFu);
    EXPECT_EQ(back.MakeCheckSumme(), f.MakeCheckSumme());
    CString s;
    EXPECT_TRUE(Child(back, "frame")->GetData(s, "t"));
    EXPECT_EQ(s, "inner");
    EXPECT_EQ(Child(back, "frame")->m_pParent, &back);
    CBoxtreeListDouble l;
    EXPECT_TRUE(back.GetData(l, "list"));
    EXPECT_EQ(l.m_List.GetCount(), 2);
    EXPECT_EQ(l.m_List.GetTail(), 1e300);
    EXPECT_EQ(l.m_dwUserData, 17u);
    EXPECT_TRUE(back.GetData(s, "long text"));
    EXPECT_EQ(s.GetLength(), 300);
    char c = 0;
    EXPECT_TRUE(back.GetData(c, "char"));
    EXPECT_EQ(c, 'A');
    int i = 0;
    EXPECT_TRUE(back.GetData(i, "int"));
    EXPECT_EQ(i, -7);
    double d = 0;
    EXPECT_TRUE(back.GetData(d, "double"));
    EXPECT_EQ(d, 3.25);
    CRuntimeClass* cls = nullptr;
    EXPECT_TRUE(back.GetData(cls, "class"));
    EXPECT_EQ(cls, RUNTIME_CLASS(CBoxtreeFrame));
    DWORD len = sizeof block;
    BYTE blockBack[sizeof block];
    EXPECT_TRUE(back.GetData(blockBack, len, "block"));
    EXPECT_EQ(0, std::memcmp(block, blockBack, sizeof block));
    GUID g{};
    EXPECT_TRUE(back.GetData(g, "guid"));
    EXPECT_EQ(g, guid);
}
