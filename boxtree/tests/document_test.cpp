// The document: the file byte for byte, the checksum test on opening, broken files from outside,
// saves that fail, and the progress steps of a save.
#include "boxtree/BoxtreeDoc.h"
#include "boxtree/BoxtreeProgress_p.h"
#include "boxtree/tests/TreeTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace boxtree_test;
using namespace pellix::literals;

namespace {

// Reads the whole file into a byte vector. A file that cannot be opened gives an empty vector,
// because the stream fails at once.
Bytes ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so when one name such as broken.hal is reused for a shorter content, no bytes
// of the earlier content remain.
void WriteFile(const std::filesystem::path& p, const Bytes& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The expected bytes of the worked example, read from the directory that BOXTREE_TEST_DATA names
// at build time.
Bytes Golden() { return ReadFile(std::filesystem::path(BOXTREE_TEST_DATA) / "worked_example.hal"); }

// Little-endian 16-bit word, low byte first: Le16(0x8001) gives {0x01, 0x80}.
Bytes Le16(unsigned v) { return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)}; }
// Little-endian 32-bit word: Le32(3) gives {3, 0, 0, 0}.
Bytes Le32(DWORD v) { return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)}; }
// A new-class record as the archive stores it: the 0xFFFF tag, the schema word, the name's length
// as a word, then the name's bytes. The schema defaults to 1, and the broken-file cases pass other
// schemas to get a mismatch.
Bytes NewClass(const std::string& name, unsigned schema = 1)
{
    return Cat({Le16(0xFFFF), Le16(schema), Le16(static_cast<unsigned>(name.size())), Str(name)});
}
// Stored checksum, version, empty name and type name.
Bytes FrameTail(DWORD checksum = 0, DWORD version = 0) { return Cat({Le32(checksum), Le32(version), {0, 0}}); }
// An item's common part: user number, name, stored checksum.
Bytes ItemHead(const std::string& name) { return Cat({Le32(0), {static_cast<BYTE>(name.size())}, Str(name), Le32(0)}); }
// The document's two texts, each stored as an empty short-form string, that is, a single length
// byte of 0.
const Bytes kNoTexts = {0, 0};

// A root holding one chain of frames nested `depth` levels deep.
Bytes Nested(int depth)
{
    // The root's element count is 1, because it holds the top frame of the chain.
    Bytes head = Le16(1);
    Bytes tail;
    for (int level = 1; level <= depth; ++level) {
        // Only the first nested frame carries a full class record; each deeper frame refers back
        // to it with 0x8001. Each frame's count is 1 except the innermost, whose count is 0.
        head = Cat({head, level == 1 ? NewClass("CBoxtreeFrame") : Le16(0x8001), Le16(level == depth ? 0 : 1)});
        // Tails are prepended, so the innermost frame's tail comes first. For depth 2 the bytes
        // run: root count, class record, count 1, 0x8001, count 0, inner tail, outer tail, root
        // tail, texts.
        tail = Cat({FrameTail(), tail});
    }
    // The root's own tail and then the two texts close the file.
    return Cat({head, tail, FrameTail(), kNoTexts});
}

} // namespace

// Each test gets a scratch directory and a scripted message sink, which ScopedMessageSink installs
// for the fixture's lifetime. The tests read back the boxes shown through sink.shown() and queue
// answers with QueueAnswer.
class BoxtreeDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        dir = std::filesystem::temp_directory_path() / ("boxtree-doc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    // Removes the whole directory, including any file a test or a failed save left in it.
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Builds the full path of a file in the scratch directory without creating the file.
    CString Path(const char* name) const { return CString((dir / name).string().c_str()); }
    CString Write(const char* name, const Bytes& bytes) const
    {
        WriteFile(dir / name, bytes);
        return Path(name);
    }

    std::filesystem::path dir;
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scoped{&sink};
};

