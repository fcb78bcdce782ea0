/*
 * Tests CLesenbase, a text of words that each carry phonemes and trailing punctuation. The binary
 * file form is checked against a byte image built by hand from the record layout, along with
 * truncated, corrupted and oversized records, strict header reading, and the Swiss and vowel load
 * options. Further tests cover sentence numbering around quotes and line breaks, the readability
 * index and its caching, SetText parsing, the box-tree frame form, and display text built from
 * words, phoneme marks, pages and a cache. MakeText builds texts and Reload passes them through
 * SaveToMemory and LoadFromMemory. File tests run in a private folder with a scripted message sink
 * that records every message shown.
 */
#include "core/classes/text/Lesenbase.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/tests/TestDir.h"
#include "platform/base/MessageSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::string;

// Writes v little-endian, lowest byte first, the order every 32-bit field in the file uses.
void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A text of marked words with the punctuation after each.
void MakeText(CLesenbase& text, const char* leader, const std::vector<std::pair<const char*, const char*>>& words)
{
    // Words are joined by single blanks, and then each word's punctuation is overwritten by index.
    // This needs SetText to make exactly one word per pair, so word texts must contain no blanks.
    CString plain;
    for (const auto& w : words)
        plain += CString(w.first) + " ";
    text.SetText(plain);
    text.m_LeaderSatzzeichen = leader;
    for (size_t i = 0; i < words.size(); ++i)
        text.m_pWort[i].m_Satzzeichen = words[i].second;
}

// Through the file form, as a reader of the text sees it.
void Reload(CLesenbase& text, BOOL swiss = FALSE, BOOL vowel = FALSE)
{
    const std::string bytes = text.SaveToMemory();
    // ASSERT_EQ inside a void helper ends only the helper on failure. The calling test goes on
    // with whatever the text holds.
    ASSERT_EQ(text.LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), swiss, vowel), 0);
}

std::vector<UINT> Sentences(const CLesenbase& text)
{
    std::vector<UINT> out;
    for (UINT i = 0; i < text.m_nWort; ++i)
        out.push_back(text.m_pWort[i].m_nSatz);
    return out;
}

// The file of a two-word text, laid out from the record tables.
Bytes GoldenFile()
{
    // The explicit length keeps the embedded zero bytes, which the literal alone would cut off at
    // the first zero. The 32-bit field at offset 32 is the main header's size (256), as the
    // corrupt-file cases show.
    Bytes b("Lesetext V1.0\0\0\0" "0,1,0,0\0\0\0\0\x01", 28);
    Put32(b, 0);
    Put32(b, 256);
    // main header
    Put32(b, 256);
    Put32(b, 2); // words
    Put32(b, 0); // origin flag
    Put32(b, 7); // kept value
    Put32(b, 1); // leader length
    for (int i = 0; i < 16; ++i)
        b += static_cast<char>(0x01 + i);
    for (int i = 0; i < 16; ++i)
        b += static_cast<char>(0x21 + i);
    b += Bytes(76, '\0');
    const tagTextPropStruct props = CTextProp::DefaultStruct();
    b.append(reinterpret_cast<const char*>(&props), 128);
    b += "\"";
    // A word record is a 37-byte header, holding its size, a five-byte tag and seven 32-bit
    // fields, followed by the punctuation bytes. The punctuation length appears twice.
    auto word = [&b](const char* punctuation, uint32_t phonemes, int32_t context, uint32_t duration, int32_t shown) {
        Put32(b, 37);
        b.append("Wd01\0", 5);
        Put32(b, static_cast<uint32_t>(std::strlen(punctuation)));
        Put32(b, phonemes);
        Put32(b, static_cast<uint32_t>(std::strlen(punctuation)));
        Put32(b, static_cast<uint32_t>(context));
        Put32(b, duration);
        Put32(b, 0);
        Put32(b, static_cast<uint32_t>(shown));
        b += punctuation;
    };
    // A phoneme record has the same 37-byte shape. It stores the letter count plus one and then
    // the letter count, followed by hot, mode, duration, a zero field and the presegment flag, and
    // then the letters.
    auto phonem = [&b](const char* letters, int32_t hot, int32_t mode, uint32_t duration, int32_t presegment) {
        Put32(b, 37);
        b.append("Ph01\0", 5);
        Put32(b, static_cast<uint32_t>(std::strlen(letters)) + 1);
        Put32(b, static_cast<uint32_t>(std::strlen(letters)));
        Put32(b, static_cast<uint32_t>(hot));
        Put32(b, static_cast<uint32_t>(mode));
        Put32(b, duration);
        Put32(b, 0);
        Put32(b, static_cast<uint32_t>(presegment));
        b += letters;
    };
    // Each word's duration equals the sum of its phonemes' durations: 800 + 700 = 1500 and 700 +
    // 700 = 1400. These records must stay in step with the marked words in MakeGoldenText, or the
    // golden comparison fails.
    word(", ", 2, -1, 1500, -1);
    phonem("Hau", 1, 2, 800, 0);
    phonem("s", 0, 0, 700, 0);
    word(".\"", 2, -1, 1400, -1);
    phonem("Ba", 0, 0, 700, 1);
    phonem("um", 0, 1, 700, 0);
    return b;
}

