// The reading pane's settings model and the run's decisions, without a window: which entries
// the settings select, what the entries store, the speed and delay coupling, the offered
// segmentations, resuming, points and the CD search's rhythm.
#include "pellix/reading/ReadingRunRules.h"
#include "pellix/reading/ReadingSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pellix::reading;

std::string Entry(const std::vector<CString>& entries, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= entries.size())
        return "<none>";
    return pellix::ToUtf8(entries[static_cast<size_t>(index)]);
}

// The default tag offers 2, 3, 4 and 6 letters, syllables and unlimited words.
CReadingSettings WithSegmentations(const char* tag = "20,30,40,50,80,100", BYTE type = 0)
{
    CReadingSettings settings;
    settings.SetSegmentations(tag, type);
    return settings;
}

int IndexOf(const std::vector<CString>& entries, const char* utf8)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == pellix::FromUtf8(utf8))
            return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << utf8;
    return -1;
}

// Worked: factor 1.25 selects 100 / 1.25 = 80 %, 0.5 selects 200 %, and a delay of 12 tenths
// selects 1.2 s. Values with no entry fall back: delay 7 to off, factor 0.8 to keyboard only, and
// contrasts 33 and 55 to 100 %.
TEST(ReadingSettings, StoredValuesSelectTheirEntries)
{
    struct Case {
        double factor;
        BYTE delay;
        BYTE contrast;
        BYTE cursorContrast;
        const char* speedEntry;
        const char* delayEntry;
        const char* contrastEntry;
        const char* cursorEntry;
    } cases[] = {
        {1.25, 12, 100, 100, "80 %", "1.2 Sekunden", "100 % eingeblendet", "100 % eingeblendet"},
        {0.5, 7, 5, 90, "200 %", "<ausgeschaltet>", "5 %", "90 %"},
        {0, 0, 0, 0, "< nur Tastatursteuerung >", "<ausgeschaltet>", "0 %   ausgeblendet", "0 %   ausgeblendet"},
        // 100 / (100 / 70) is a hair off 70 in binary: rounded, not cut down to 69.
        {100.0 / 70.0, 100, 15, 15, "70 %", "10.0 Sekunden", "15 %", "15 %"},
        {100.0 / 90.0, 4, 10, 10, "90 %", "0.4 Sekunden", "10 %", "10 %"},
        {1.0, 25, 33, 55, "100 % Normalgeschw.", "2.5 Sekunden", "100 % eingeblendet", "100 % eingeblendet"},
        {100.0 / 125.0, 15, 20, 20, "< nur Tastatursteuerung >", "1.5 Sekunden", "20 %", "20 %"}, // no 125 %
    };
    for (const Case& c : cases) {
        CTextProp prop;
        prop.nPhonemTimeoutFactor = c.factor;
        prop.bDelayedBeep = c.delay;
        prop.bKontrast = c.contrast;
        prop.SetCursorKontrast(c.cursorContrast);
        CReadingSettings settings = WithSegmentations();
        // Load turns the stored values into the selected index of each list.
        settings.Load(prop);
        SCOPED_TRACE(c.speedEntry);
        EXPECT_EQ(Entry(settings.m_Speeds, settings.m_nSpeed), c.speedEntry);
        EXPECT_EQ(Entry(settings.m_Delays, settings.m_nDelay), c.delayEntry);
        EXPECT_EQ(Entry(settings.m_TextContrasts, settings.m_nTextContrast), c.contrastEntry);
        EXPECT_EQ(Entry(settings.m_CursorContrasts, settings.m_nCursorContrast), c.cursorEntry);
    }
}

// Stores every pairing of speed and delay and loads it back; ASSERT stops at the first pair that
// selects another entry.
TEST(ReadingSettings, EveryEntryStoresWhatSelectsItAgain)
{
    CReadingSettings settings = WithSegmentations();
    for (size_t i = 0; i < settings.m_Speeds.size(); ++i) {
        for (size_t d = 0; d < settings.m_Delays.size(); ++d) {
            CTextProp prop;
            settings.m_nSpeed = static_cast<int>(i);
            settings.m_nDelay = static_cast<int>(d);
            settings.m_nTextContrast = settings.m_nCursorContrast = 0;
            settings.Store(prop, 7, 0);
            CReadingSettings again = WithSegmentations();
            again.Load(prop);
            ASSERT_EQ(again.m_nSpeed, static_cast<int>(i)) << Entry(settings.m_Speeds, static_cast<int>(i));
            ASSERT_EQ(again.m_nDelay, static_cast<int>(d)) << Entry(settings.m_Delays, static_cast<int>(d));
        }
    }
    for (size_t i = 0; i < settings.m_TextContrasts.size(); ++i) {
        CTextProp prop;
        settings.m_nTextContrast = static_cast<int>(i);
        // The cursor contrast is fixed at 60 %, so it must come back as 60 whatever the text
        // contrast.
        settings.m_nCursorContrast = IndexOf(settings.m_CursorContrasts, "60 %");
        settings.Store(prop, 7, 0);
        CReadingSettings again = WithSegmentations();
        again.Load(prop);
        EXPECT_EQ(again.m_nTextContrast, static_cast<int>(i));
        EXPECT_EQ(prop.GetCursorKontrast(), 60);
    }
}