TEST_F(BoxtreeDocument, WorkedExampleIsWrittenByteForByte)
{
    // The tree built here is a root holding int n = 5 and frame f of type T, version 1, which in
    // turn holds text t = "ab". The second save argument turns the checksum on, and the third,
    // FALSE, shows no progress.
    CBoxtreeDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_RootFrame.AddData(5, "n");
    CBoxtreeFrame f;
    f.m_strType = "T";
    f.m_dwVersion = 1;
    f.AddData(CString("ab"), "t");
    doc.m_RootFrame.AddData(f, "f");
    ASSERT_TRUE(doc.OnSaveDocument(Path("example.hal"), TRUE, FALSE));
    EXPECT_EQ(ReadFile(dir / "example.hal"), Golden());
    EXPECT_EQ(doc.m_RootFrame.m_dwCheckSumme, 0x1ABu);
    // A successful save puts up no message.
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(BoxtreeDocument, WorkedExampleReadsBack)
{
    CBoxtreeDoc doc;
    // The second argument TRUE turns on the checksum test while opening.
    ASSERT_TRUE(doc.OnOpenDocument(Write("example.hal", Golden()), TRUE));
    EXPECT_TRUE(sink.shown().empty());
    CBoxtreeFrame& root = doc.m_RootFrame;
    EXPECT_EQ(Names(root), (std::vector<std::string>{"n", "f"}));
    int n = 0;
    EXPECT_TRUE(root.GetData(n, "n"));
    EXPECT_EQ(n, 5);
    auto* f = DYNAMIC_DOWNCAST(CBoxtreeFrame, root.GetAt(CString("f")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_strType, "T");
    EXPECT_EQ(f->m_dwVersion, 1u);
    EXPECT_EQ(f->m_pParent, &root) << "parent links are restored after reading";
    CString t;
    EXPECT_TRUE(f->GetData(t, "t"));
    EXPECT_EQ(t, "ab");
    // The item inside the nested frame also gets its parent link back, pointing at that frame and
    // not at the root.
    EXPECT_EQ(static_cast<CBoxtreeObject*>(f->GetAt(CString("t")))->m_pParent, f);
    EXPECT_EQ(root.m_dwCheckSumme, 0x1ABu);

    // Written again, the same bytes come out.
    ASSERT_TRUE(doc.OnSaveDocument(Path("again.hal"), FALSE, FALSE));
    // The save above passed FALSE for the checksum, yet the bytes still match. The root keeps the
    // stored sum it read, 0x1AB, and writes it back unchanged.
    EXPECT_EQ(ReadFile(dir / "again.hal"), Golden());
}

TEST_F(BoxtreeDocument, EmptyFileIsAnEmptyTree)
{
    CBoxtreeDoc doc;
    doc.m_RootFrame.AddData(1, "old");
    doc.m_strInfo1 = "old";
    // A zero-length file opens without error and clears both the elements and the texts the
    // document held before.
    ASSERT_TRUE(doc.OnOpenDocument(Write("empty.hal", {}), TRUE));
    EXPECT_EQ(doc.m_RootFrame.GetCount(), 0);
    EXPECT_TRUE(doc.m_strInfo1.IsEmpty());
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(BoxtreeDocument, ChecksumTestCatchesChangedItemsOnly)
{
    const Bytes golden = Golden();
    struct Change {
        const char* what;
        size_t offset; // into the worked example
        bool detected;
    };
    // Offsets: item n's name byte 24, its value 29; text item's name 77, text 84; nested
    // frame's stored checksum 85, version 89, name 94, type name 96; root version 101.
    const Change changes[] = {
        {"integer item's name", 24, true},     {"integer item's value", 29, true},
        {"text item's name", 77, true},        {"text item's value", 84, true},
        {"nested frame's version", 89, true},  {"root's version", 101, true},
        {"nested frame's name", 94, false},    {"nested frame's type name", 96, false},
        {"nested frame's stored sum", 85, false},
    };
    // Each case flips the lowest bit of a single byte. Lengths and structure stay the same, so the
    // file still parses and only the checksum can notice the change.
    for (const auto& c : changes) {
        Bytes bytes = golden;
        bytes[c.offset] ^= 0x01;
        // The sink is cleared so that each case counts only the messages it caused itself.
        sink.Clear();
        CBoxtreeDoc doc;
        const CString path = Write("changed.hal", bytes);
        // A change that is detected makes the checking open return FALSE; one that is not detected
        // opens as TRUE.
        EXPECT_EQ(doc.OnOpenDocument(path, TRUE), c.detected ? FALSE : TRUE) << c.what;
        // Changes to a nested frame's name, type name or stored sum lie outside the computed sum,
        // so those files open without any message.
        if (!c.detected) {
            EXPECT_TRUE(sink.shown().empty()) << c.what;
            continue;
        }
        // Exactly one box is shown, with the error icon and no owner window.
        ASSERT_EQ(sink.shown().size(), 1u) << c.what;
        EXPECT_EQ(sink.shown()[0].text, path + " ist beschädigt."_cp1252);
        EXPECT_EQ(sink.shown()[0].caption, "Prüfsummenfehler"_cp1252);
        EXPECT_EQ(sink.shown()[0].type & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(sink.shown()[0].owner, nullptr);
        EXPECT_EQ(doc.m_RootFrame.GetCount(), 2) << "what was read stays";
        // Without the test the same file opens.
        CBoxtreeDoc lenient;
        EXPECT_TRUE(lenient.OnOpenDocument(path, FALSE)) << c.what;
    }
}

TEST_F(BoxtreeDocument, SaveWithoutChecksumKeepsTheRootsStoredSum)
{
    CBoxtreeDoc doc;
    doc.m_RootFrame.AddData(5, "n");
    // Saving with the checksum flag off writes the new root's stored sum of 0, but n = 5 gives a
    // nonzero computed sum.
    ASSERT_TRUE(doc.OnSaveDocument(Path("plain.hal"), FALSE, FALSE));
    CBoxtreeDoc back;
    // The checking open therefore fails and shows exactly one message.
    EXPECT_FALSE(back.OnOpenDocument(Path("plain.hal"), TRUE));
    EXPECT_EQ(sink.shown().size(), 1u);

    CBoxtreeDoc zero; // sums to zero: the stored 0 matches
    zero.m_RootFrame.AddData(0, "");
    ASSERT_TRUE(zero.OnSaveDocument(Path("zero.hal"), FALSE, FALSE));
    // The back document is reused after its failed open; this open must succeed on its own,
    // because the tree's sum equals the stored 0.
    EXPECT_TRUE(back.OnOpenDocument(Path("zero.hal"), TRUE));
}

TEST_F(BoxtreeDocument, TextsAndStringForms)
{
    CBoxtreeDoc doc;
    doc.m_strInfo1 = CString(std::string(300, 'x'));
    doc.m_strInfo2 = "zwei";
    ASSERT_TRUE(doc.OnSaveDocument(Path("texts.hal"), TRUE, FALSE));
    const Bytes bytes = ReadFile(dir / "texts.hal");
    const Bytes emptyRoot = Cat({Le16(0), FrameTail()});
    // An empty root, which is a count word plus a tail, takes 12 bytes. Then info1 uses the long
    // form, a 0xFF byte followed by a 16-bit length, for 3 + 300 bytes. Last, info2 uses the short
    // form, one length byte plus four letters, for 5 bytes.
    ASSERT_EQ(bytes.size(), emptyRoot.size() + 3 + 300 + 5);
    // 300 is 0x012C, stored low byte first right after the 0xFF marker that begins at offset 12.
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 15), (Bytes{0xFF, 0x2C, 0x01}));
    CBoxtreeDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("texts.hal"), TRUE));
    EXPECT_EQ(back.m_strInfo1, doc.m_strInfo1);
    EXPECT_EQ(back.m_strInfo2, "zwei");

    // A text written in the wide form reads as 8-bit text.
    const Bytes wide = Cat({emptyRoot, {0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0}, {0}});
    // The bytes are 0xFF, the 16-bit marker 0xFFFE, a length of 2 characters, then 'a' and 'b' at
    // two bytes each. The final 0 is an empty info2.
    ASSERT_TRUE(back.OnOpenDocument(Write("wide.hal", wide), TRUE));
    // The two-byte characters come back as the 8-bit text "ab".
    EXPECT_EQ(back.m_strInfo1, "ab");
}

