/*
 * Tests CWort and CPhonem from the outside: parsing marked word texts into phonemes, writing them
 * back, hot-letter rules, presegment blocks, assignment and copying, frame round trips and the
 * string-to-word map. MakeWord and Ph build words by appending phonemes that all last 700, so
 * expected totals follow from the count, e.g. two phonemes give 1400. ExpectPhonemes compares each
 * parsed phoneme field by field and checks that the word's total time is the sum of its phonemes'
 * durations.
 */
#include "core/classes/text/Wort.h"

#include "boxtree/BoxtreeFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected phoneme; ExpectPhonemes compares each field with the phoneme member of the same
// position.
struct PhonemExpect {
    const char* letters;
    int hotIndex;
    int hotMode;
    UINT duration;
    int presegment;
};

void ExpectPhonemes(const CWort& word, const std::vector<PhonemExpect>& expected, const std::string& what)
{
    // ASSERT_EQ leaves the helper on a count mismatch, so the loop never asks GetPhonem for an
    // index the word lacks.
    ASSERT_EQ(word.GetNPhoneme(), expected.size()) << what;
    UINT total = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const CPhonem p = word.GetPhonem(static_cast<UINT>(i));
        EXPECT_EQ(std::string(p.View()), expected[i].letters) << what << " #" << i;
        EXPECT_EQ(p.m_nHotIndex, expected[i].hotIndex) << what << " #" << i;
        EXPECT_EQ(p.m_nHotMode, expected[i].hotMode) << what << " #" << i;
        EXPECT_EQ(p.m_nTimeOut, expected[i].duration) << what << " #" << i;
        EXPECT_EQ(p.m_bPresegment, expected[i].presegment) << what << " #" << i;
        total += p.m_nTimeOut;
    }
    // The word's total must equal the sum, e.g. 800 + 700 = 1500 for the parsed "Sch_ul|<e".
    EXPECT_EQ(word.m_TimeOut, total) << what;
}

// Appending with += also adds each phoneme's duration to m_TimeOut, which the assignment test
// relies on (1400 becomes 2100).
CWort MakeWord(const std::vector<CPhonem>& phonemes)
{
    CWort word;
    for (const auto& p : phonemes)
        word += p;
    return word;
}

// Every phoneme made here lasts 700 with no status, no recognition level and an empty extra
// string; only letters, hot index, mode and presegment flag vary.
CPhonem Ph(const char* letters, int hot, int mode = 0, int presegment = 0)
{
    return CPhonem(letters, hot, mode, 700, DBQueryStatusNone, RecogLevelNone, CString(), presegment);
}

