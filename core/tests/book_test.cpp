// Books and chapters: the ".book" record byte for byte, files with their questions, broken
// files, chapter list operations and the "Book" frame.
#include "core/classes/text/Book.h"
#include "core/classes/values/CoreException.h"

#include "boxtree/BoxtreeFrame.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"
#include "platform/base/MessageSink.h"

#include "core/tests/DocTestArchive.h"
#include "core/tests/TestDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pellix::literals;

namespace {

using namespace pellix::doctest;

// Builds a GUID from its braced text form.
CGUID Guid(const char* text) { return CGUID(CString(text)); }

// Builds a chapter with one segmentation per pair. Because i is incremented before the counts are
// set, the first segmentation gets 11, 21 and 31 and the second 12, 22 and 32. SampleBookBytes
// mirrors this with its 1-based index.
CTextContents Chapter(const char* title, const char* guid, std::initializer_list<std::pair<int, const char*>> segs)
{
    CTextContents c;
    c.m_Titel = title;
    c.m_Beschreibung = CString("about ") + title;
    c.m_Dateiname = CString(title) + ".qby";
    c.m_Text = "Der Hund bellt.";
    c.m_nDiffrentWords = 3;
    c.m_IDText = Guid(guid);
    c.AllocateSegmentProps(static_cast<int>(segs.size()));
    int i = 0;
    for (const auto& [level, dir] : segs) {
        CSegmentProp& s = c.listSeg[i++];
        s.m_Schwierigkeit = level;
        s.m_nSegmente = 10 + i;
        s.m_nDiffSegmente = 20 + i;
        s.m_nWords = 3;
        s.m_DiffrentWords = 30 + i;
        s.m_Subdir = dir;
    }
    return c;
}

// Fixed GUIDs so the written record is known byte for byte. kBookId is also reused as the text
// GUID of extra chapters and as the question's ID.
const char* const kBookId = "{00112233-4455-6677-8899-AABBCCDDEEFF}";
const char* const kText1 = "{11111111-2222-3333-4444-555555555555}";
const char* const kText2 = "{66666666-7777-8888-9999-AAAAAAAAAAAA}";

// The book has two chapters: "Hund" with segmentations at levels 100 and 80, and "Katze" with
// none. Chapter 0 holds one question under "q1". m_bModified is reset at the end because
// InsertBefore sets it.
CBook SampleBook()
{
    CBook book;
    book.m_Titel = "Tiere";
    book.m_Beschreibung = "Geschichten über Tiere"_cp1252;
    book.m_CdDir = "TIERE";
    book.m_CdTitle = "CD 1";
    book.m_ID = Guid(kBookId);
    book.m_strExtra = "C:\\Projekte\\Tiere";
    book.InsertBefore(-1, Chapter("Hund", kText1, {{100, "TIERE\\W"}, {80, "TIERE\\S"}}));
    book.InsertBefore(-1, Chapter("Katze", kText2, {}));
    CTextFrage q;
    q.m_strTextVorher = "Wer bellt?";
    q.antworten.AddTail(CString("Der Hund"));
    q.antworten.AddTail(CString("Die Katze"));
    q.m_strAntwortRichtig = "Der Hund";
    q.m_ID = Guid(kBookId);
    book.NewFrage(0)->SetAt("q1", q);
    book.m_bModified = 0;
    return book;
}

// The segmentation count is asserted, not just expected, so a mismatch stops the check before
// listSeg is indexed past the shorter list.
void ExpectSameChapter(const CTextContents& a, const CTextContents& b)
{
    EXPECT_EQ(a.m_Titel, b.m_Titel);
    EXPECT_EQ(a.m_Beschreibung, b.m_Beschreibung);
    EXPECT_EQ(a.m_Dateiname, b.m_Dateiname);
    EXPECT_EQ(a.m_Text, b.m_Text);
    EXPECT_EQ(a.m_nDiffrentWords, b.m_nDiffrentWords);
    EXPECT_TRUE(a.m_IDText == b.m_IDText);
    ASSERT_EQ(a.m_nSegmentierungen, b.m_nSegmentierungen);
    for (int i = 0; i < a.m_nSegmentierungen; ++i) {
        const CSegmentProp& x = a.listSeg[i];
        const CSegmentProp& y = b.listSeg[i];
        EXPECT_EQ(x.m_Schwierigkeit, y.m_Schwierigkeit);
        EXPECT_EQ(x.m_nSegmente, y.m_nSegmente);
        EXPECT_EQ(x.m_nDiffSegmente, y.m_nDiffSegmente);
        EXPECT_EQ(x.m_nWords, y.m_nWords);
        EXPECT_EQ(x.m_DiffrentWords, y.m_DiffrentWords);
        EXPECT_EQ(x.m_Subdir, y.m_Subdir);
    }
}

// m_strExtra is not compared, because the frame does not carry it; callers check it separately.
// Questions are compared only by their number per chapter.
void ExpectSameBook(CBook& a, CBook& b, bool withQuestions)
{
    EXPECT_EQ(a.m_Titel, b.m_Titel);
    EXPECT_EQ(a.m_Beschreibung, b.m_Beschreibung);
    EXPECT_EQ(a.m_CdDir, b.m_CdDir);
    EXPECT_EQ(a.m_CdTitle, b.m_CdTitle);
    EXPECT_TRUE(a.m_ID == b.m_ID);
    ASSERT_EQ(a.m_nText, b.m_nText);
    for (int i = 0; i < a.m_nText; ++i)
        ExpectSameChapter(a.m_pTexte[i], b.m_pTexte[i]);
    if (withQuestions) {
        EXPECT_EQ(a.m_Fragen.GetCount(), b.m_Fragen.GetCount());
        for (int i = 0; i < a.m_nText; ++i)
            EXPECT_EQ(a.GetNFragen(static_cast<INT_PTR>(i)), b.GetNFragen(static_cast<INT_PTR>(i)));
    }
}

// The record as the book file holds it, built field by field from the format.
Bytes SampleBookBytes()
{
    const CBook book = SampleBook();
    // Each segmentation in the record holds level, count, distinct count, words and distinct words
    // as 32-bit values, followed by the subfolder string.
    auto seg = [](int level, int i, const char* dir) {
        return Cat({I32(level), I32(10 + i), I32(20 + i), I32(3), I32(30 + i), Str(dir)});
    };
    // Each chapter in the record holds: description, title twice, file name, segmentation count,
    // the segmentations, text GUID, text and word count.
    const Bytes hund = Cat({Str("about Hund"), Str("Hund"), Str("Hund"), Str("Hund.qby"), I32(2),
                            seg(100, 1, "TIERE\\W"), seg(80, 2, "TIERE\\S"), Raw(Guid(kText1)),
                            Str("Der Hund bellt."), I32(3)});
    const Bytes katze = Cat({Str("about Katze"), Str("Katze"), Str("Katze"), Str("Katze.qby"), I32(0),
                             Raw(Guid(kText2)), Str("Der Hund bellt."), I32(3)});
    // The record holds: header text, chapter count, book description, book title, the chapters, CD
    // folder, CD title, book GUID and the extra string. Questions are not part of it.
    return Cat({Str("Buchbeschreibung V1.0"), I32(2), Str(book.m_Beschreibung.View()), Str("Tiere"), hund, katze,
                Str("TIERE"), Str("CD 1"), Raw(Guid(kBookId)), Str("C:\\Projekte\\Tiere")});
}

class BookFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("books");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string PathOf(const char* name) const { return (m_dir / name).string(); }