TEST_F(BoxtreeDocument, DeleteContentsAndNewKeepTheRootsOwnFields)
{
    CBoxtreeDoc doc;
    doc.m_RootFrame.m_strName = "r";
    doc.m_RootFrame.m_dwVersion = 2;
    doc.m_RootFrame.m_dwCheckSumme = 9;
    doc.m_RootFrame.AddData(1, "x");
    doc.m_strInfo2 = "t";
    // Only the root's element list and the two texts are cleared; the root's own name, version and
    // stored sum survive, as checked below.
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_RootFrame.GetCount(), 0);
    EXPECT_TRUE(doc.m_strInfo2.IsEmpty());
    EXPECT_EQ(doc.m_RootFrame.m_strName, "r");
    EXPECT_EQ(doc.m_RootFrame.m_dwVersion, 2u);
    EXPECT_EQ(doc.m_RootFrame.m_dwCheckSumme, 9u);
}

TEST_F(BoxtreeDocument, BrokenFilesEmptyTheDocument)
{
    const Bytes golden = Golden();
    struct Broken {
        const char* what;
        Bytes bytes;
    };
    // Each case below is a whole file that must fail to open. They cover unknown or mismatched
    // class records, back-references that point to the wrong kind of entry or past what was read,
    // counts and lengths larger than the bytes that remain, missing texts, and nesting past
    // CBoxtreeFrame::kMaxReadDepth.
    std::vector<Broken> cases = {
        {"unknown class", Cat({Le16(1), NewClass("CNoSuchClass"), ItemHead("n"), Le32(5), FrameTail(), kNoTexts})},
        {"wrong schema", Cat({Le16(1), NewClass("CBoxtreeInt", 2), ItemHead("n"), Le32(5), FrameTail(), kNoTexts})},
        {"class name of 64 bytes", Cat({Le16(1), NewClass(std::string(64, 'C')), FrameTail(), kNoTexts})},
        {"serialisable class of another kind", Cat({Le16(1), NewClass("CObList"), Le16(0), FrameTail(), kNoTexts})},
        {"object back-reference to an item",
         Cat({Le16(2), NewClass("CBoxtreeInt"), ItemHead("n"), Le32(5), Le16(2), FrameTail(), kNoTexts})},
        {"object back-reference to the frame being read",
         Cat({Le16(1), NewClass("CBoxtreeFrame"), Le16(1), Le16(2), FrameTail(), FrameTail(), kNoTexts})},
        {"object back-reference beyond what was read", Cat({Le16(1), Le16(7), FrameTail(), kNoTexts})},
        {"big object back-reference", Cat({Le16(1), Le16(0x7FFF), Le32(3), FrameTail(), kNoTexts})},
        {"class back-reference to an object",
         Cat({Le16(2), NewClass("CBoxtreeInt"), ItemHead("n"), Le32(5), Le16(0x8002), ItemHead("m"), Le32(1),
              FrameTail(), kNoTexts})},
        {"class back-reference to nothing", Cat({Le16(1), Le16(0x8005), FrameTail(), kNoTexts})},
        {"element count beyond the file", Cat({Le16(0xFFFF), Le32(0x7FFFFFFF), FrameTail(), kNoTexts})},
        {"64-bit element count", Cat({Le16(0xFFFF), Le32(0xFFFFFFFF), Le32(0xFFFFFFFF), Le32(0xFFFFFFFF)})},
        {"raw length beyond the file",
         Cat({Le16(1), NewClass("CBoxtreeRawBytes"), ItemHead("r"), Le32(0xFFFFFFF0), {1, 2, 3}})},
        {"list count beyond the file",
         Cat({Le16(1), NewClass("CBoxtreeListDouble"), ItemHead("l"), Le16(0xFFFF), Le32(100000), Bytes(64, 0)})},
        {"text length beyond the file", Cat({Le16(1), NewClass("CBoxtreeText"), ItemHead("t"), {0xFF, 0xFF, 0x7F}})},
        {"class reference to an object tag",
         Cat({Le16(1), NewClass("CBoxtreeRuntimeclass"), ItemHead("c"), Le16(1), FrameTail(), kNoTexts})},
        {"class reference to a class without archive form",
         Cat({Le16(1), NewClass("CBoxtreeRuntimeclass"), ItemHead("c"), NewClass("CBoxtreeDoc", 0xFFFF), FrameTail(),
              kNoTexts})},
        {"missing texts", Cat({Le16(0), FrameTail()})},
        {"nesting beyond the limit", Nested(CBoxtreeFrame::kMaxReadDepth + 5)},
    };
    // The cases also include every proper prefix of the golden file, from 1 byte up to one byte
    // short of full. The empty file is left out because it opens as an empty tree.
    for (size_t cut = 1; cut < golden.size(); ++cut)
        cases.push_back({"cut short", Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(cut))});

    for (const auto& c : cases) {
        // Before the open, each document holds an element, a text, a path and the modified flag,
        // so the test can show that a failed open drops all four.
        CBoxtreeDoc doc;
        doc.m_RootFrame.AddData(1, "before");
        doc.m_strInfo1 = "before";
        sink.Clear();
        const CString path = Write("broken.hal", c.bytes);
        doc.SetPathName(path);
        doc.SetModifiedFlag();
        // The checksum test is off, so each failure comes from reading the file itself and not
        // from the sum.
        EXPECT_FALSE(doc.OnOpenDocument(path, FALSE)) << c.what << " " << c.bytes.size();
        EXPECT_EQ(doc.m_RootFrame.GetCount(), 0) << c.what;
        EXPECT_TRUE(doc.m_strInfo1.IsEmpty()) << c.what;
        EXPECT_EQ(sink.shown().size(), 1u) << c.what << ": the platform reports the failure";
        // The emptied document is not saved over the file it failed to read.
        EXPECT_FALSE(doc.IsModified()) << c.what;
        EXPECT_TRUE(doc.GetPathName().IsEmpty()) << c.what;
        // Even with a yes queued for any question, SaveModified reports success, and the broken
        // file keeps exactly the bytes the test wrote.
        sink.QueueAnswer(IDYES);
        EXPECT_TRUE(doc.SaveModified()) << c.what;
        EXPECT_EQ(ReadFile(dir / "broken.hal"), c.bytes) << c.what;
    }
}