TEST(CWortParse, MarkedTexts)
{
    struct Case {
        const char* text;
        std::vector<PhonemExpect> phonemes;
        const char* letters;
    };
    // In these cases phonemes of three or more letters get 800 and shorter ones 700; markers
    // before a letter set the hot index and mode ('_' 0, '<' 1, '>' 2, '~' 3), and without one the
    // middle letter is hot. With two markers, as in "Ba_u>m", the first one's index and mode are
    // kept.
    const std::vector<Case> cases = {
        {"Sch_ul|<e", {{"Schul", 3, 0, 800, 0}, {"e", 0, 1, 700, 0}}, "Schule"},
        // Star in front: presegment; the comma ends the word part; middle letters are hot.
        {"*Sonn|ta|ge,", {{"Sonn", 1, 0, 800, 1}, {"ta", 0, 0, 700, 0}, {"ge", 0, 0, 700, 0}}, "Sonntage"},
        {"|Haus", {}, ""},
        {"Ha||||us", {{"Ha", 0, 0, 700, 1}, {"us", 0, 0, 700, 0}}, "Haus"},
        {"H>au|~s|", {{"Hau", 1, 2, 800, 0}, {"s", 0, 3, 700, 0}}, "Haus"},
        {"Ba_u>m! rest", {{"Baum", 2, 0, 800, 0}}, "Baum"},
        {"Gr\xFC\xDF|e\xBB", {{"Gr\xFC\xDF", 1, 0, 800, 0}, {"e", 0, 0, 700, 0}}, ""},
        {"\xABGr\xFC\xDF", {}, ""},
        // Dashes end the word part as the hyphen does.
        {"Hund\x96 er", {{"Hund", 1, 0, 800, 0}}, "Hund"},
        {"Weg\x97", {{"Weg", 1, 0, 800, 0}}, "Weg"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        CWort word;
        // Page and punctuation are set before parsing so the checks below prove GetFromString
        // clears them.
        word.m_nPage = 4;
        word.m_Satzzeichen = ", ";
        word.GetFromString(CStringEx(c.text));
        ExpectPhonemes(word, c.phonemes, c.text);
        EXPECT_EQ(word.m_nPage, 0) << "the parser starts from a new word";
        EXPECT_TRUE(word.m_Satzzeichen.IsEmpty());
        // An empty expected string skips the letters check for cases whose letters are not
        // compared.
        if (*c.letters) {
            EXPECT_EQ(word.GetLetters(), c.letters);
        }
    }
}

// Mode 1 writes hot markers and separators, mode 2 only separators, mode 0 bare letters; a phoneme
// of mode 0 is written with '_' before its hot letter.
TEST(CWortText, ModesMarkersAndSeparators)
{
    CWort haus = MakeWord({Ph("Hau", 1, 2), Ph("s", 0, 0)});
    EXPECT_EQ(haus.GetWortText(1), "H>au|_s");
    EXPECT_EQ(haus.GetWortText(2), "Hau|s");
    EXPECT_EQ(haus.GetWortText(0), "Haus");
    // The second argument is the last phoneme index written; 7 lies past the end and gives the
    // whole word.
    EXPECT_EQ(haus.GetWortText(1, 0), "H>au|") << "a part of the word ends with a separator";
    EXPECT_EQ(haus.GetWortText(0, 0), "Hau");
    EXPECT_EQ(haus.GetWortText(1, 7), "H>au|_s");

    CWort blocks = MakeWord({Ph("Son", 1, 1, 1), Ph("ne", 1, 3), Ph("n", 0, 9)});
    // A presegment flag is written as "||" after its phoneme, and the out-of-range mode 9 on "n"
    // comes out as '_'.
    EXPECT_EQ(blocks.GetWortText(1), "S<on||n~e|_n");
    EXPECT_EQ(blocks.GetWortText(2), "Son||ne|n");
}

// The writer marks a presegment with "||" after the phoneme; reading that form back keeps it.
TEST(CWortText, WrittenWordsReadBackWhole)
{
    const CWort original = MakeWord({Ph("Ei", 0, 3, 1), Ph("sen", 1, 2), Ph("bahn", 2, 0, 1), Ph("en", 1, 1)});
    for (int mode : {1, 2}) {
        // Mode 2 carries no markers, so hot index and mode are compared only for the mode 1 text;
        // letters and presegment flags must survive both.
        const CWort copy(original.GetWortText(mode));
        ASSERT_EQ(copy.GetNPhoneme(), original.GetNPhoneme()) << mode;
        for (UINT i = 0; i < copy.GetNPhoneme(); ++i) {
            const CPhonem a = original.GetPhonem(i), b = copy.GetPhonem(i);
            EXPECT_EQ(a, b);
            EXPECT_EQ(a.m_bPresegment, b.m_bPresegment) << "mode " << mode << " #" << i;
            if (mode == 1) {
                EXPECT_EQ(a.m_nHotIndex, b.m_nHotIndex) << i;
                EXPECT_EQ(a.m_nHotMode, b.m_nHotMode) << i;
            }
        }
    }
}

TEST(CPhonemHot, HotIndexRules)
{
    struct Case {
        const char* letters;
        int argument;
        int startMode;
        int index;
        int mode;
    };
    // kHotMiddle gives (length - 1) / 2 (Haus 1, Schul 2); a number is clamped into the letters (5
    // on "ab" gives 1, -7 gives 0) and keeps the mode; empty letters always give 0. kHotFirstVowel
    // takes the first vowel, with mode 2 when a vowel follows it ("Brei": e then i) and 0
    // otherwise ("Bad"); "Brr" has none and keeps the middle index and its start mode 3.
    const Case cases[] = {
        {"Haus", CPhonem::kHotMiddle, 0, 1, 0},
        {"Schul", CPhonem::kHotMiddle, 0, 2, 0},
        {"ab", 5, 1, 1, 1},
        {"ab", -7, 1, 0, 1},
        {"", CPhonem::kHotMiddle, 0, 0, 0},
        {"", 3, 0, 0, 0},
        {"Brei", CPhonem::kHotFirstVowel, 0, 2, 2},
        {"Bad", CPhonem::kHotFirstVowel, 3, 1, 0},
        {"Brr", CPhonem::kHotFirstVowel, 3, 1, 3},
        {"Sch\xF6n", CPhonem::kHotFirstVowel, 0, 3, 0},
        {"\xC4u", CPhonem::kHotFirstVowel, 0, 0, 2},
    };
    for (const auto& c : cases) {
        CPhonem p(c.letters, 0, c.startMode, 0, DBQueryStatusNone, RecogLevelNone, CString(), 0);
        p.UpdateHotMode(c.argument);
        EXPECT_EQ(p.m_nHotIndex, c.index) << c.letters << " " << c.argument;
        EXPECT_EQ(p.m_nHotMode, c.mode) << c.letters << " " << c.argument;
    }
}

TEST(CPhonemHot, GroupBeforeAndAfter)
{
    struct Case {
        const char* letters;
        int index;
        int mode;
        const char* before;
        const char* group;
        const char* after;
    };
    // On "Schule" with hot index 3: mode 0 is the hot letter alone, 1 adds the letter before, 2
    // the letter after, 3 both; at the word's edges the group is cut ("S" at index 0, mode 1), and
    // mode 4 yields three empty texts.
    const Case cases[] = {
        {"Schule", 3, 0, "Sch", "u", "le"},
        {"Schule", 3, 1, "Sc", "hu", "le"},
        {"Schule", 3, 2, "Sch", "ul", "e"},
        {"Schule", 3, 3, "Sc", "hul", "e"},
        {"Schule", 0, 1, "", "S", "chule"},
        {"Schule", 0, 3, "", "Sc", "hule"},
        {"Schule", 5, 2, "Schul", "e", ""},
        {"Schule", 3, 4, "", "", ""},
        {"", 0, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        CPhonem p(c.letters, c.index, c.mode, 0, DBQueryStatusNone, RecogLevelNone, CString(), 0);
        EXPECT_EQ(p.GetTextBeforeHotCharGroup(), c.before) << c.letters << c.index << c.mode;
        EXPECT_EQ(p.GetHotCharGroup(), c.group) << c.letters << c.index << c.mode;
        EXPECT_EQ(p.GetTextAfterHotCharGroup(), c.after) << c.letters << c.index << c.mode;
    }
    EXPECT_EQ(Ph("Schule", 3).GetHotChar(), "u");
    EXPECT_EQ(CPhonem().GetHotChar(), "");
}

TEST(CWortPresegment, BlocksAcrossFlaggedPhonemes)
{
    // Flags on "Ei" and "en": blocks Ei+sen and en (flag on the last phoneme).
    const CWort word = MakeWord({Ph("Ei", 0, 0, 1), Ph("sen", 1), Ph("bahn", 1), Ph("en", 0, 0, 1)});
    EXPECT_TRUE(word.HasPresegments());
    EXPECT_FALSE(MakeWord({Ph("a", 0)}).HasPresegments());
    // Only "bahn" lies outside a block; an index past the end, as 4 or 99 below, answers 0.
    const int part[] = {1, 1, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(word.IsPartOfPresegmentBlock(i), part[i]) << i;
    EXPECT_EQ(word.IsPartOfPresegmentBlock(4), 0);
    EXPECT_EQ(word.GetIsMemberOfPresegmentBlock(99), 0);
    EXPECT_EQ(word.GetPresegmentBlockStartPhonem(1), 0);
    EXPECT_EQ(word.GetPresegmentBlockEndPhonem(0), 1);
    EXPECT_EQ(word.GetPresegmentBlockEndPhonem(3), 3);
    EXPECT_EQ(word.GetPresegmentBlockStartPhonem(2), 2);
    // The argument is a phoneme index: "sen" (1) gives its whole block "Eisen", "bahn" (2) outside
    // any block gives itself.
    EXPECT_EQ(word.GetPhonemBlockText(1), "Eisen");
    EXPECT_EQ(word.GetPhonemBlockText(2), "bahn");
}

TEST(CWortAccess, PhonemsOutOfRangeAndStatus)
{
    CWort word = MakeWord({Ph("Ro", 0), Ph("se", 0)});
    // Index 2 is one past the two phonemes: an empty phoneme with zero duration and hot index
    // comes back.
    const CPhonem none = word.GetPhonem(2);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.m_nTimeOut, 0u);
    EXPECT_EQ(none.m_nHotIndex, 0);

    CPhonem lower = Ph("SE", 1);
    lower.m_Status = static_cast<tagDBQueryStatusType>(-3);
    // SetPhonem refuses an index past the end with 0 and answers 1 when it replaces a phoneme.
    EXPECT_EQ(word.SetPhonem(2, lower), 0);
    EXPECT_EQ(word.SetPhonem(1, lower), 1);
    EXPECT_EQ(word.GetPhonem(1), "SE");
    EXPECT_EQ(word.m_Status, -3);
    lower.m_Status = static_cast<tagDBQueryStatusType>(5);
    word.SetPhonem(0, lower);
    // Setting status 5 after -3 leaves -3: the word keeps the lower of its status and the new
    // phoneme's.
    EXPECT_EQ(word.m_Status, -3) << "the status only drops";

    // A letter offset maps to the phoneme holding it: 0 lies in "Ro", 2 in "se", and 40, past the
    // end, gives the last phoneme.
    EXPECT_EQ(word.GetNPhonemFromTransscription(0), 0);
    EXPECT_EQ(word.GetNPhonemFromTransscription(2), 1);
    EXPECT_EQ(word.GetNPhonemFromTransscription(40), 1);
    EXPECT_EQ(word.GetNPhonemFromTransscription(CString("Ros")), 1);
    EXPECT_EQ(MakeWord({Ph("Rose", 0)}).GetNPhonemFromTransscription(3), 0);
}

TEST(CWortAssign, PlaceFieldsStayWithTheTarget)
{
    CWort source = MakeWord({Ph("Ha", 0), Ph("se", 0)});
    source.m_Satzzeichen = ". ";
    source.m_nSatz = 3;
    source.m_nTextOffset = 12;
    source.m_nPage = 9;
    source.m_nContext = 8;
    source.m_nQuoteCountBefore = 2;

    CWort target;
    target.m_nPage = 2;
    target.m_nContext = 5;
    target.m_nStartIndex = 40;
    target.m_nSatzzeichenShown = 1;
    target.m_nQuoteCountBefore = 7;
    // Assignment copies letters, punctuation, sentence, offset and total time, while page,
    // context, start index, shown-punctuation count and quote count stay as the target had them.
    target = source;
    EXPECT_EQ(target.GetWortText(2), "Ha|se");
    EXPECT_EQ(target.m_Satzzeichen, ". ");
    EXPECT_EQ(target.m_nSatz, 3u);
    EXPECT_EQ(target.m_nTextOffset, 12);
    EXPECT_EQ(target.m_TimeOut, 1400u);
    EXPECT_EQ(target.m_nPage, 2);
    EXPECT_EQ(target.m_nContext, 5);
    EXPECT_EQ(target.m_nStartIndex, 40u);
    EXPECT_EQ(target.m_nSatzzeichenShown, 1);
    EXPECT_EQ(target.m_nQuoteCountBefore, 7);

    // Appending resets sentence and offsets but keeps the place fields and the punctuation.
    target += Ph("n", 0);
    EXPECT_EQ(target.GetLetters(), "Hasen");
    // 1400 + the appended phoneme's 700.
    EXPECT_EQ(target.m_TimeOut, 2100u);
    EXPECT_EQ(target.m_nSatz, 0u);
    EXPECT_EQ(target.m_nTextOffset, 0);
    EXPECT_EQ(target.m_Satzzeichen, ". ");
    EXPECT_EQ(target.m_nContext, 5);

    const CWort copy(source);
    // Unlike assignment, the copy constructor takes the page too.
    EXPECT_EQ(copy.m_nPage, 9);
    EXPECT_TRUE(copy == source);
    CWort other = MakeWord({Ph("ha", 0), Ph("se", 0)});
    EXPECT_TRUE(other != source) << "letters compare with case";
}

TEST(CWortCopyParameters, SplitFromTheOtherCaseFromThis)
{
    CWort mine = MakeWord({Ph("Haustuer", 0)});
    mine.m_TimeOut = 10;
    const CWort split = MakeWord({Ph("HAUS", 2, 2), Ph("TUER", 1)});
    // The letters match without case, so the split and hot index are taken while this word keeps
    // its own case; the total becomes the 2 × 700 of the taken phonemes, replacing the 10 set
    // above.
    EXPECT_EQ(mine.CopyParameters(split), 1);
    EXPECT_EQ(mine.GetWortText(2), "Haus|tuer");
    EXPECT_EQ(mine.GetPhonem(0).m_nHotIndex, 2);
    EXPECT_EQ(mine.m_TimeOut, 1400u);

    CWort different = MakeWord({Ph("Maus", 0)});
    // Other letters make CopyParameters answer 0 and leave the word as it was.
    EXPECT_EQ(different.CopyParameters(split), 0);
    EXPECT_EQ(different.GetNPhoneme(), 1u);
    EXPECT_EQ(different.CopyParameters(different), 1);
}

TEST(CWortHotSpot, RulesPerPhonemOrAll)
{
    struct Case {
        tagHotSpotType type;
        int expected[4]; // for "a", "ab", "abcd", ""
    };
    // With -1 the rule reaches every phoneme: HotSpotNone leaves each index as built, HotSpotFirst
    // sets 0, HotSpotLast the last letter ("abcd" gives 3); one-letter and empty phonemes end at 0
    // under every rule.
    const Case cases[] = {
        {HotSpotNone, {0, 1, 2, 0}},
        {HotSpotFirst, {0, 0, 0, 0}},
        {HotSpotSecond, {0, 0, 1, 0}},
        {HotSpotLast, {0, 1, 3, 0}},
        {HotSpotSecondLast, {0, 1, 2, 0}},
    };
    for (const auto& c : cases) {
        CWort word = MakeWord({Ph("a", 0), Ph("ab", 1), Ph("abcd", 2), Ph("", 0)});
        word.SetPhonemHotSpot(c.type, -1);
        for (UINT i = 0; i < 4; ++i)
            EXPECT_EQ(word.GetPhonem(i).m_nHotIndex, c.expected[i]) << c.type << " #" << i;
    }
    CWort word = MakeWord({Ph("abcd", 2), Ph("abcd", 2)});
    // A phoneme index limits the change to that phoneme; the first keeps its 2.
    word.SetPhonemHotSpot(HotSpotFirst, 1);
    EXPECT_EQ(word.GetPhonem(0).m_nHotIndex, 2);
    EXPECT_EQ(word.GetPhonem(1).m_nHotIndex, 0);
    word.SetPhonemHotSpot(HotSpotFirst, 5); // past the word: nothing
}

TEST(CWortIndexes, StartAndHotIndexInText)
{
    CWort word = MakeWord({Ph("Hau", 1), Ph("s", 0)});
    // Start indexes run on by letters from the given start: "Hau" at 10, "s" at 13, and the hot
    // position is start plus hot index (10 + 1 = 11).
    word.SetPhonemIndexHotInText(10, 0);
    EXPECT_EQ(word.GetStartIndexInText(), 10u);
    EXPECT_EQ(word.GetPhonem(1).m_nStartIndex, 13u);
    EXPECT_EQ(word.GetPhonem(0).m_nHotIndexInText, 11u);
    // With 1 as second argument the second phoneme starts at 15 instead of 13, and its hot
    // position (index 0) is 15 too.
    word.SetPhonemIndexHotInText(10, 1);
    EXPECT_EQ(word.GetPhonem(1).m_nStartIndex, 15u);
    EXPECT_EQ(word.GetPhonem(1).m_nHotIndexInText, 15u);
}

TEST(CWortSwiss, SharpSAndLowerCase)
{
    CWort word = MakeWord({Ph("Gr\xFC\xDF", 0), Ph("E", 0)});
    // Swiss mode turns the first phoneme's last byte into the two letters "ss"; MakeLower then
    // lowers "E".
    word.ConvertToSwissmode();
    EXPECT_EQ(word.GetPhonem(0), "Gr\xFCss");
    word.MakeLower();
    EXPECT_EQ(word.GetPhonem(1), "e");
}

TEST(CWortFrame, RoundTripKeepsWordAndPunctuation)
{
    CWort word = MakeWord({Ph("Ei", 0, 3, 1), Ph("sen", 1, 2), Ph("bahn", 2, 1)});
    word.m_Satzzeichen = "\", ";
    word.m_TimeOut = 1234;
    word.m_nSatz = 6;
    word.m_nSatzzeichenShown = 2;
    word.m_Status = static_cast<tagDBQueryStatusType>(4);

    CBoxtreeFrame frame;
    frame.m_strName = "kept";
    // SetToFrame stores the mode 1 text with its "||" presegment mark, the phoneme count, the type
    // name "Wort" and version 1.
    EXPECT_EQ(word.SetToFrame(frame), 1);
    EXPECT_EQ(frame.m_strType, "Wort");
    EXPECT_EQ(frame.m_dwVersion, 1u);
    CString marked;
    ASSERT_TRUE(frame.GetData(marked, "strText"));
    EXPECT_EQ(marked, "~Ei||s>en|ba<hn");
    int count = 0;
    ASSERT_TRUE(frame.GetData(count, "m_nPhoneme"));
    EXPECT_EQ(count, 3);

    CWort back;
    // The word comes back by parsing the stored text, so phoneme durations are the parser's (800
    // for "bahn") while total time, sentence and punctuation come from the frame; the
    // shown-punctuation count returns as -1 and the status as 0.
    EXPECT_EQ(back.GetFromFrame(frame), 1);
    EXPECT_EQ(back.GetWortText(1), word.GetWortText(1));
    EXPECT_EQ(back.GetPhonem(0).m_bPresegment, 1);
    EXPECT_EQ(back.m_Satzzeichen, "\", ");
    EXPECT_EQ(back.m_TimeOut, 1234u);
    EXPECT_EQ(back.m_nSatz, 6u);
    EXPECT_EQ(back.m_nSatzzeichenShown, -1);
    EXPECT_EQ(back.m_Status, 0);
    EXPECT_EQ(back.GetPhonem(2).m_nTimeOut, 800u) << "phonemes take the parser's durations";

    CBoxtreeFrame other;
    other.m_strType = "Satz";
    // A frame of another type is refused with 0 and the word keeps its three phonemes.
    EXPECT_EQ(back.GetFromFrame(other), 0);
    EXPECT_EQ(back.GetNPhoneme(), 3u);
}

TEST(CMapStringToWord, StoredWordsKeepTheirPlace)
{
    CMapStringToWord map;
    CWort haus = MakeWord({Ph("Hau", 1), Ph("s", 0)});
    haus.m_nPage = 3;
    map.SetAt("haus", haus);
    CWort update = MakeWord({Ph("Ha", 1), Ph("us", 0)});
    update.m_nPage = 8;
    // SetAt on an existing key replaces the stored word, so two keys remain.
    map.SetAt("haus", update);
    map.SetAt("maus", MakeWord({Ph("Maus", 1)}));
    EXPECT_EQ(map.GetCount(), 2);

    CWort out;
    out.m_nPage = 11;
    // Lookup copies the stored phonemes but the receiving word keeps its own page, 11.
    ASSERT_TRUE(map.Lookup("haus", out));
    EXPECT_EQ(out.GetWortText(2), "Ha|us");
    EXPECT_EQ(out.m_nPage, 11);

    CWort untouched = MakeWord({Ph("x", 0)});
    // A missing key answers false and leaves the receiving word untouched.
    EXPECT_FALSE(map.Lookup("baum", untouched));
    EXPECT_EQ(untouched.GetLetters(), "x");

    int seen = 0;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        CWort w;
        map.GetNextAssoc(pos, key, w);
        EXPECT_FALSE(w.GetLetters().IsEmpty());
        ++seen;
    }
    EXPECT_EQ(seen, 2);
    // RemoveKey answers true only while the key exists.
    EXPECT_TRUE(map.RemoveKey("maus"));
    EXPECT_FALSE(map.RemoveKey("maus"));
    EXPECT_EQ(map.GetCount(), 1);
}

} // namespace