void MakeGoldenText(CLesenbase& text)
{
    MakeText(text, "\"", {{"H>au|_s", ", "}, {"*Ba|<um", ".\""}});
    // Matches the "kept value" field of the main header.
    text.m_dwKept = 7;
    for (int i = 0; i < 16; ++i) {
        // The IDs are filled byte by byte so they match the 0x01.. and 0x21.. runs in GoldenFile.
        reinterpret_cast<BYTE*>(static_cast<GUID*>(&text.m_TextID))[i] = static_cast<BYTE>(0x01 + i);
        reinterpret_cast<BYTE*>(static_cast<GUID*>(&text.m_BookID))[i] = static_cast<BYTE>(0x21 + i);
    }
}

// m_scope is declared after m_sink, so the sink exists before it is installed and outlives its
// removal.
class LesenbaseFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("lesenbase");
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
    pellix::ScriptedSink m_sink;
    pellix::ScopedMessageSink m_scope{&m_sink};
};

TEST_F(LesenbaseFiles, SaveWritesTheGoldenBytesAndLoadReadsThemBack)
{
    CLesenbase text;
    MakeGoldenText(text);
    const std::string path = Path("Haus.qby");
    ASSERT_EQ(text.Save(path.c_str()), 0);
    EXPECT_EQ(ReadBytes(path), GoldenFile());
    EXPECT_TRUE(m_sink.shown().empty());

    CLesenbase back;
    ASSERT_EQ(back.Load(path.c_str(), FALSE, FALSE), 0);
    // Load records the canonical path, not the path as given.
    EXPECT_EQ(back.m_strFileName, CString(std::filesystem::canonical(path).string()));
    ASSERT_EQ(back.m_nWort, 2u);
    EXPECT_EQ(back.m_LeaderSatzzeichen, "\"");
    EXPECT_EQ(back.m_TextID, text.m_TextID);
    EXPECT_EQ(back.m_BookID, text.m_BookID);
    EXPECT_EQ(back.m_dwKept, 7u);
    EXPECT_TRUE(back.m_TextProp == CTextProp());
    for (UINT i = 0; i < 2; ++i) {
        EXPECT_EQ(back.m_pWort[i].GetWortText(1), text.m_pWort[i].GetWortText(1)) << i;
        EXPECT_EQ(back.m_pWort[i].m_Satzzeichen, text.m_pWort[i].m_Satzzeichen) << i;
        EXPECT_EQ(back.m_pWort[i].m_TimeOut, text.m_pWort[i].m_TimeOut) << i;
        EXPECT_EQ(back.m_pWort[i].m_nContext, -1);
        for (UINT k = 0; k < 2; ++k) {
            const CPhonem a = text.m_pWort[i].GetPhonem(k), b = back.m_pWort[i].GetPhonem(k);
            EXPECT_EQ(a.m_nTimeOut, b.m_nTimeOut);
            EXPECT_EQ(a.m_bPresegment, b.m_bPresegment);
        }
    }
    // Offsets count letters and punctuation; the separated form one more per phoneme border.
    EXPECT_EQ(back.m_pWort[1].m_nTextOffset, 6);
    EXPECT_EQ(back.m_pWort[1].m_nSeparatedTextOffset, 7);
    EXPECT_EQ(back.m_pWort[1].m_nQuoteCountBefore, 0);
}