    fs::path m_dir;
    pellix::ScriptedSink m_sink;
    // Declared after m_sink, so the sink is constructed first and destroyed last, outliving the
    // scope that points at it.
    pellix::ScopedMessageSink m_scope{&m_sink};
};

} // namespace

TEST(BookRecordTest, WritesTheRecordByteForByte)
{
    CBook book = SampleBook();
    EXPECT_EQ(Store([&](CArchive& ar) { book.Serialize(ar); }), SampleBookBytes());
}

TEST(BookRecordTest, ReadsTheRecordAndKeepsTheSecondTitle)
{
    // In Str("Hund") the length byte is followed by the text, so at[1] turns the first title copy
    // into "Xund". The description "about Hund" does not match, because its length byte differs.
    Bytes bytes = SampleBookBytes();
    // The chapter title stands twice; the second copy wins.
    const Bytes first = Str("Hund");
    auto at = std::search(bytes.begin(), bytes.end(), first.begin(), first.end());
    ASSERT_NE(at, bytes.end());
    at[1] = 'X';

    CBook book;
    Load(bytes, [&](CArchive& ar) { book.Serialize(ar); });
    CBook expected = SampleBook();
    ExpectSameBook(book, expected, false);
    EXPECT_EQ(book.m_strExtra, expected.m_strExtra);
    // Serialize alone reads no questions.
    EXPECT_EQ(book.m_Fragen.GetCount(), 0);
}