TEST_F(BoxtreeDocument, DeepButSaneNestingRoundTrips)
{
    CBoxtreeDoc doc;
    // 1000 levels open without error, so this depth lies within the read limit that the broken
    // case exceeds by five.
    ASSERT_TRUE(doc.OnOpenDocument(Write("deep.hal", Nested(1000)), TRUE));
    CBoxtreeFrame* f = &doc.m_RootFrame;
    int depth = 0;
    // Follows the single-element chain downward; the innermost frame has no elements, so the loop
    // stops there after 1000 steps.
    while (f->GetCount() == 1) {
        f = static_cast<CBoxtreeFrame*>(f->GetAt(f->GetHeadPosition()));
        ++depth;
    }
    EXPECT_EQ(depth, 1000);
    // From the innermost frame, GetAtEx with 1000 must return the root, which lies 1000 levels up.
    EXPECT_EQ(f->GetAtEx(1000u), &doc.m_RootFrame);
    ASSERT_TRUE(doc.OnSaveDocument(Path("deep2.hal"), FALSE, FALSE));
    // The writer reproduces the same bytes, including the 0x8001 class back-references on every
    // frame below the first.
    EXPECT_EQ(ReadFile(dir / "deep2.hal"), Nested(1000));
}

// Null elements cost no memory: they are counted, not listed. They still fail the checksum, and
// are written back behind the other elements.
TEST_F(BoxtreeDocument, NullElementsAreCountedAndFailTheChecksum)
{
    const Bytes item = Cat({NewClass("CBoxtreeInt"), ItemHead("n"), Le32(5)});
    // The root's count is 3: a null word, the int item n, then a second null word.
    const Bytes bytes = Cat({Le16(3), Le16(0), item, Le16(0), FrameTail(), kNoTexts});
    CBoxtreeDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Write("null.hal", bytes), FALSE));
    EXPECT_EQ(Names(doc.m_RootFrame), (std::vector<std::string>{"n"}));
    // Only n is listed, and the two nulls are kept as a count.
    EXPECT_EQ(doc.m_RootFrame.m_nNullElements, 2u);
    // With nulls present the computed sum is 0xFFFFFFFF, so the checking open below fails against
    // the stored 0.
    EXPECT_EQ(doc.m_RootFrame.MakeCheckSumme(), 0xFFFFFFFFu);
    EXPECT_FALSE(doc.OnOpenDocument(Path("null.hal"), TRUE));
    ASSERT_TRUE(doc.OnOpenDocument(Path("null.hal"), FALSE));
    ASSERT_TRUE(doc.OnSaveDocument(Path("null2.hal"), FALSE, FALSE));
    // When written back, the item comes first and both null words follow it, still under a count
    // of 3.
    EXPECT_EQ(ReadFile(dir / "null2.hal"), Cat({Le16(3), item, Le16(0), Le16(0), FrameTail(), kNoTexts}));
    // A copy, like an emptied frame, has none.
    CBoxtreeFrame copy(doc.m_RootFrame);
    EXPECT_EQ(copy.m_nNullElements, 0u);
    doc.m_RootFrame.RemoveAll();
    EXPECT_EQ(doc.m_RootFrame.m_nNullElements, 0u);
}