std::string Fixture(const char* name)
{
    return (std::filesystem::path(CORE_TEST_DATA) / "words" / name).string();
}

TEST_F(LesenbaseFiles, FixtureFileLoadsAndSavesUnchanged)
{
    // The checked-in fixture must equal the generated image, so a layout change has to update
    // both.
    const Bytes fixture = ReadBytes(Fixture("two_words.qby"));
    EXPECT_EQ(fixture, GoldenFile());
    CLesenbase text;
    ASSERT_EQ(text.Load(Fixture("two_words.qby").c_str(), FALSE, FALSE), 0);
    EXPECT_EQ(text.m_pWort[0].GetWortText(1), "H>au|_s");
    ASSERT_EQ(text.Save(Path("copy.qby").c_str()), 0);
    EXPECT_EQ(ReadBytes(Path("copy.qby")), fixture);
}

TEST_F(LesenbaseFiles, EveryFieldSurvivesARoundTrip)
{
    CLesenbase text;
    MakeText(text, " ", {{"Ei||s>en|ba<hn", " "}, {"f~u>hr", "! "}, {"x", ""}});
    CWort& w = text.m_pWort[1];
    w.m_nContext = 12;
    w.m_RecogLevel = static_cast<tagRecogLevelType>(3);
    w.m_nSatzzeichenShown = 1;
    w.m_TimeOut = 4321;
    w.m_pPhonem[0].m_RecogLevel = static_cast<tagRecogLevelType>(2);
    w.m_pPhonem[0].m_nTimeOut = 99;
    text.m_nHeaderMark = 1;
    text.m_TextID.CoCreateGuid();
    text.m_TextProp.nFontPoints = 333;
    text.m_TextProp.nPhonemTimeoutFactor = 0.25;
    // Word 0 comes back with an explicit mark on its first phoneme. Only the first marker within a
    // phoneme survives. The "! " after word 1 starts sentence 1 at word 2.
    Reload(text);
    const CWort& r = text.m_pWort[1];
    EXPECT_EQ(text.m_pWort[0].GetWortText(1), "_Ei||s>en|ba<hn");
    EXPECT_EQ(r.GetWortText(1), "f~uhr") << "the first marker counts";
    EXPECT_EQ(r.m_nContext, 12);
    EXPECT_EQ(r.m_RecogLevel, 3);
    EXPECT_EQ(r.m_nSatzzeichenShown, 1);
    EXPECT_EQ(r.m_TimeOut, 4321u);
    EXPECT_EQ(r.m_pPhonem[0].m_RecogLevel, 2);
    EXPECT_EQ(r.m_pPhonem[0].m_nTimeOut, 99u);
    EXPECT_EQ(text.m_nHeaderMark, 1);
    EXPECT_EQ(text.m_TextProp.nFontPoints, 333);
    EXPECT_EQ(text.m_TextProp.nPhonemTimeoutFactor, 0.25);
    EXPECT_EQ(Sentences(text), (std::vector<UINT>{0, 0, 1}));
}