// Written through an object pointer, the record carries its class. Reading it back allocates a new
// CBook, which the test owns and deletes.
TEST(BookRecordTest, TravelsAsATaggedObject)
{
    CBook book = SampleBook();
    const Bytes bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&book); });
    CBook* read = nullptr;
    Load(bytes, [&](CArchive& ar) { ar >> read; });
    ASSERT_NE(read, nullptr);
    ExpectSameBook(*read, book, false);
    EXPECT_TRUE(read->IsKindOf(RUNTIME_CLASS(CBook)));
    delete read;
}

TEST(BookRecordTest, AnotherVersionTextThrowsAndKeepsTheChapters)
{
    Bytes bytes = SampleBookBytes();
    // Index 1 + 20 is past the one-byte length and lands on the last character of the 21-character
    // header text.
    bytes[1 + 20] = '2'; // "Buchbeschreibung V1.2"
    CBook book = SampleBook();
    try {
        Load(bytes, [&](CArchive& ar) { book.Serialize(ar); });
        ADD_FAILURE() << "no exception";
    } catch (CCoreException* e) {
        EXPECT_TRUE(e->GetMessage().IsEmpty());
        e->Delete();
    }
    // A rejected header throws before the chapters are touched, but the questions held before are
    // gone.
    EXPECT_EQ(book.m_nText, 2);
    EXPECT_EQ(book.m_pTexte[1].m_Titel, "Katze");
    EXPECT_EQ(book.m_Fragen.GetCount(), 0);
}

TEST_F(BookFileTest, SavesAndOpensWithQuestionsBesideTheBook)
{
    CBook book = SampleBook();
    // Saving with questions writes a ".frg" file beside the book. The book file itself still holds
    // only the plain record.
    ASSERT_TRUE(book.OnSaveDocument(PathOf("tiere.book").c_str(), FALSE, TRUE));
    EXPECT_EQ(ReadAll(m_dir / "tiere.book"), SampleBookBytes());
    ASSERT_TRUE(fs::exists(m_dir / "tiere.frg"));

    CBook read;
    ASSERT_TRUE(read.OnOpenDocument(PathOf("tiere.book").c_str(), FALSE, TRUE));
    ExpectSameBook(read, book, true);
    CTextFrage* q = nullptr;
    ASSERT_TRUE(read.GetFrage(static_cast<INT_PTR>(0))->Lookup("q1", q));
    EXPECT_EQ(q->m_strTextVorher, "Wer bellt?");
    EXPECT_EQ(read.GetNFragen(static_cast<INT_PTR>(1)), 0);
    EXPECT_TRUE(m_sink.shown().empty());
}

// A book kept elsewhere through a link is saved through it while the link still ends at the file
// it was read from; a link re-pointed since (a folder others can write) is replaced itself and
// the file it points to keeps its bytes.
TEST_F(BookFileTest, ASaveFollowsALinkOnlyToTheFileItWasReadFrom)
{
    // Each case starts from an empty folder. tiere.book is a link to stick/tiere.book, and in the
    // second case it is re-pointed at "victim" after the open.
    for (const bool repointed : {false, true}) {
        SCOPED_TRACE(repointed ? "re-pointed" : "unchanged");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "stick");
        CBook book = SampleBook();
        ASSERT_TRUE(book.OnSaveDocument(PathOf("stick/tiere.book").c_str(), FALSE, FALSE));
        std::ofstream(m_dir / "victim", std::ios::binary) << "mine";
        fs::create_symlink(m_dir / "stick/tiere.book", m_dir / "tiere.book");

        CBook read;
        ASSERT_TRUE(read.OnOpenDocument(PathOf("tiere.book").c_str(), FALSE, FALSE));
        if (repointed) {
            fs::remove(m_dir / "tiere.book");
            fs::create_symlink(m_dir / "victim", m_dir / "tiere.book");
        }
        read.m_Titel = "Haustiere";
        ASSERT_TRUE(read.OnSaveDocument(PathOf("tiere.book").c_str(), FALSE, FALSE));
        // In both cases the victim keeps its four bytes. The link survives only when it was
        // unchanged; otherwise tiere.book becomes a regular file holding the new title.
        EXPECT_EQ(ReadAll(m_dir / "victim"), (Bytes{'m', 'i', 'n', 'e'}));
        EXPECT_EQ(fs::is_symlink(m_dir / "tiere.book"), !repointed);
        CBook again;
        ASSERT_TRUE(again.OnOpenDocument(PathOf(repointed ? "tiere.book" : "stick/tiere.book").c_str(), FALSE, FALSE));
        EXPECT_EQ(again.m_Titel, "Haustiere");
    }
}