// Worked: 2 letters store difficulty 20 and a 700 ms base, 80 % stores factor 1.25, and 0.6 s
// stores 6. A speed other than keyboard only turns the timer on, and the recogniser mode 0x110 is
// cleared to 0.
TEST(ReadingSettings, StoreWritesTheChoicesIntoTheSettings)
{
    CReadingSettings settings = WithSegmentations();
    settings.m_nSegmentation = IndexOf(settings.m_Segmentations, "2 Buchstaben");
    settings.m_nSpeed = IndexOf(settings.m_Speeds, "80 %");
    settings.m_nDelay = IndexOf(settings.m_Delays, "0.6 Sekunden");
    settings.m_nTextContrast = IndexOf(settings.m_TextContrasts, "40 %");
    settings.m_nCursorContrast = IndexOf(settings.m_CursorContrasts, "70 %");
    settings.m_nPunctuation = 1;
    settings.m_nFocusFrame = 3;
    settings.m_bKeyboard = FALSE;
    CTextProp prop;
    prop.nRecogniserMode = 0x110;
    prop.m_KontrastListe.AddTail("kept");
    // Store returns true while something moves the cursor.
    EXPECT_TRUE(settings.Store(prop, 23, 1));
    EXPECT_EQ(prop.nSchwierigkeit, 20u);
    EXPECT_DOUBLE_EQ(prop.nPhonemTimeoutFactor, 1.25);
    EXPECT_EQ(prop.bEnableTimer, 1);
    EXPECT_EQ(prop.bEnableKeyBoard, 0);
    EXPECT_EQ(prop.bDelayedBeep, 6);
    EXPECT_EQ(prop.bKontrast, 40);
    EXPECT_EQ(prop.GetCursorKontrast(), 70);
    EXPECT_EQ(prop.bShowSatzzeichen, 1);
    // The focus-frame choice 3 is stored in m_bUseSecondLoopForPresegments.
    EXPECT_EQ(prop.m_bUseSecondLoopForPresegments, 3);
    EXPECT_EQ(prop.nRecogniserMode, 0u);
    EXPECT_EQ(prop.m_LoadSwissMode, 1);
    EXPECT_EQ(prop.m_bEinstellungenGesperrt, 1);
    EXPECT_EQ(prop.m_nPhonemTimeoutBasis, 700);
    // The tool bar's lists are filled only while empty.
    ASSERT_EQ(prop.m_KontrastListe.GetCount(), 1);
    EXPECT_EQ(prop.m_GeschwindigkeitListe.GetCount(), static_cast<INT_PTR>(settings.m_Speeds.size()));
    EXPECT_EQ(prop.m_VerzoegerungListe.GetCount(), static_cast<INT_PTR>(settings.m_Delays.size()));

    // Keyboard only and no keyboard: nothing moves the cursor.
    settings.m_nSpeed = 0;
    settings.m_nSegmentation = IndexOf(settings.m_Segmentations, "Silbenweise");
    // Index 0 is the keyboard-only speed. With the keyboard also off, Store returns false and
    // stores a zero factor.
    EXPECT_FALSE(settings.Store(prop, 7, 0));
    EXPECT_EQ(prop.bEnableTimer, 0);
    EXPECT_EQ(prop.nPhonemTimeoutFactor, 0);
    EXPECT_EQ(prop.m_nPhonemTimeoutBasis, 0) << "a name without a letter count has no base";
    EXPECT_EQ(prop.m_LoadSwissMode, 0);
}