TEST(LesenbaseLoad, HeadersSwissModeAndVowelRule)
{
    // Another pre-header text is still read.
    Bytes file = GoldenFile();
    // Only the first eight bytes change, and a different pre-header text is still accepted.
    file.replace(0, 8, "Lesebuch");
    CLesenbase text;
    EXPECT_EQ(text.LoadFromMemory(reinterpret_cast<const BYTE*>(file.data()), file.size(), FALSE, FALSE), 0);
    EXPECT_EQ(text.m_nWort, 2u);

    // A main header of 128 bytes leaves the default text properties.
    CLesenbase source;
    MakeGoldenText(source);
    source.m_TextProp.nFontPoints = 500;
    Bytes shortHeader = source.SaveToMemory();
    // Setting the main header size to 128 and erasing the 128 bytes at 36 + 128 removes exactly
    // the properties block. IDs and counts, which lie in the first 128 bytes, survive, while the
    // font size falls back to the default 200.
    shortHeader.replace(32, 4, Bytes("\x80\0\0\0", 4));
    shortHeader.erase(36 + 128, 128);
    EXPECT_EQ(text.LoadFromMemory(reinterpret_cast<const BYTE*>(shortHeader.data()), shortHeader.size(), 0, 0), 0);
    EXPECT_EQ(text.m_nWort, 2u);
    EXPECT_EQ(text.m_TextProp.nFontPoints, 200);
    EXPECT_EQ(text.m_BookID, source.m_BookID);

    struct Case {
        BOOL swiss, vowel;
        const char* first; // the hot group of each phoneme, marked
        const char* second;
    };
    const Case cases[] = {
        {FALSE, FALSE, "Gr>\xFC\xDF|_e", "Fa~hrt"},
        // The middle letter; the stored mode stays.
        {TRUE, FALSE, "Gr>\xFCss|_e", "Fa~hrt"},
        // The first vowel, with the mode it picks.
        {FALSE, TRUE, "Gr_\xFC\xDF|_e", "F_ahrt"},
        {TRUE, TRUE, "Gr_\xFCss|_e", "F_ahrt"},
    };
    for (const auto& c : cases) {
        CLesenbase t;
        MakeText(t, "", {{"Gr>\xFC\xDF|e", " "}, {"Fa~hrt", "."}});
        // The Swiss option turns byte \xDF into "ss". The vowel option moves each hot mark to the
        // phoneme's first vowel.
        Reload(t, c.swiss, c.vowel);
        EXPECT_EQ(t.m_pWort[0].GetWortText(1), c.first) << c.swiss << c.vowel;
        EXPECT_EQ(t.m_pWort[1].GetWortText(1), c.second) << c.swiss << c.vowel;
    }
    CLesenbase sharp;
    MakeText(sharp, "", {{"\xDF", ""}});
    Reload(sharp, TRUE, FALSE);
    EXPECT_EQ(sharp.m_pWort[0].GetWortText(1), "_ss") << "the middle of two letters is the first";
}

TEST(LesenbaseLoad, BrokenFilesNeverCrash)
{
    const Bytes good = GoldenFile();
    // Every cut short of the whole file is a read error.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CLesenbase text;
        // Any file cut short, even at offset 0, returns -2 and never yields more words than the
        // file holds.
        EXPECT_EQ(text.LoadFromMemory(reinterpret_cast<const BYTE*>(good.data()), cut, FALSE, FALSE), -2) << cut;
        EXPECT_LE(text.m_nWort, 2u);
    }
    struct Case {
        size_t offset;
        uint32_t value;
        const char* what;
    };
    // The first word starts after the 36 leading bytes, the 256-byte main header and the one-byte
    // leader. Its first phoneme follows the 37-byte word header and the two punctuation bytes ",
    // ".
    const size_t word0 = 36 + 256 + 1;
    const size_t phonem0 = word0 + 37 + 2;
    const Case cases[] = {
        {32, 0xFFFFFFF0u, "main header size"},
        {36 + 4, 0x7FFFFFFFu, "word count"},
        {36 + 16, 0xFFFFFFFFu, "leader length"},
        {word0, 4, "word header size"},
        {word0, 0xFFFFFFFFu, "word header size"},
        {word0 + 9, 0x7FFFFFFFu, "punctuation length"},
        {word0 + 13, 0x10000000u, "phoneme count"},
        {phonem0, 36, "phoneme header size"},
        {phonem0 + 13, 0xFFFFFFFFu, "letter count"},
    };
    for (const auto& c : cases) {
        Bytes bad = good;
        for (int i = 0; i < 4; ++i)
            bad[c.offset + i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
        CLesenbase text;
        EXPECT_EQ(text.LoadFromMemory(reinterpret_cast<const BYTE*>(bad.data()), bad.size(), FALSE, FALSE), -2)
            << c.what;
    }
    // A longer record header is read with its surplus skipped.
    Bytes longer = good;
    // The word header size becomes 41 and four surplus bytes are inserted after its first 37. A
    // lenient load skips them and still finds the punctuation.
    longer[word0] = 41;
    longer.insert(word0 + 37, "abcd");
    CLesenbase text;
    EXPECT_EQ(text.LoadFromMemory(reinterpret_cast<const BYTE*>(longer.data()), longer.size(), FALSE, FALSE), 0);
    EXPECT_EQ(text.m_pWort[0].m_Satzzeichen, ", ");
    // Strict reading refuses both oversized headers instead.
    Bytes longMain = good;
    // The size field holds 256 as bytes 0x00 0x01. Setting the low byte to 1 gives 257, and one
    // byte is inserted at the end of the header to match.
    longMain[32] = 1; // 257 bytes
    longMain.insert(36 + 256, "x");
    for (const Bytes* file : {&longer, &longMain}) {
        CLesenbase lenient;
        EXPECT_EQ(lenient.LoadFromMemory(reinterpret_cast<const BYTE*>(file->data()), file->size(), 0, 0), 0);
        CLesenbase strict;
        strict.m_bStrictHeaders = TRUE;
        EXPECT_EQ(strict.LoadFromMemory(reinterpret_cast<const BYTE*>(file->data()), file->size(), 0, 0), -2);
    }
    // A word that fails keeps the words read before it.
    Bytes secondBroken = good;
    // Dropping three bytes cuts the last phoneme's letters. The load fails with -2, but only the
    // second word is lost. The text held two words from the previous load, so the count of 1 also
    // shows that loading replaces rather than appends.
    secondBroken.resize(secondBroken.size() - 3);
    EXPECT_EQ(text.LoadFromMemory(reinterpret_cast<const BYTE*>(secondBroken.data()), secondBroken.size(), 0, 0), -2);
    EXPECT_EQ(text.m_nWort, 1u);
    EXPECT_EQ(text.m_pWort[0].GetLetters(), "Haus");
}