// A save's temporary file is made new: a link planted in the book's folder under the name it
// will take is never written through, so the file it points to keeps its bytes.
TEST_F(BookFileTest, ASaveNeverWritesThroughALinkPlantedAtItsTemporaryName)
{
    // Both the book's and the questions file's temporary names are pre-occupied by links to the
    // victim.
    std::ofstream(m_dir / "victim", std::ios::binary) << "mine";
    PlantLinksAtTemporaryNames(m_dir / "tiere.book", m_dir / "victim");
    PlantLinksAtTemporaryNames(m_dir / "tiere.frg", m_dir / "victim");
    CBook book = SampleBook();
    ASSERT_TRUE(book.OnSaveDocument(PathOf("tiere.book").c_str(), FALSE, TRUE));
    EXPECT_EQ(ReadAll(m_dir / "victim"), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(fs::is_symlink(m_dir / "tiere.book"));
    EXPECT_EQ(ReadAll(m_dir / "tiere.book"), SampleBookBytes());
    EXPECT_TRUE(fs::is_regular_file(m_dir / "tiere.frg"));
}

// The new file keeps the old one's read and write rights; a set-user or set-group bit of a file
// someone put in a shared folder, or of what a replaced link points to, never comes along.
TEST_F(BookFileTest, ASaveNeverTakesOnASetUserBit)
{
    const struct {
        const char* name;
        bool link;
    } cases[] = {{"planted file", false}, {"planted link", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_dir / "tiere.book");
        // For a link case, the special bits sit on the target and tiere.book is a link to it. For
        // a file case, they sit on tiere.book itself.
        const fs::path planted = c.link ? m_dir / "victim" : m_dir / "tiere.book";
        std::ofstream(planted, std::ios::binary) << "x";
        ::chmod(planted.c_str(), S_ISUID | S_ISGID | 0750);
        if (c.link)
            fs::create_symlink(planted, m_dir / "tiere.book");
        CBook book = SampleBook();
        ASSERT_TRUE(book.OnSaveDocument(PathOf("tiere.book").c_str(), FALSE, FALSE));
        struct stat st {};
        // lstat inspects tiere.book itself, not anything it might point to.
        ASSERT_EQ(::lstat(PathOf("tiere.book").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID), 0u);
        if (!c.link) {
            // Only a planted file passes its 0750 read and write rights on. For a link case, the
            // rights are not checked.
            EXPECT_EQ(st.st_mode & 0777, 0750u);
        }
        // The link's target keeps its single byte, while a planted file is replaced by the full
        // record.
        EXPECT_EQ(ReadAll(planted).size(), c.link ? 1u : SampleBookBytes().size());
    }
}

TEST_F(BookFileTest, OpensWithoutQuestionsFileAndWithoutAsking)
{
    CBook book = SampleBook();
    ASSERT_TRUE(book.OnSaveDocument(PathOf("a.book").c_str(), FALSE, FALSE));
    EXPECT_FALSE(fs::exists(m_dir / "a.frg"));

    // Opening with questions but finding no ".frg" still succeeds. The map is emptied rather than
    // kept from before.
    CBook read = SampleBook(); // questions from before must not survive the open
    EXPECT_TRUE(read.OnOpenDocument(PathOf("a.book").c_str(), FALSE, TRUE));
    EXPECT_EQ(read.m_Fragen.GetCount(), 0);
    EXPECT_EQ(read.m_nText, 2);

    // Without withQuestions a present ".frg" is not read.
    ASSERT_TRUE(book.OnSaveDocument(PathOf("b.book").c_str(), FALSE, TRUE));
    CBook plain;
    EXPECT_TRUE(plain.OnOpenDocument(PathOf("b.book").c_str(), FALSE, FALSE));
    EXPECT_EQ(plain.m_Fragen.GetCount(), 0);
}

TEST_F(BookFileTest, FailedQuestionsSaveIsReported)
{
    // A folder where the questions file should go: the book itself saves, its questions cannot.
    fs::create_directories(m_dir / "tiere.frg");
    CBook book = SampleBook();
    // With FALSE in the second argument the failure is only recorded in m_strLastError. With TRUE,
    // exactly one message reaches the sink.
    EXPECT_FALSE(book.OnSaveDocument(PathOf("tiere.book").c_str(), FALSE, TRUE));
    EXPECT_FALSE(book.m_strLastError.IsEmpty());
    EXPECT_TRUE(m_sink.shown().empty());

    EXPECT_FALSE(book.OnSaveDocument(PathOf("tiere.book").c_str(), TRUE, TRUE));
    EXPECT_EQ(m_sink.shown().size(), 1u);
}

TEST_F(BookFileTest, QuestionsPathReplacesTheLastExtension)
{
    CBook book = SampleBook();
    // "my.books.book" gives "my.books.frg": only the text after the last dot is replaced.
    ASSERT_TRUE(book.OnSaveDocument(PathOf("my.books.book").c_str(), FALSE, TRUE));
    EXPECT_TRUE(fs::exists(m_dir / "my.books.frg"));
}

TEST_F(BookFileTest, BrokenFilesFailAndLeaveTheBook)
{
    const Bytes good = SampleBookBytes();
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Every cut through the record.
    for (size_t cut = 1; cut < good.size(); cut += 3)
        cases.push_back({"cut", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))});
    // Counts that the rest of the file cannot hold.
    cases.push_back({"huge chapter count", Cat({Str("Buchbeschreibung V1.0"), I32(0x7FFFFFFF), Str(""), Str("")})});
    cases.push_back({"negative chapter count", Cat({Str("Buchbeschreibung V1.0"), I32(-1), Str(""), Str("")})});
    cases.push_back({"huge segment count",
                     Cat({Str("Buchbeschreibung V1.0"), I32(1), Str(""), Str(""), Str(""), Str(""), Str(""), Str(""),
                          I32(0x40000000), Bytes(40, 0)})});
    cases.push_back({"long string", Cat({Str("Buchbeschreibung V1.0"), I32(0), Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, Bytes(8, 0)})});

    // Each broken file must fail to open and leave the book equal to SampleBook, except for its
    // questions, which are not compared.
    for (const Case& c : cases) {
        WriteAll(m_dir / "broken.book", c.bytes);
        CBook book = SampleBook();
        EXPECT_FALSE(book.OnOpenDocument(PathOf("broken.book").c_str(), FALSE, TRUE)) << c.name << " " << c.bytes.size();
        CBook expected = SampleBook();
        ExpectSameBook(book, expected, false);
    }
}