// What a file may cost is bounded before it is read: one larger than the bound is told as damaged
// and nothing of it is built, however sound its beginning; one of the bound's size opens.
TEST_F(BoxtreeDocument, AFileLargerThanTheBoundIsRefusedUnread)
{
    const Bytes sound = Cat({Le16(0), FrameTail(), kNoTexts});
    // Both sizes start from the same sound empty tree. resize_file pads the file with zero bytes,
    // so the two files differ only in size.
    for (const ULONGLONG size : {CBoxtreeDoc::kMaxFileBytes, CBoxtreeDoc::kMaxFileBytes + 1}) {
        SCOPED_TRACE(size);
        const CString path = Write("large.hal", sound);
        std::filesystem::resize_file(dir / "large.hal", size); // sparse: takes no room on disk
        // A document that held another file keeps nothing of it that a save could write.
        CBoxtreeDoc doc;
        // The document first holds another file's path and an added element, so the test can see
        // that the open drops both.
        ASSERT_TRUE(doc.OnOpenDocument(Write("sound.hal", sound), TRUE));
        doc.SetPathName(Path("sound.hal"), FALSE);
        doc.m_RootFrame.AddData(1, "added");
        sink.Clear();
        const bool refused = size > CBoxtreeDoc::kMaxFileBytes;
        // At exactly the bound, the open succeeds despite the trailing zeros after the texts. One
        // byte more is refused.
        EXPECT_EQ(doc.OnOpenDocument(path, TRUE), refused ? FALSE : TRUE);
        EXPECT_EQ(doc.m_RootFrame.GetCount(), 0);
        EXPECT_FALSE(doc.IsModified());
        // After a successful open the document still has a path; after a refused one it has none,
        // so a later save cannot write anywhere.
        EXPECT_EQ(doc.GetPathName().IsEmpty(), refused);
        if (!refused) {
            EXPECT_TRUE(sink.shown().empty());
            continue;
        }
        ASSERT_EQ(sink.shown().size(), 1u);
        EXPECT_EQ(sink.shown()[0].text, path + " ist beschädigt."_cp1252);
        EXPECT_EQ(sink.shown()[0].caption, "Prüfsummenfehler"_cp1252);
    }
}