TEST(ReadingSettings, SpeedAndDelayKeepTheDelayInsideAStep)
{
    struct Case {
        const char* segmentation;
        const char* speed;
        const char* delay;
        bool speedChanged; // else the delay (or the segmentation) changed
        const char* speedAfter;
        const char* delayAfter;
    } cases[] = {
        // 700 ms at 100 % leave 0.3 s; at 90 % about 0.378 s; at 80 % 0.475 s.
        {"2 Buchstaben", "100 % Normalgeschw.", "0.4 Sekunden", false, "80 %", "0.4 Sekunden"},
        {"2 Buchstaben", "80 %", "0.4 Sekunden", false, "80 %", "0.4 Sekunden"},
        // 4 s need 4.4 s steps: 20 % gives 3.5 s, 10 % 7 s.
        {"2 Buchstaben", "20 %", "4.0 Sekunden", false, "10 %  ", "4.0 Sekunden"},
        {"2 Buchstaben", "100 % Normalgeschw.", "0.6 Sekunden", true, "100 % Normalgeschw.", "<ausgeschaltet>"},
        // A name gives the 800 ms of 42 letters: at 50 % 1.6 s - 0.4 s leave 1.2 s.
        {"Silbenweise", "50 %", "2.0 Sekunden", true, "50 %", "1.2 Sekunden"},
        {"Silbenweise", "< nur Tastatursteuerung >", "10.0 Sekunden", true, "< nur Tastatursteuerung >", "10.0 Sekunden"},
        {"Silbenweise", "700 %", "<ausgeschaltet>", false, "700 %", "<ausgeschaltet>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.segmentation) + " " + c.speed + " " + c.delay);
        CReadingSettings settings = WithSegmentations();
        settings.m_nSegmentation = IndexOf(settings.m_Segmentations, c.segmentation);
        settings.m_nSpeed = IndexOf(settings.m_Speeds, c.speed);
        settings.m_nDelay = IndexOf(settings.m_Delays, c.delay);
        // A changed speed lowers the delay to fit; a changed delay lowers the speed instead.
        if (c.speedChanged)
            settings.LimitDelayToSpeed();
        else
            settings.LimitSpeedToDelay();
        EXPECT_EQ(Entry(settings.m_Speeds, settings.m_nSpeed), c.speedAfter);
        EXPECT_EQ(Entry(settings.m_Delays, settings.m_nDelay), c.delayAfter);
    }
}

// Tag values map 20, 30, 40 and 50 to 2, 3, 4 and 6 letters; 80 to syllables; 81 to syllable
// cores; 100 to unlimited words. The entries come out ascending whatever the tag's order. Type 4
// offers no 81, and an empty tag offers nothing.
TEST(ReadingSettings, SegmentationsOfferedByTheTextsTag)
{
    struct Case {
        const char* tag;
        BYTE type;
        std::vector<std::string> names;
        std::vector<UINT> difficulties;
    } cases[] = {
        {"20,30,80", 0, {"2 Buchstaben", "3 Buchstaben", "Silbenweise"}, {20, 30, 80}},
        {"81", 3, {"Silbenweise (Silbenkern)"}, {81}},
        {"81", 4, {}, {}},
        {"100", 0, {"Wörter ohne Limit"}, {100}},
        {"100,81,80,50,40,30,20", 0,
         {"2 Buchstaben", "3 Buchstaben", "4 Buchstaben", "6 Buchstaben", "Silbenweise", "Silbenweise (Silbenkern)",
          "Wörter ohne Limit"},
         {20, 30, 40, 50, 80, 81, 100}},
        {"", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        CReadingSettings settings;
        settings.SetSegmentations(c.tag, c.type);
        std::vector<std::string> names;
        for (const CString& name : settings.m_Segmentations)
            names.push_back(pellix::ToUtf8(name));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(settings.m_SegmentationData, c.difficulties);
    }

    // The stored difficulty picks its entry; one not offered the first.
    CReadingSettings settings = WithSegmentations("20,30,80");
    CTextProp prop;
    prop.nSchwierigkeit = 80;
    settings.Load(prop);
    // Difficulty 80 is the third offered entry, index 2.
    EXPECT_EQ(settings.m_nSegmentation, 2);
    EXPECT_TRUE(settings.PunctuationAllowed());
    prop.nSchwierigkeit = 100;
    settings.Load(prop);
    // 100 is not offered by "20,30,80", so the first entry, 2 letters, is chosen.
    EXPECT_EQ(settings.m_nSegmentation, 0);
    EXPECT_FALSE(settings.PunctuationAllowed()) << "two letters are too short for punctuation";
}

TEST(ReadingSettings, ColoursReachEverySetting)
{
    CTextPropList list;
    for (int i = 0; i < 3; ++i) {
        CTextProp prop;
        prop.m_Name.Format("Typ %d", i);
        prop.nTextFarbe[0] = static_cast<COLORREF>(i);
        list.AddCopy(prop);
    }
    CTextProp chosen;
    chosen.nHintergrundfarbe[0] = 0x0000FF;
    chosen.nHintergrundfarbe[1] = 0x123456;
    chosen.nHintergrundfarbe[2] = 0x00FF00;
    chosen.nTextFarbeLesefenster = 0x111111;
    chosen.nHintergrundfarbeLesefenster = 0xEEEEEE;
    // SpreadColours copies the chosen background colours 0 and 2 and both reading-window colours
    // into every setting of the list.
    CReadingSettings::SpreadColours(chosen, list);
    int i = 0;
    // i counts the visited settings; all three must be reached.
    for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
        const CTextProp& prop = *list.Element(list.GetNext(pos));
        EXPECT_EQ(prop.nHintergrundfarbe[0], 0x0000FFu);
        EXPECT_EQ(prop.nHintergrundfarbe[2], 0x00FF00u);
        EXPECT_EQ(prop.nTextFarbeLesefenster, 0x111111u);
        EXPECT_EQ(prop.nHintergrundfarbeLesefenster, 0xEEEEEEu);
        EXPECT_NE(prop.nHintergrundfarbe[1], 0x123456u) << "only the four chosen colours travel";
        // Each setting keeps its own text colour.
        EXPECT_EQ(prop.nTextFarbe[0], static_cast<COLORREF>(i));
    }
    EXPECT_EQ(i, 3);
}

TEST(ReadingRun, ResumeOfferPointsAndTitle)
{
    struct Resume {
        bool found;
        DWORD last;
        DWORD words;
        bool offered;
    } resumes[] = {
        {true, 21, 32, true}, {true, 22, 32, false}, {true, 20, 32, false},
        {false, 25, 100, false}, {true, 0xFFFFFFFAu, 5, false}, // no wrap-around
    };
    // Nothing is offered without a stored position. Of 20, 21 and 22 in 32 words only 21 is
    // offered.
    for (const Resume& r : resumes)
        EXPECT_EQ(OfferResume(r.found, r.last, r.words), r.offered) << r.last << " of " << r.words;

    // The last word index 31 of 32 words counts as the end; 30 does not. A one-word text ends at
    // 0.
    EXPECT_TRUE(ReadToEnd(31, 32));
    EXPECT_FALSE(ReadToEnd(30, 32));
    EXPECT_TRUE(ReadToEnd(0, 1));
    EXPECT_FALSE(ReadToEnd(0, 0)) << "an empty text earns nothing";

    struct Reward {
        int before;
        bool picture;
        int after;
    } rewards[] = {{6, false, 6}, {7, true, 0}, {8, true, 1}, {14, true, 7}, {15, true, 7}};
    for (const Reward& r : rewards) {
        const RewardOutcome outcome = SettleReward(r.before);
        EXPECT_EQ(outcome.bPicture, r.picture) << r.before;
        EXPECT_EQ(outcome.nPoints, r.after) << r.before;
    }

    // A chapter named like its book gives the book name alone; otherwise "book: chapter".
    EXPECT_EQ(ReadingTitle("Tiere", "Tiere"), "Tiere");
    EXPECT_EQ(ReadingTitle("Tiere", "Der Hund"), "Tiere: Der Hund");
}

TEST(ReadingRun, TheCdSearchLooksTwelveTimesWithPausesBetween)
{
    std::vector<DWORD> pauses;
    int looks = 0;
    auto pause = [&](DWORD ms) { pauses.push_back(ms); };
    // The third look returns a path, which ends the search. The two earlier looks are each
    // followed by a 200 ms pause.
    EXPECT_EQ(SearchDrives([&] { return ++looks == 3 ? CString("/cd/Texte/a.qby") : CString(); }, pause),
              "/cd/Texte/a.qby");
    EXPECT_EQ(looks, 3);
    EXPECT_EQ(pauses, (std::vector<DWORD>{200, 200}));

    looks = 0;
    pauses.clear();
    // A search that never finds anything stops after twelve looks with eleven pauses, none after
    // the last, and returns an empty string.
    EXPECT_TRUE(SearchDrives([&] { ++looks; return CString(); }, pause).IsEmpty());
    EXPECT_EQ(looks, 12);
    EXPECT_EQ(pauses.size(), 11u);
}

} // namespace