TEST(BookChapterTest, InsertBeforeAppendsForOutOfRangeIndexes)
{
    struct Case {
        INT_PTR index;
        INT_PTR expected;
        const char* order;
    };
    // The cases are: -1, 2 (the count) and 7 all append and return 2; 0 inserts at the front; 1
    // inserts in the middle. Each insert sets the modified flag.
    const Case cases[] = {{-1, 2, "ABN"}, {2, 2, "ABN"}, {7, 2, "ABN"}, {0, 0, "NAB"}, {1, 1, "ANB"}};
    for (const Case& c : cases) {
        CBook book;
        book.InsertBefore(-1, Chapter("A", kText1, {}));
        book.InsertBefore(-1, Chapter("B", kText2, {}));
        book.m_bModified = 0;
        EXPECT_EQ(book.InsertBefore(c.index, Chapter("N", kBookId, {{80, "S"}})), c.expected) << c.index;
        std::string order;
        for (int i = 0; i < book.m_nText; ++i)
            order += book.m_pTexte[i].m_Titel.GetString();
        EXPECT_EQ(order, c.order) << c.index;
        EXPECT_EQ(book.m_bModified, 1);
        EXPECT_EQ(book.m_pTexte[c.expected].m_nSegmentierungen, 1);
    }
    CBook empty;
    // On an empty book any index appends, so the chapter lands at 0.
    EXPECT_EQ(empty.InsertBefore(5, Chapter("A", kText1, {})), 0);
}

TEST(BookChapterTest, RemoveAtTakesTheNamedOrTheLastChapter)
{
    struct Case {
        int count;
        INT_PTR index;
        const char* order;
    };
    // Indexes outside the list, here -1, 3 and 99, remove the last chapter; an empty book loses
    // nothing. Even so, each call sets the modified flag.
    const Case cases[] = {{0, 0, ""},  {1, 5, ""},     {1, -1, ""},   {3, 1, "AC"},
                          {3, 0, "BC"}, {3, -1, "AB"}, {3, 3, "AB"}, {3, 99, "AB"}};
    for (const Case& c : cases) {
        CBook book;
        const char* titles[] = {"A", "B", "C"};
        for (int i = 0; i < c.count; ++i)
            book.InsertBefore(-1, Chapter(titles[i], kText1, {}));
        book.NewFrage(0);
        book.m_bModified = 0;
        book.RemoveAt(c.index);
        std::string order;
        for (int i = 0; i < book.m_nText; ++i)
            order += book.m_pTexte[i].m_Titel.GetString();
        EXPECT_EQ(order, c.order) << c.count << " " << c.index;
        EXPECT_EQ(book.m_bModified, 1);
        EXPECT_EQ(book.m_pTexte == nullptr, book.m_nText == 0);
        // Removing a chapter keeps the question maps. NewFrage on a book without chapters adds
        // none, hence 0 for count 0.
        EXPECT_EQ(book.m_Fragen.GetCount(), c.count > 0 ? 1 : 0); // questions stay
    }
}

