// Comprehension questions: the question record, the owning maps, the ".frg" file with its class
// tags, broken question files and the frames.
#include "core/classes/text/FragenMap.h"
#include "core/classes/text/TextFragenMap.h"
#include "core/classes/text/TextFrage.h"

#include "boxtree/BoxtreeFrame.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include "core/tests/DocTestArchive.h"
#include "core/tests/TestDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace pellix::doctest;

// A new-class tag: FFFF, schema, name length, name.
Bytes NewClass(std::string_view name, WORD schema = 1)
{
    // The name length is written as a WORD, and the name bytes follow with no terminator.
    Bytes out = Cat({W(0xFFFF), W(schema), W(static_cast<WORD>(name.size()))});
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

// Outer map key in the form of a GUID string, shared by the map and file tests.
const char* const kText1 = "{11111111-2222-3333-4444-555555555555}";
const char* const kQuestionId = "{00112233-4455-6677-8899-AABBCCDDEEFF}";

// Builds a question with a fixed ID and object version 3, so records built from it compare byte
// for byte.
CTextFrage Question(const char* text, std::initializer_list<const char*> answers, const char* right)
{
    CTextFrage q;
    q.m_strTextVorher = text;
    for (const char* a : answers)
        q.antworten.AddTail(CString(a));
    q.m_strAntwortRichtig = right;
    q.m_ID = CGUID(CString(kQuestionId));
    q.m_nObjVersion = 3;
    return q;
}

// Answers in list order, which is the order the record writes them.
std::vector<std::string> Answers(const CTextFrage& q)
{
    std::vector<std::string> out;
    for (POSITION pos = q.antworten.GetHeadPosition(); pos;)
        out.push_back(q.antworten.GetNext(pos).GetString());
    return out;
}

// Compares all five fields that the record holds.
void ExpectSameQuestion(const CTextFrage& a, const CTextFrage& b)
{
    EXPECT_EQ(a.m_strTextVorher, b.m_strTextVorher);
    EXPECT_EQ(a.m_strAntwortRichtig, b.m_strAntwortRichtig);
    EXPECT_EQ(Answers(a), Answers(b));
    EXPECT_TRUE(a.m_ID == b.m_ID);
    EXPECT_EQ(a.m_nObjVersion, b.m_nObjVersion);
}

// Expected record layout: the object version as int32, the answer count as a WORD with each answer
// string, then the right answer, the question text and the raw GUID. The field order differs from
// the order the struct is filled in.
Bytes QuestionRecord(const CTextFrage& q)
{
    Bytes answers = W(static_cast<WORD>(q.antworten.GetCount()));
    for (POSITION pos = q.antworten.GetHeadPosition(); pos;) {
        const Bytes a = Str(q.antworten.GetNext(pos).View());
        answers.insert(answers.end(), a.begin(), a.end());
    }
    return Cat({I32(q.m_nObjVersion), answers, Str(q.m_strAntwortRichtig.View()), Str(q.m_strTextVorher.View()),
                Raw(q.m_ID)});
}

} // namespace

TEST(QuestionRecordTest, RecordByteForByteAndBack)
{
    const CTextFrage q = Question("Wer bellt?", {"Der Hund", "Die Katze", "Die Maus"}, "Der Hund");
    CTextFrage written(q);
    // Store captures the bytes that Serialize writes into a storing archive.
    const Bytes bytes = Store([&](CArchive& ar) { written.Serialize(ar); });
    EXPECT_EQ(bytes, QuestionRecord(q));

    CTextFrage read = Question("old", {"x", "y"}, "x"); // answers are replaced, not appended
    Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    ExpectSameQuestion(read, q);
}