TEST_F(LesenbaseFiles, FailuresAreShownAndReported)
{
    CLesenbase text;
    text.m_strFurtherName = "x";
    // A missing file returns -1, clears m_strFurtherName and shows one message.
    EXPECT_EQ(text.Load(Path("missing.qby").c_str(), FALSE, FALSE), -1);
    EXPECT_TRUE(text.m_strFurtherName.IsEmpty());
    EXPECT_EQ(m_sink.shown().size(), 1u);

    const Bytes cut = GoldenFile().substr(0, 300);
    std::ofstream(Path("cut.qby"), std::ios::binary) << cut;
    // A truncated file returns -2 and shows an error-icon message.
    EXPECT_EQ(text.Load(Path("cut.qby").c_str(), FALSE, FALSE), -2);
    EXPECT_EQ(m_sink.shown().size(), 2u);
    EXPECT_EQ(m_sink.shown().back().type & MB_ICONMASK, MB_ICONERROR);

    MakeGoldenText(text);
    // Saving into a folder that does not exist returns -1 and shows a message with an empty
    // caption.
    EXPECT_EQ(text.Save(Path("no/such/folder/a.qby").c_str()), -1);
    EXPECT_EQ(m_sink.shown().size(), 3u);
    EXPECT_TRUE(m_sink.shown().back().caption.IsEmpty());

    // A failed save leaves no temporary file beside the target.
    ASSERT_EQ(text.Save(Path("ok.qby").c_str()), 0);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        files += entry.is_regular_file() ? 1 : 0;
    // Only cut.qby and ok.qby may be in the folder.
    EXPECT_EQ(files, 2u);
}