TEST(BookChapterTest, MovesStopAtTheEdges)
{
    CBook book;
    for (const char* t : {"A", "B", "C"})
        book.InsertBefore(-1, Chapter(t, kText1, {}));
    auto order = [&] {
        std::string s;
        for (int i = 0; i < book.m_nText; ++i)
            s += book.m_pTexte[i].m_Titel.GetString();
        return s;
    };
    book.m_bModified = 0;
    // A move past either edge returns 0, changes nothing and leaves the modified flag clear.
    EXPECT_EQ(book.MoveUp(0), 0);
    EXPECT_EQ(book.MoveDown(2), 0);
    EXPECT_EQ(order(), "ABC");
    EXPECT_EQ(book.m_bModified, 0);
    // Traced: MoveUp(2) turns ABC into ACB, MoveDown(0) turns that into CAB, and Swap(0, 2) gives
    // BAC.
    EXPECT_EQ(book.MoveUp(2), 1);
    EXPECT_EQ(order(), "ACB");
    EXPECT_EQ(book.MoveDown(0), 1);
    EXPECT_EQ(order(), "CAB");
    EXPECT_EQ(book.Swap(0, 2), 1);
    EXPECT_EQ(order(), "BAC");
    EXPECT_EQ(book.m_bModified, 1);
}

TEST(BookChapterTest, LookupsBySegmentationLevelAndAddress)
{
    CBook book = SampleBook();
    // The lookup returns the index of the segmentation with that exact level, or -1: level 90 is
    // absent, and chapter 1 has no segmentations.
    EXPECT_EQ(book.GetSegmentierung(0, 80), 1);
    EXPECT_EQ(book.GetSegmentierung(0, 100), 0);
    EXPECT_EQ(book.GetSegmentierung(0, 90), -1);
    EXPECT_EQ(book.GetSegmentierung(1, 100), -1);
    // Path = CD folder "TIERE", then the segmentation's subfolder "TIERE\S", then the file
    // "Hund.qby". It is empty when the level is missing.
    EXPECT_EQ(book.GetSubPathToText(0, 80), "TIERE\\TIERE\\S\\Hund.qby");
    EXPECT_EQ(book.GetSubPathToText(1, 80), "");

    // Chapters are found by address, so an equal copy outside the array gives -1.
    EXPECT_EQ(book.GetKapitelIndex(&book.m_pTexte[1]), 1);
    CTextContents stranger = book.m_pTexte[1];
    EXPECT_EQ(book.GetKapitelIndex(&stranger), -1);
    EXPECT_EQ(book.GetNFragen(&stranger), -1);
    EXPECT_EQ(book.GetNFragen(&book.m_pTexte[0]), 1);
    EXPECT_EQ(book.GetNFragen(&book.m_pTexte[1]), 0);
}

TEST(BookChapterTest, QuestionMapsByChapterAndGuid)
{
    CBook book = SampleBook();
    // Chapter 0's text GUID is kText1, so looking up by that GUID and by index 0 gives the same
    // map.
    EXPECT_EQ(book.GetFrage(Guid(kText1)), book.GetFrage(static_cast<INT_PTR>(0)));
    EXPECT_EQ(book.GetFrage(static_cast<INT_PTR>(1)), nullptr);
    CBook empty;
    EXPECT_EQ(empty.GetFrage(static_cast<INT_PTR>(0)), nullptr);

    // NewFrage replaces the chapter's questions by an empty map.
    CTextFragenMap* fresh = book.NewFrage(0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetCount(), 0);
    EXPECT_EQ(book.GetFrage(static_cast<INT_PTR>(0)), fresh);

    CTextFragenMap map;
    CTextFrage q;
    map.SetAt("a", q);
    map.SetAt("b", q);
    book.SetFrage(1, map);
    map.RemoveAll(); // the book holds its own copy
    EXPECT_EQ(book.GetNFragen(static_cast<INT_PTR>(1)), 2);
}