TEST(QuestionMapTest, StoredQuestionsComeBackWhole)
{
    CTextFragenMap map;
    CTextFrage q = Question("Wer bellt?", {"Der Hund", "Die Katze"}, "Der Hund");
    // SetAt stores its own copy, so the change to `q` below does not reach the map.
    map.SetAt("k1", q);
    q.m_strTextVorher = "changed after storing";

    CTextFrage* stored = nullptr;
    ASSERT_TRUE(map.Lookup("k1", stored));
    EXPECT_EQ(stored->m_strTextVorher, "Wer bellt?");
    EXPECT_EQ(Answers(*stored), (std::vector<std::string>{"Der Hund", "Die Katze"}));
    // Lookup hands out a pointer to the stored question, so edits through it change the map's
    // content.
    stored->m_strTextVorher = "edited in place";

    POSITION pos = map.GetStartPosition();
    CString key;
    CTextFrage copy;
    // GetNextAssoc copies the value out and sets `pos` to nullptr after the last entry.
    map.GetNextAssoc(pos, key, copy);
    EXPECT_EQ(key, "k1");
    EXPECT_EQ(copy.m_strTextVorher, "edited in place");
    EXPECT_EQ(copy.m_nObjVersion, 3);
    EXPECT_EQ(pos, nullptr);

    CTextFrage* missing = stored;
    // A failed Lookup sets the out pointer to nullptr rather than leaving it unchanged.
    EXPECT_FALSE(map.Lookup("k2", missing));
    EXPECT_EQ(missing, nullptr);
}

TEST(QuestionMapTest, ReplacingAndRemovingDeleteTheOldQuestion)
{
    CTextFragenMap map;
    CTextFrage a = Question("A", {"1"}, "1");
    CTextFrage b = Question("B", {"2"}, "2");
    map.SetAt("k", a);
    // SetAt on an existing key replaces the question, so the count stays 1.
    map.SetAt("k", b);
    EXPECT_EQ(map.GetCount(), 1);
    CTextFrage* stored = nullptr;
    ASSERT_TRUE(map.Lookup("k", stored));
    EXPECT_EQ(stored->m_strTextVorher, "B");

    map.SetAt("other", a);
    EXPECT_TRUE(map.RemoveKey("k"));
    // Removing a key that is already gone returns false and changes nothing.
    EXPECT_FALSE(map.RemoveKey("k"));
    EXPECT_EQ(map.GetCount(), 1);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    // Leaks of replaced or removed questions show up under the leak checker.
}

TEST(QuestionMapTest, CopiesAreIndependent)
{
    CFragenMap book;
    CTextFragenMap chapter;
    CTextFrage q = Question("Wer?", {"a", "b"}, "a");
    chapter.SetAt("q", q);
    book.SetAt(kText1, chapter);

    CFragenMap copy;
    // The "stale" entry proves that assignment drops the old content and does not merge.
    copy.SetAt("stale", chapter);
    copy = book;
    EXPECT_EQ(copy.GetCount(), 1);
    CTextFragenMap* copied = nullptr;
    ASSERT_TRUE(copy.Lookup(kText1, copied));
    CTextFrage* question = nullptr;
    ASSERT_TRUE(copied->Lookup("q", question));
    // Editing and removing through the copy must leave `book` untouched, so the copy holds its own
    // maps and questions.
    question->m_strTextVorher = "changed";
    copied->RemoveKey("q");

    CTextFragenMap* original = nullptr;
    ASSERT_TRUE(book.Lookup(kText1, original));
    ASSERT_TRUE(original->Lookup("q", question));
    EXPECT_EQ(question->m_strTextVorher, "Wer?");

    // The copy constructor also copies the entries, as the count shows.
    CTextFragenMap constructed(*original);
    EXPECT_EQ(constructed.GetCount(), 1);
}