TEST_F(BoxtreeDocument, FailedSaveKeepsThePreviousFile)
{
    const CString path = Write("keep.hal", Golden());
    CBoxtreeDoc doc;
    doc.m_RootFrame.AddData(1, "x");
    // An entry for a class that has no archive form makes this save fail.
    doc.m_RootFrame.AddData(RUNTIME_CLASS(CBoxtreeDoc), "no archive form");
    // The save is asked to check and to show progress, and it still returns FALSE.
    EXPECT_FALSE(doc.OnSaveDocument(path, TRUE, TRUE));
    EXPECT_EQ(sink.shown().size(), 1u);
    // The earlier file is unchanged byte for byte, and the directory holds nothing else. A failed
    // save neither touches the target nor leaves another file behind.
    EXPECT_EQ(ReadFile(dir / "keep.hal"), Golden());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind";
}

namespace {
// Its counters are static because the factory makes a fresh object for each save, and the test
// reads them after that object is gone. The alive counter tracks how many instances exist.
struct FakeProgress : boxtree::SaveProgress {
    static inline int steps = 0;
    static inline int lower = -1, upper = -1;
    static inline int alive = 0;
    FakeProgress() { ++alive; }
    ~FakeProgress() override { --alive; }
    CProgressCtrl* Control() override { return reinterpret_cast<CProgressCtrl*>(this); }
    void SetRange32(int nLower, int nUpper) override
    {
        lower = nLower;
        upper = nUpper;
    }
};
} // namespace