TEST(BookChapterTest, CopiesAreDeepAndIndependent)
{
    CBook book = SampleBook();
    book.m_bModified = 1;
    CBook copy(book);
    ExpectSameBook(copy, book, true);
    EXPECT_EQ(copy.m_strExtra, book.m_strExtra);
    EXPECT_EQ(copy.m_bModified, 1);

    copy.m_pTexte[0].listSeg[0].m_Subdir = "changed";
    copy.GetFrage(static_cast<INT_PTR>(0))->RemoveAll();
    EXPECT_EQ(book.m_pTexte[0].listSeg[0].m_Subdir, "TIERE\\W");
    EXPECT_EQ(book.GetNFragen(static_cast<INT_PTR>(0)), 1);

    copy = CBook();
    EXPECT_EQ(copy.m_nText, 0);
    EXPECT_EQ(copy.m_pTexte, nullptr);
}

// Whitespace and the punctuation listed, straight quotes, brackets, backslash and hyphen included,
// all separate words. Runs of them count as one separator, and punctuation alone gives 0.
TEST(BookChapterTest, WordCountOfAChapter)
{
    struct Case {
        const char* text;
        int words;
    };
    const Case cases[] = {
        {"Der Hund, der bellt.", 4},
        {"  ,,Der Hund", 2},
        {"", 0},
        {"...", 0},
        {"eins\r\nzwei\tdrei;vier:fünf(sechs)[sieben]{acht}\"neun\"'zehn'-elf\\zwölf?dreizehn!", 13},
        {"Der Hund – er bellt — laut.", 5},
    };
    for (const Case& c : cases) {
        CTextContents chapter;
        chapter.m_Text = pellix::FromUtf8(c.text);
        EXPECT_EQ(chapter.GetNWords(), c.words) << c.text;
    }
    CTextContents chapter;
    chapter.m_Text = pellix::FromUtf8("«Ja» ¡sí! ¿wo?");
    EXPECT_EQ(chapter.GetNWords(), 3);

    // With segmentations the first one's count is taken.
    CTextContents segmented = Chapter("A", kText1, {{100, "W"}, {80, "S"}});
    segmented.listSeg[0].m_nWords = 42;
    EXPECT_EQ(segmented.GetNWords(), 42);
}

TEST(BookFrameTest, RoundTripThroughTheFrame)
{
    CBook book = SampleBook();
    CBoxtreeFrame frame;
    frame.m_strName = "kept";
    // SetToFrame tags the frame "Book", version 1, and leaves the frame's own name alone.
    EXPECT_EQ(book.SetToFrame(frame), 1);
    EXPECT_EQ(frame.m_strType, "Book");
    EXPECT_EQ(frame.m_dwVersion, 1u);
    EXPECT_EQ(frame.m_strName, "kept");

    // Items in their order, chapters named by index, question maps by text GUID.
    std::vector<std::string> keys;
    for (POSITION pos = frame.GetHeadPosition(); pos;) {
        CObject* e = frame.GetNext(pos);
        if (auto* item = DYNAMIC_DOWNCAST(CBoxtreeObject, e))
            keys.push_back(item->m_strName.GetString());
        else
            keys.push_back(static_cast<CBoxtreeFrame*>(e)->m_strName.GetString());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"m_Beschreibung", "m_Titel", "m_CdDir", "m_CdTitle", "m_ID", "m_nText",
                                              "frTextContents", "frFragen"}));
    auto* chapters = DYNAMIC_DOWNCAST(CBoxtreeFrame, frame.GetAt("frTextContents"));
    ASSERT_NE(chapters, nullptr);
    auto* second = DYNAMIC_DOWNCAST(CBoxtreeFrame, chapters->GetAt("1"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_strType, "TextContents");
    auto* questions = DYNAMIC_DOWNCAST(CBoxtreeFrame, frame.GetAt("frFragen"));
    ASSERT_NE(questions, nullptr);
    auto* map = DYNAMIC_DOWNCAST(CBoxtreeFrame, questions->GetAt(kText1));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_strType, "TextFragenMap");

    CBook read;
    read.NewFrage(0); // emptied on reading
    EXPECT_EQ(read.GetFromFrame(frame), 1);
    ExpectSameBook(read, book, true);
    EXPECT_EQ(read.m_strExtra, ""); // not part of the frame

    // Through the tree file's own record as well.
    const Bytes bytes = Store([&](CArchive& ar) { frame.Serialize(ar); });
    CBoxtreeFrame reloaded;
    Load(bytes, [&](CArchive& ar) { reloaded.Serialize(ar); });
    CBook again;
    EXPECT_EQ(again.GetFromFrame(reloaded), 1);
    ExpectSameBook(again, book, true);
}