TEST(QuestionFileTest, FileHoldsClassTagsAndObjectIndexes)
{
    const CTextFrage q1 = Question("Wer bellt?", {"Hund", "Katze"}, "Hund");
    const CTextFrage q2 = Question("Wer miaut?", {"Katze"}, "Katze");
    const CTextFrage q3 = Question("Wer piepst?", {"Maus"}, "Maus");
    CFragenMap book;
    CTextFragenMap first;
    CTextFrage c1(q1), c2(q2), c3(q3);
    first.SetAt("a", c1);
    first.SetAt("b", c2);
    CTextFragenMap second;
    second.SetAt("c", c3);
    const char* const kText2 = "{66666666-7777-8888-9999-AAAAAAAAAAAA}";
    book.SetAt(kText1, first);
    book.SetAt(kText2, second);

    // Classes and objects share one index counter: CTextFragenMap 1, its object 2,
    // CTextFrage 3, the questions 4 and 5, the second map 6, its question 7.
    const Bytes expected = Cat({W(2), Str(kText1), NewClass("CTextFragenMap"), W(2), Str("a"), NewClass("CTextFrage"),
                                QuestionRecord(q1), Str("b"), W(0x8003), QuestionRecord(q2), Str(kText2), W(0x8001),
                                W(1), Str("c"), W(0x8003), QuestionRecord(q3)});

    const fs::path dir = UniqueTestDir("questions");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "t.frg").string();
    // The document save writes the same Serialize output straight to the file, as the byte
    // comparison checks.
    ASSERT_TRUE(book.OnSaveDocument(path.c_str(), FALSE));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), expected);

    CFragenMap read;
    ASSERT_TRUE(read.OnOpenDocument(path.c_str(), FALSE));
    ASSERT_EQ(read.GetCount(), 2);
    CTextFragenMap* map = nullptr;
    ASSERT_TRUE(read.Lookup(kText1, map));
    CTextFrage* question = nullptr;
    ASSERT_TRUE(map->Lookup("b", question));
    ExpectSameQuestion(*question, q2);
    ASSERT_TRUE(read.Lookup(kText2, map));
    ASSERT_TRUE(map->Lookup("c", question));
    ExpectSameQuestion(*question, q3);

    // An empty map is the count alone.
    CFragenMap empty;
    // The count is a WORD, so an empty map is two zero bytes.
    EXPECT_EQ(Store([&](CArchive& ar) { empty.Serialize(ar); }), (Bytes{0, 0}));
    fs::remove_all(dir);
}

TEST(QuestionFileTest, ReadingAddsAndReplacesByKey)
{
    CFragenMap source;
    CTextFragenMap chapter;
    CTextFrage q = Question("neu", {"x"}, "x");
    chapter.SetAt("q", q);
    source.SetAt(kText1, chapter);
    const Bytes bytes = Store([&](CArchive& ar) { source.Serialize(ar); });

    CFragenMap target;
    CTextFragenMap old;
    CTextFrage o = Question("alt", {"y"}, "y");
    old.SetAt("q", o);
    old.SetAt("r", o);
    target.SetAt(kText1, old);
    target.SetAt("other", old);
    // Loading into a non-empty map replaces the entry of a key found in the file as a whole. The
    // old chapter with "q" and "r" becomes the one-question chapter, and the key "other" stays.
    Load(bytes, [&](CArchive& ar) { target.Serialize(ar); });
    EXPECT_EQ(target.GetCount(), 2);
    CTextFragenMap* map = nullptr;
    ASSERT_TRUE(target.Lookup(kText1, map));
    EXPECT_EQ(map->GetCount(), 1);
}