TEST_F(BoxtreeDocument, ProgressStepsOncePerFrame)
{
    // The installed calls are process-wide, so they are saved here and put back at the end of the
    // test.
    const auto oldFactory = boxtree::GetSaveProgressFactory();
    const auto oldStepper = boxtree::GetProgressStepper();
    boxtree::SetSaveProgressFactory([]() -> std::unique_ptr<boxtree::SaveProgress> {
        return std::make_unique<FakeProgress>();
    });
    // Each step only counts, in place of the installed stepper that steps a real control.
    boxtree::SetProgressStepper([](CProgressCtrl*) { ++FakeProgress::steps; });

    CBoxtreeDoc doc;
    // The root holds frame one, which holds frame third, and also holds frame two. With the root
    // that makes 4 frames, so the range is 0 to 4 and the save steps 4 times, once per frame.
    CBoxtreeFrame withThird;
    withThird.AddData(CBoxtreeFrame(), "third");
    doc.m_RootFrame.AddData(withThird, "one");
    doc.m_RootFrame.AddData(CBoxtreeFrame(), "two");
    FakeProgress::steps = 0;
    EXPECT_TRUE(doc.OnSaveDocument(Path("progress.hal"), TRUE, TRUE));
    EXPECT_EQ(FakeProgress::lower, 0);
    EXPECT_EQ(FakeProgress::upper, 4);
    EXPECT_EQ(FakeProgress::steps, 4);
    EXPECT_EQ(FakeProgress::alive, 0) << "the dialog lives only for the save";
    // The root's progress link is cleared again once the save ends.
    EXPECT_EQ(doc.m_RootFrame.m_pProgress, nullptr);

    // A save that fails half-way leaves no frame attached to the vanished control.
    doc.m_RootFrame.AddData(RUNTIME_CLASS(CBoxtreeDoc), "no archive form");
    doc.m_RootFrame.AddData(CBoxtreeFrame(), "after");
    // Frame after sits behind the entry that makes the save fail; its progress link must still be
    // null afterwards.
    EXPECT_FALSE(doc.OnSaveDocument(Path("progress.hal"), TRUE, TRUE));
    auto* after = static_cast<CBoxtreeFrame*>(doc.m_RootFrame.GetAt(CString("after")));
    EXPECT_EQ(after->m_pProgress, nullptr);

    // Without the flag nothing is shown.
    FakeProgress::steps = 0;
    // With the failing entry removed, the save succeeds again.
    doc.m_RootFrame.RemoveAt(CString("no archive form"));
    EXPECT_TRUE(doc.OnSaveDocument(Path("progress.hal"), TRUE, FALSE));
    EXPECT_EQ(FakeProgress::steps, 0);

    // Restores the calls saved at the start, so later tests see the installation that was in place
    // before.
    boxtree::SetSaveProgressFactory(oldFactory);
    boxtree::SetProgressStepper(oldStepper);
}