// The frame's m_nText is set to 5 while only three chapter frames exist.
TEST(BookFrameTest, ChildrenDecideTheChapterCount)
{
    CBook book = SampleBook();
    book.InsertBefore(-1, Chapter("Maus", kBookId, {}));
    CBoxtreeFrame frame;
    book.SetToFrame(frame);
    frame.SetAt(5, "m_nText");

    CBook read;
    // The chapter count follows the children, and reading writes that count of 3 back into the
    // frame.
    ASSERT_EQ(read.GetFromFrame(frame), 1);
    EXPECT_EQ(read.m_nText, 3);
    int stored = 0;
    EXPECT_TRUE(frame.GetData(stored, "m_nText"));
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(read.m_pTexte[2].m_Titel, "Maus");

    // Children named out of range are skipped; the others land by their number.
    auto* chapters = DYNAMIC_DOWNCAST(CBoxtreeFrame, frame.GetAt("frTextContents"));
    // Renaming child "0" to "7" takes it out of range, so it is skipped. Child "2", renamed "0",
    // puts Maus first, Katze keeps slot 1, and slot 2 stays an empty chapter.
    static_cast<CBoxtreeFrame*>(chapters->GetAt("0"))->m_strName = "7";
    static_cast<CBoxtreeFrame*>(chapters->GetAt("2"))->m_strName = "0";
    CBook shuffled;
    ASSERT_EQ(shuffled.GetFromFrame(frame), 1);
    EXPECT_EQ(shuffled.m_pTexte[0].m_Titel, "Maus");
    EXPECT_EQ(shuffled.m_pTexte[1].m_Titel, "Katze");
    EXPECT_EQ(shuffled.m_pTexte[2].m_Titel, "");

    // No chapter frame at all: no chapters.
    frame.RemoveAt(CString("frTextContents"));
    CBook none = SampleBook();
    ASSERT_EQ(none.GetFromFrame(frame), 1);
    EXPECT_EQ(none.m_nText, 0);
}

TEST(BookFrameTest, OtherFrameTypesAreNotRead)
{
    CBook book = SampleBook();
    CBoxtreeFrame frame;
    book.SetToFrame(frame);
    // A frame of any other type is refused with 0 and leaves the book as it was, questions
    // included. Chapters and segmentations refuse a Book frame the same way.
    frame.m_strType = "Buch";
    CBook read = SampleBook();
    read.m_Titel = "unchanged";
    EXPECT_EQ(read.GetFromFrame(frame), 0);
    EXPECT_EQ(read.m_Titel, "unchanged");
    EXPECT_EQ(read.m_Fragen.GetCount(), 1);

    CTextContents chapter;
    EXPECT_EQ(chapter.GetFromFrame(frame), 0);
    CSegmentProp seg;
    EXPECT_EQ(seg.GetFromFrame(frame), 0);
}

TEST(BookFrameTest, ChapterFrameHoldsNoMoreSegmentationsThanChildren)
{
    // Three segmentations give the chapter frame three children.
    CTextContents chapter = Chapter("A", kText1, {{100, "W"}, {80, "S"}, {60, "L"}});
    CBoxtreeFrame frame;
    chapter.SetToFrame(frame);
    CTextContents read;
    ASSERT_EQ(read.GetFromFrame(frame), 1);
    ExpectSameChapter(read, chapter);

    // A count larger than the children (a broken or hostile file) is cut to what is there.
    frame.SetAt(0x7FFFFFFF, "m_nSegmentierungen");
    ASSERT_EQ(read.GetFromFrame(frame), 1);
    EXPECT_EQ(read.m_nSegmentierungen, 3);
    // A smaller count reads the first children only.
    frame.SetAt(2, "m_nSegmentierungen");
    ASSERT_EQ(read.GetFromFrame(frame), 1);
    ASSERT_EQ(read.m_nSegmentierungen, 2);
    EXPECT_EQ(read.listSeg[1].m_Subdir, "S");
    // A negative count reads no children and leaves listSeg null.
    frame.SetAt(-4, "m_nSegmentierungen");
    ASSERT_EQ(read.GetFromFrame(frame), 1);
    EXPECT_EQ(read.m_nSegmentierungen, 0);
    EXPECT_EQ(read.listSeg, nullptr);
}