TEST(QuestionFileTest, BrokenQuestionFilesEndInArchiveErrors)
{
    const Bytes question = QuestionRecord(Question("Q", {"A"}, "A"));
    struct Case {
        const char* name;
        Bytes bytes;
        int cause;
    };
    // Each entry must be a new CTextFragenMap object with schema 1. Back references to a map or a
    // question, null objects, unknown classes or other classes, and other schemas are all
    // rejected.
    const Case cases[] = {
        // The second entry refers back to the first entry's map object (index 2).
        {"back reference", Cat({W(2), Str("k1"), NewClass("CTextFragenMap"), W(0), Str("k2"), W(2)}),
         CArchiveException::badIndex},
        {"back reference to a question",
         Cat({W(1), Str("k1"), NewClass("CTextFragenMap"), W(2), Str("a"), NewClass("CTextFrage"), question, Str("b"),
              W(4)}),
         CArchiveException::badIndex},
        {"null entry", Cat({W(1), Str("k1"), W(0)}), CArchiveException::badIndex},
        {"unknown class", Cat({W(1), Str("k1"), NewClass("CNoSuchClass"), W(0)}), CArchiveException::badClass},
        {"other serial class", Cat({W(1), Str("k1"), NewClass("CTableauPoint"), W(0)}), CArchiveException::badClass},
        {"question where a map belongs", Cat({W(1), Str("k1"), NewClass("CTextFrage"), question}),
         CArchiveException::badClass},
        {"wrong schema", Cat({W(1), Str("k1"), NewClass("CTextFragenMap", 2), W(0)}), CArchiveException::badSchema},
        {"count beyond the file", Cat({W(0xFFFF), I32(0x7FFFFFFF), Str("k")}), CArchiveException::endOfFile},
        {"answers beyond the file",
         Cat({W(1), Str("k1"), NewClass("CTextFragenMap"), W(1), Str("a"), NewClass("CTextFrage"), I32(0), W(60000)}),
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        CFragenMap map;
        try {
            Load(c.bytes, [&](CArchive& ar) { map.Serialize(ar); });
            ADD_FAILURE() << c.name << ": no exception";
        } catch (CArchiveException* e) {
            EXPECT_EQ(e->m_cause, c.cause) << c.name;
            e->Delete();
        }
    }
}

TEST(QuestionFrameTest, FramesRoundTrip)
{
    // The empty middle answer must survive the frame round trip, so the frame keeps all three
    // entries.
    CTextFrage q = Question("Wer bellt?", {"Hund", "", "Katze"}, "Hund");
    CBoxtreeFrame frame;
    EXPECT_EQ(q.SetToFrame(frame), 1);
    EXPECT_EQ(frame.m_strType, "TextFrage");
    EXPECT_EQ(frame.m_dwVersion, 1u);
    auto* answers = DYNAMIC_DOWNCAST(CBoxtreeFrame, frame.GetAt("antworten"));
    ASSERT_NE(answers, nullptr);
    EXPECT_EQ(answers->GetCount(), 3);

    // Reading from the frame replaces the stale question's fields and answers entirely.
    CTextFrage read = Question("stale", {"z"}, "z");
    EXPECT_EQ(read.GetFromFrame(frame), 1);
    ExpectSameQuestion(read, q);

    CTextFragenMap chapter;
    chapter.SetAt("b", q);
    chapter.SetAt("a", q);
    CFragenMap book;
    book.SetAt(kText1, chapter);
    // Storing the same chapter under two keys gives two chapter frames, each keyed by its map key.
    book.SetAt("{2}", chapter);
    CBoxtreeFrame bookFrame;
    EXPECT_EQ(book.SetToFrame(bookFrame), 1);
    EXPECT_EQ(bookFrame.m_strType, "FragenMap");
    auto* chapterFrame = DYNAMIC_DOWNCAST(CBoxtreeFrame, bookFrame.GetAt(kText1));
    ASSERT_NE(chapterFrame, nullptr);
    EXPECT_EQ(chapterFrame->m_strType, "TextFragenMap");

    CFragenMap back;
    CTextFragenMap stale;
    back.SetAt("stale", stale);
    // Reading the book frame drops the "stale" entry, so only the frame's two keys remain, each
    // with two questions.
    EXPECT_EQ(back.GetFromFrame(bookFrame), 1);
    std::set<std::string> keys;
    CString key;
    CTextFragenMap value;
    for (POSITION pos = back.GetStartPosition(); pos;) {
        back.GetNextAssoc(pos, key, value);
        keys.insert(key.GetString());
        EXPECT_EQ(value.GetCount(), 2);
    }
    EXPECT_EQ(keys, (std::set<std::string>{kText1, "{2}"}));
}

TEST(QuestionFrameTest, OtherFrameTypesAreNotRead)
{
    CBoxtreeFrame frame;
    frame.m_strType = "Book";
    CTextFrage q = Question("kept", {"a"}, "a");
    // A frame of another type returns 0 and leaves the object as it was. This holds for the
    // question, the chapter and the book.
    EXPECT_EQ(q.GetFromFrame(frame), 0);
    EXPECT_EQ(q.m_strTextVorher, "kept");
    CTextFragenMap chapter;
    chapter.SetAt("q", q);
    EXPECT_EQ(chapter.GetFromFrame(frame), 0);
    EXPECT_EQ(chapter.GetCount(), 1);
    CFragenMap book;
    book.SetAt(kText1, chapter);
    EXPECT_EQ(book.GetFromFrame(frame), 0);
    EXPECT_EQ(book.GetCount(), 1);
}