// A text read through a link is saved through it; the link stays.
TEST_F(LesenbaseFiles, SaveWritesThroughALinkAndKeepsThePermissions)
{
    namespace fs = std::filesystem;
    const fs::path file = Path("real.qby");
    {
        CLesenbase golden;
        MakeGoldenText(golden);
        ASSERT_EQ(golden.Save(file.c_str()), 0);
    }
    // The permissions are owner read-write plus group read, set deliberately so the check can see
    // they survive the save.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(file, Path("link.qby"));
    CLesenbase text;
    ASSERT_EQ(text.Load(Path("link.qby").c_str(), FALSE, FALSE), 0);

    ASSERT_EQ(text.Save(Path("link.qby").c_str()), 0);
    // The save writes into the link's target. The link stays a link, and the target keeps its
    // bytes and permissions.
    EXPECT_TRUE(fs::is_symlink(Path("link.qby")));
    EXPECT_EQ(ReadBytes(file.string()), GoldenFile());
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A link planted in a shared folder under the name of a save's temporary file is never
// written through.
TEST_F(LesenbaseFiles, ASaveNeverWritesThroughALinkPlantedAtItsTemporaryName)
{
    std::ofstream(Path("victim"), std::ios::binary) << "mine";
    PlantLinksAtTemporaryNames(Path("text.qby"), Path("victim"));
    CLesenbase text;
    MakeGoldenText(text);
    ASSERT_EQ(text.Save(Path("text.qby").c_str()), 0);
    // The planted target keeps its content, and the saved name becomes a regular file holding the
    // golden bytes.
    EXPECT_EQ(ReadBytes(Path("victim")), "mine");
    EXPECT_FALSE(std::filesystem::is_symlink(Path("text.qby")));
    EXPECT_EQ(ReadBytes(Path("text.qby")), GoldenFile());
}

TEST(LesenbaseSentences, QuotesDeferTheEndToTheNextWord)
{
    struct Case {
        const char* fourth;
        std::vector<UINT> sentences;
    };
    // A sentence end inside quotes ("Komm" followed by !") is decided by the next word. A
    // capitalised "Dann" starts sentence 1, while lowercase "dann" or a digit keeps everything in
    // sentence 0.
    const Case cases[] = {
        {"Dann", {0, 0, 0, 1, 1, 1}},
        {"dann", {0, 0, 0, 0, 0, 0}},
        {"3", {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CLesenbase text;
        MakeText(text, "",
                 {{"Er", " "}, {"rief", ": \""}, {"Komm", "!\" "}, {c.fourth, " "}, {"ging", " "}, {"er", "."}});
        Reload(text);
        EXPECT_EQ(Sentences(text), c.sentences) << c.fourth;
        // The opening quote after "rief" counts as one before word 2, and the closing quote makes
        // two before word 3.
        EXPECT_EQ(text.m_pWort[3].m_nQuoteCountBefore, 2);
        EXPECT_EQ(text.m_pWort[2].m_nQuoteCountBefore, 1);
        // The recount gives the same sentences as loading.
        for (UINT i = 0; i < text.m_nWort; ++i)
            text.m_pWort[i].m_nSatz = 77;
        // The sentence numbers are first set to 77 so the recount is seen overwriting them. It
        // also records sentence 0 as starting at word 0.
        text.GetLesbarkeitsIndex();
        EXPECT_EQ(Sentences(text), c.sentences) << c.fourth;
        int first = -1;
        EXPECT_TRUE(text.m_mapSatz.Lookup(0, first));
        EXPECT_EQ(first, 0);
    }
    CLesenbase lines;
    MakeText(lines, "", {{"Zeile", "\r\n"}, {"zwei", " "}});
    lines.GetLesbarkeitsIndex();
    // A line break ends the sentence even without a period and before a lowercase word.
    EXPECT_EQ(Sentences(lines), (std::vector<UINT>{0, 1}));
}

TEST(LesenbaseReadability, FleschAmstadWithPhonemes)
{
    // Ten words, fifteen phonemes, two sentences: 180 - 10/2 - 58.5 * 15/10.
    CLesenbase text;
    MakeText(text, "",
             {{"Die", " "}, {"Ka|tze", " "}, {"sitzt", " "}, {"im", " "}, {"Gar|ten", ". "},
              {"Der", " "}, {"Hund", " "}, {"schl\xE4|ft", " "}, {"un|ter", " "}, {"dem|Baum", "."}});
    // The fifteen phonemes are counted from the '|' borders. 180 - 5 - 87.75 = 87.25.
    EXPECT_DOUBLE_EQ(text.GetLesbarkeitsIndex(), 87.25);
    text.m_dLesbarkeitsIndex = 12; // computed once, then kept
    EXPECT_EQ(text.GetLesbarkeitsIndex(), 12);

    CLesenbase empty;
    // A text without words scores 100.
    EXPECT_EQ(empty.GetLesbarkeitsIndex(), 100);
    CLesenbase hard;
    MakeText(hard, "", {{"Ge|schwin|dig|keits|be|gren|zung", ""}});
    // One sentence of one word with seven phonemes gives 180 - 1 - 409.5, which is clamped to 0.
    EXPECT_EQ(hard.GetLesbarkeitsIndex(), 0);
}

TEST(LesenbaseSetText, WordsAndTheBlanksAfterThem)
{
    CLesenbase text;
    text.m_TextProp.nFontPoints = 1;
    // The leading blanks are dropped, and the run of three blanks after the first word becomes its
    // punctuation. SetText also resets the text properties, so the font size returns to 200.
    EXPECT_EQ(text.SetText(CString("  Sch_ul|<e   H>aus! ")), 0);
    ASSERT_EQ(text.m_nWort, 2u);
    EXPECT_EQ(text.m_pWort[0].GetWortText(1), "Sch_ul|<e");
    EXPECT_EQ(text.m_pWort[0].m_Satzzeichen, "   ");
    EXPECT_EQ(text.m_pWort[1].GetLetters(), "Haus") << "punctuation on a token is dropped";
    EXPECT_EQ(text.m_pWort[1].m_Satzzeichen, " ");
    EXPECT_EQ(text.m_TextProp.nFontPoints, 200);
    EXPECT_EQ(text.SetText(CString("")), 0);
    EXPECT_EQ(text.m_nWort, 0u);
}

TEST(LesenbaseFrame, RoundTripAndForeignFrames)
{
    CLesenbase text;
    MakeGoldenText(text);
    text.m_pWort[1].m_Satzzeichen = ". ";
    CBoxtreeFrame frame;
    // The frame is typed "Lesetext", version 1. Its "text" child holds one unnamed "Wort" frame
    // per word.
    EXPECT_EQ(text.SetToFrame(frame), 1);
    EXPECT_EQ(frame.m_strType, "Lesetext");
    EXPECT_EQ(frame.m_dwVersion, 1u);
    auto* words = dynamic_cast<CBoxtreeFrame*>(frame.GetAt(CString("text")));
    ASSERT_NE(words, nullptr);
    ASSERT_EQ(words->GetCount(), 2);
    auto* first = dynamic_cast<CBoxtreeFrame*>(words->GetHead());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_strType, "Wort");
    EXPECT_TRUE(first->m_strName.IsEmpty());

    CLesenbase back;
    // Reading the frame back sets the header mark to 1 and stores the presegment as a flag. The
    // word text therefore reads "_Ba||<um" rather than the original markup. The readability index
    // is computed as well.
    EXPECT_EQ(back.GetFromFrame(frame), 1);
    EXPECT_EQ(back.m_nHeaderMark, 1);
    EXPECT_EQ(back.m_TextID, text.m_TextID);
    EXPECT_EQ(back.m_LeaderSatzzeichen, "\"");
    ASSERT_EQ(back.m_nWort, 2u);
    EXPECT_EQ(back.m_pWort[1].GetWortText(1), "_Ba||<um");
    EXPECT_EQ(back.m_pWort[1].GetPhonem(0).m_bPresegment, 1);
    EXPECT_EQ(back.m_pWort[1].m_Satzzeichen, ". ");
    EXPECT_GE(back.m_dLesbarkeitsIndex, 0);

    // A word count beyond the word frames is not believed.
    frame.SetAt(999999999u, CString("m_nWort"));
    EXPECT_EQ(back.GetFromFrame(frame), 1);
    EXPECT_EQ(back.m_nWort, 2u);
    // The display text is taken before the trim so it can be compared with the text built
    // afterwards.
    const CString bothWords = back.GetTextFromStructure(0, -1, -1, -1, 0);
    frame.SetAt(1u, CString("m_nWort"));
    back.GetFromFrame(frame);
    EXPECT_EQ(back.m_nWort, 1u);
    // The display text of the words read before is not handed out again.
    EXPECT_NE(back.GetTextFromStructure(0, -1, -1, -1, 0), bothWords);

    CBoxtreeFrame other;
    other.m_strType = "Wort";
    // A frame of another type returns 0 and leaves the words alone.
    EXPECT_EQ(back.GetFromFrame(other), 0);
    EXPECT_EQ(back.m_nWort, 1u);
}

TEST(LesenbaseDisplay, WordsPagesQuotesAndCache)
{
    CLesenbase text;
    MakeText(text, "> ", {{"Er", " "}, {"sag|te", ": \""}, {"K>o|mm", "!\" "}, {"schnell", ". "}, {"Ja", "."}});
    Reload(text);
    EXPECT_EQ(text.GetTextFromStructure(0, -1, -1, -1, 0), "> Er sagte: \"Komm!\" schnell. Ja.");
    // "> Er " is five characters, so word 1 starts at 5. Its second phoneme "te" starts at 8.
    EXPECT_EQ(text.GetWortStartIndexInText(1), 5u);
    EXPECT_EQ(text.GetPhonemStartIndexInText(1, 1), 8u);
    // The '>' in "K>o|mm" makes 'o' hot, at index 14 of the full text.
    EXPECT_EQ(text.GetHotIndex(2, 0), 14u);
    EXPECT_EQ(text.GetHotMode(2, 0), 2);
    EXPECT_EQ(text.GetHotIndex(2, 9), 0u) << "a phoneme past the word";
    EXPECT_EQ(text.GetWortStartIndexInText(99), 0u);

    EXPECT_EQ(text.GetTextFromStructure(2, -1, -1, -1, 0), "> Er sag|te: \"Ko|mm!\" schnell. Ja.");
    // Marks are shown up to phoneme 0 of word 2, and the text stops right after it.
    EXPECT_EQ(text.GetTextFromStructure(1, 2, 0, -1, 0), "> _Er s_ag|_te: \"K>o|");

    // Punctuation of the last shown word: an opening quote stays with the next words.
    for (UINT i = 0; i < text.m_nWort; ++i)
        text.m_pWort[i].m_nSatzzeichenShown = 1;
    // With punctuation shown, the last shown word drops an opening quote, which belongs to the
    // words after it, but keeps a closing quote.
    EXPECT_EQ(text.GetTextFromStructure(0, 1, -1, -1, 0), "> Er sagte: ");
    EXPECT_EQ(text.GetTextFromStructure(0, 2, -1, -1, 0), "> Er sagte: \"Komm!\" ") << "a closing quote";
    EXPECT_EQ(text.GetTextFromStructure(0, 0, -1, -1, 0), "> Er ");
    text.m_pWort[0].m_Satzzeichen = "  ";
    // The punctuation changed but the text did not, because the result from the earlier call is
    // reused.
    EXPECT_EQ(text.GetTextFromStructure(0, 0, -1, -1, 0), "> Er ") << "cached";
    EXPECT_EQ(text.GetTextFromStructure(0, 0, -1, -1, 1), "> Er ");

    // Page 1 starts at word 2 and takes the opening quote of the word before.
    text.m_pWort[0].m_Satzzeichen = " ";
    text.m_mapPage.SetAt(0, 0);
    text.m_mapPage.SetAt(1, 2);
    for (UINT i = 0; i < text.m_nWort; ++i)
        text.m_pWort[i].m_nPage = i < 2 ? 0 : 1;
    // Page 1 starts at word 2 and is prefixed with the opening quote from word 1. m_nPrefixLength
    // records that one extra character.
    EXPECT_EQ(text.GetTextFromStructure(0, -1, -1, 1, 0), "\"> Komm!\" schnell. Ja.");
    EXPECT_EQ(text.m_nPrefixLength, 1);
    EXPECT_EQ(text.GetTextFromStructure(0, -1, -1, 0, 0), "> Er sagte: ") << "page 0 ends before word 2";
    EXPECT_EQ(text.m_nPrefixLength, 0);

    // Page entries that point past the words stay inside them.
    text.m_mapPage.SetAt(1, 500);
    text.m_mapPage.SetAt(2, -4);
    // Page entries of 500 and -4 are kept inside the word range, so page 1 here shows only the
    // leader.
    EXPECT_EQ(text.GetTextFromStructure(0, -1, -1, 1, 0), "> ");

    text.m_pWort[4].m_pPhonem[0].m_strSubstitute = "Jawohl";
    text.m_mapPage.RemoveAll();
    // A phoneme's substitute replaces its letters in the display text when the last argument is 1.
    EXPECT_EQ(text.GetTextFromStructure(0, -1, -1, -1, 1), "> Er sagte: \"Komm!\" schnell. Jawohl.");
}

} // namespace