TEST_F(BoxtreeDocument, EveryItemTypeReadsFromAFile)
{
    CBoxtreeDoc doc;
    // A stored file holding one element of every item kind, plus one null element.
    const CString path(BOXTREE_TEST_DATA "/all_items.hal");
    ASSERT_TRUE(doc.OnOpenDocument(path, FALSE));
    CBoxtreeFrame& root = doc.m_RootFrame;
    EXPECT_EQ(Names(root), (std::vector<std::string>{"d", "l", "r", "c", "t", "i"}));
    // The null element is counted but not listed, so the names above hold six entries.
    EXPECT_EQ(root.m_nNullElements, 1u);
    double d = 0;
    EXPECT_TRUE(root.GetData(d, "d"));
    EXPECT_EQ(d, 2.5);
    CBoxtreeListDouble l;
    EXPECT_TRUE(root.GetData(l, "l"));
    ASSERT_EQ(l.m_List.GetCount(), 2);
    EXPECT_EQ(l.m_List.GetHead(), 1.5);
    EXPECT_EQ(l.m_List.GetTail(), -3.0);
    BYTE raw[3] = {};
    DWORD len = 3;
    EXPECT_TRUE(root.GetData(raw, len, "r"));
    EXPECT_EQ(raw[2], 3);
    CRuntimeClass* cls = nullptr;
    EXPECT_TRUE(root.GetData(cls, "c"));
    // The class element holds CBoxtreeText's runtime class.
    EXPECT_EQ(cls, RUNTIME_CLASS(CBoxtreeText));
    CString t;
    EXPECT_TRUE(root.GetData(t, "t")); // its class came as a back-reference to the class above
    EXPECT_EQ(t, "hallo");
    int i = 0;
    EXPECT_TRUE(root.GetData(i, "i"));
    EXPECT_EQ(i, -4);
    EXPECT_EQ(doc.m_strInfo1, "info1");
    EXPECT_EQ(doc.m_strInfo2, "ab");

    // Our writer gives the same bytes, except for the wide text, which it writes narrow, and the
    // null element, which it writes behind the other elements.
    ASSERT_TRUE(doc.OnSaveDocument(Path("again.hal"), FALSE, FALSE));
    // The expected bytes start from the stored file itself, and the differences are then edited
    // in.
    Bytes expected = ReadFile(std::filesystem::path(BOXTREE_TEST_DATA) / "all_items.hal");
    // The null word sits at 0xCB and the root's tail begins at 0xEC, both measured in the stored
    // file.
    const std::ptrdiff_t nullAt = 0xCB, tailAt = 0xEC; // the null element's word, the root's tail
    ASSERT_EQ(Bytes(expected.begin() + nullAt, expected.begin() + nullAt + 2), Bytes({0, 0}));
    expected.erase(expected.begin() + nullAt, expected.begin() + nullAt + 2);
    // The erase above shifted the tail left by 2, so inserting at 0xEC - 2 puts the null word just
    // before the root's tail.
    expected.insert(expected.begin() + tailAt - 2, {0, 0});
    expected.resize(expected.size() - 8);
    // The wide info2 took 8 bytes: 0xFF, the 0xFFFE marker, a length byte and two two-byte
    // letters. It is dropped above and replaced here by the 3-byte narrow form: length 2, 'a',
    // 'b'.
    expected.insert(expected.end(), {2, 'a', 'b'});
    EXPECT_EQ(ReadFile(dir / "again.hal"), expected);
}
