// The reading cursor without a window: its ports are recorded, time is a clock the test moves.
#include "pagewell/ReadingCursor.h"
#include "pagewell/tests/PagewellTestSupport.h"

#include "platform/base/Clock.h"

#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

using pagewell_test::FillText;
using pagewell_test::Words;

namespace {

// Time moves only when a test writes `now`. It starts well above zero so that subtracting small
// periods never goes below zero.
struct TestClock : pellix::Clock {
    uint64_t now = 1'000'000;
    uint64_t NowMs() const override { return now; }
};

// One object implements all seven port interfaces and records their calls. Ports() hands the same
// `this` to each slot.
struct Recorded : CCursorTimers,
                  CCursorPoster,
                  CCursorStatistic,
                  CCursorRecorder,
                  CCursorBeeper,
                  CCursorStatusLine,
                  CCursorControl {
    // ArmTimer overwrites per id, so the map holds only the latest arming of each timer. DropTimer
    // removes the id from both maps, which tests read as "not armed".
    std::map<UINT, UINT> armed;   // id -> first expiry
    std::map<UINT, UINT> periods; // id -> the period after it
    std::vector<WPARAM> notices;
    std::vector<std::pair<UINT, UINT>> placements;
    // Each entry is the event kind and its time in milliseconds; the text argument is ignored.
    std::vector<std::pair<int, float>> events;
    std::vector<UINT> status;
    int beeps = 0;
    int hint = 0;
    // -1 means the cursor never called the matching port; 0 and 1 are the last values it passed.
    int frame = -1, grey = -1;
    // Maps a word index to its page. Words outside the vector report page 0.
    std::vector<int> pageOfWord;
    int tagFlags = 0;

    void ArmTimer(UINT id, UINT firstMs, UINT periodMs) override
    {
        armed[id] = firstMs;
        periods[id] = periodMs;
    }
    void DropTimer(UINT id) override
    {
        armed.erase(id);
        periods.erase(id);
    }
    void PostNotify(WPARAM code) override { notices.push_back(code); }
    void PostPlacement(UINT w, UINT p) override { placements.push_back({w, p}); }
    void AddEvent(int kind, const CString&, float ms) override { events.push_back({kind, ms}); }
    void SetTagFlag(DWORD) override { ++tagFlags; }
    void UpdateGelesenesWort(DWORD) override {}
    void SetStartZeit() override {}
    void ClearOnsetMark() override {}
    int SetTag(int, int) override { return 1; }
    void Beep(DWORD, DWORD) override { ++beeps; }
    void ShowStatus(UINT id) override { status.push_back(id); }
    int GetHinweisText() const override { return hint; }
    int GetPrintPageFromWord(int word) const override
    {
        return word >= 0 && word < static_cast<int>(pageOfWord.size()) ? pageOfWord[word] : 0;
    }
    // Returns the first word on the page, or -1 when no word has that page.
    int GetFirstWordFromPage(int page) const override
    {
        for (size_t i = 0; i < pageOfWord.size(); ++i)
            if (pageOfWord[i] == page)
                return static_cast<int>(i);
        return -1;
    }
    void ShowAktWordSilentFrame(int on) override { frame = on; }
    void ShowAktWordGreyCursor(int on) override { grey = on; }

    CCursorPorts Ports() { return {this, this, this, this, this, this, this}; }
};

// Three sentences: "Ein Hund. Er bellt laut! Die Kat|ze"  (the last one without an end mark).
const Words kText = {{"Ein", " "}, {"Hund", ". "}, {"Er", " "}, {"bellt", " "}, {"laut", "! "},
                     {"Die", " "}, {"Kat|ze", ""}};

struct CursorFixture : ::testing::Test {
    TestClock clock;
    CLesenbase text;
    CTextProp props;
    Recorded ports;
    std::unique_ptr<CLesenCursor> cursor;

    void SetUp() override
    {
        pellix::SetClock(&clock);
        // Under 0x200 the start trigger is accepted; with 0 it is refused, as the first two
        // refusal cases show.
        props.nRecogniserMode = 0x200;
        props.bEnableKeyBoard = 1;
        props.bEnableTimer = 1;
        // 0 paces by words on kTimerWord; 1 paces by segments on kTimerSegment.
        props.nJumpMode = 0;
        props.m_bUseSecondLoopForPresegments = 0;
        Use(kText);
    }
    void TearDown() override { pellix::SetClock(nullptr); }

    // Every word gets 500 ms and every segment 200 ms. Sentences are then numbered, and the last
    // sentence is closed. A new cursor is built last so it reads the fresh text. The cursor keeps
    // seeing later changes to `props`, which several tests make after Use.
    void Use(const Words& words)
    {
        FillText(text, words);
        for (UINT i = 0; i < text.m_nWort; ++i) {
            text.m_pWort[i].m_TimeOut = 500;
            for (UINT k = 0; k < text.m_pWort[i].m_nPhoneme; ++k)
                text.m_pWort[i].m_pPhonem[k].m_nTimeOut = 200;
        }
        text.m_dLesbarkeitsIndex = -1;
        text.GetLesbarkeitsIndex(); // numbers the sentences
        reading::CloseLastSentence(text);
        cursor = std::make_unique<CLesenCursor>(text, props, ports.Ports(), CString(".?!\r\n\t,;:\\\"'-(){}[]"));
    }
    // The start trigger, then time enough for the swallow to pass.
    void Start()
    {
        cursor->Trigger(1008, reading::kSourceStart);
        clock.now += 300;
    }
    // Each key advances the clock by 10 ms, so no two keys fall on the same millisecond.
    int Key(WPARAM command)
    {
        clock.now += 10;
        return cursor->Trigger(command, reading::kSourceKey);
    }
    std::pair<UINT, UINT> At() const { return {cursor->m_nAktWort, cursor->m_nAktPhonem}; }
};

// Reading the cases: a start needs the recogniser mode. A key needs the keyboard and ignores the
// pause. A timer needs the timer switch and no pause, but not the keyboard. Clicks pass whatever
// the switches and the pause.
TEST_F(CursorFixture, RefusalsBySourceSwitchAndPause)
{
    struct Case {
        LPARAM source;
        UINT recogniser;
        int keyboard, timer, paused;
        bool accepted;
    } const cases[] = {
        {reading::kSourceStart, 0, 1, 1, 0, false},     {reading::kSourceStart, 0x200, 1, 1, 0, true},
        {reading::kSourceKey, 0x200, 0, 1, 0, false},   {reading::kSourceKey, 0x200, 1, 0, 1, true},
        {reading::kSourceTimer, 0x200, 1, 0, 0, false}, {reading::kSourceTimer, 0x200, 1, 1, 1, false},
        {reading::kSourceTimer, 0x200, 0, 1, 0, true},  {reading::kSourceLeftClick, 0, 0, 0, 1, true},
        {reading::kSourceRightClick, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        props.nRecogniserMode = c.recogniser;
        props.bEnableKeyBoard = c.keyboard;
        props.bEnableTimer = c.timer;
        Use(kText);
        cursor->m_bPaused = c.paused;
        ports.events.clear();
        cursor->Trigger(1008, c.source);
        // A trigger counts as accepted exactly when it becomes the cursor's last source and leaves
        // at least one event.
        EXPECT_EQ(cursor->m_nLastSource == static_cast<int>(c.source), c.accepted) << c.source;
        EXPECT_EQ(ports.events.empty(), !c.accepted) << "a refused trigger leaves no trace, source " << c.source;
    }
    // A click logs its kind and flags the mark; a step's time goes in milliseconds.
    Use(kText);
    ports.events.clear();
    ports.tagFlags = 0;
    // The 1500 ms that pass before the click show up as more than 1000 in the step event, which
    // tells milliseconds apart from seconds.
    clock.now += 1500;
    cursor->Trigger(1000, reading::kSourceLeftClick);
    ASSERT_EQ(ports.events.size(), 2u);
    EXPECT_EQ(ports.events[0].first, 6);
    EXPECT_EQ(ports.tagFlags, 1);
    EXPECT_EQ(ports.events[1].first, -1);
    EXPECT_GT(ports.events[1].second, 1000.0f);
}

// Command 1009 from the timer toggles the pause and returns 0 each time, reporting Paused and then
// Running on the status line.
TEST_F(CursorFixture, PauseTogglesOnlyUnderTimerPacing)
{
    Start();
    EXPECT_EQ(cursor->Trigger(1009, reading::kSourceTimer), 0);
    EXPECT_EQ(cursor->Trigger(1009, reading::kSourceTimer), 0);
    EXPECT_EQ(ports.status, (std::vector<UINT>{reading::kStringPaused, reading::kStringRunning}));
    props.bEnableTimer = 0;
    const size_t events = ports.events.size();
    cursor->Trigger(1009, reading::kSourceTimer);
    EXPECT_EQ(ports.status.size(), 2u);
    EXPECT_EQ(ports.events.size(), events) << "refused like any timer trigger";
}

// 249 ms after the start a key is dropped and the cursor stays put; at 250 ms the key moves it to
// word 1. The second key, with no time passing, shows that the swallow follows only the start.
TEST_F(CursorFixture, AQuarterSecondAfterTheStartIsSwallowed)
{
    cursor->Trigger(1008, reading::kSourceStart);
    clock.now += 249;
    EXPECT_EQ(cursor->Trigger(1003, reading::kSourceKey), 0);
    EXPECT_EQ(At(), std::make_pair(0u, 0u));
    clock.now += 1;
    EXPECT_EQ(cursor->Trigger(1003, reading::kSourceKey), 1);
    EXPECT_EQ(At(), std::make_pair(1u, 0u));
    // Only after the start: two quick keys both count.
    EXPECT_EQ(cursor->Trigger(1003, reading::kSourceKey), 1);
}

// Sentence starts in the fixture text are words 0, 2 and 5. Commands 1013 and 1014 jump between
// these, and 1015 goes to the current sentence's start. 1001 and 1002 step over segments, and 1005
// goes to the first word; each returns 0 when it cannot move.
TEST_F(CursorFixture, CommandsAtTheEdges)
{
    Start();
    EXPECT_EQ(Key(1002), 0) << "previous segment at word 0";
    EXPECT_EQ(At(), std::make_pair(0u, 0u));
    EXPECT_EQ(Key(1014), 0);
    EXPECT_EQ(At(), std::make_pair(0u, 0u)) << "previous sentence in the first one stays";
    Key(1013);
    EXPECT_EQ(At(), std::make_pair(2u, 0u));
    Key(1013);
    EXPECT_EQ(At(), std::make_pair(5u, 0u));
    Key(1001); // into "Kat|ze"
    EXPECT_EQ(At(), std::make_pair(6u, 0u));
    Key(1001);
    EXPECT_EQ(At(), std::make_pair(6u, 1u));
    Key(1013);
    EXPECT_EQ(At(), std::make_pair(6u, 0u)) << "next sentence in the last one: the word's first segment";
    Key(1015);
    EXPECT_EQ(At(), std::make_pair(5u, 0u));
    Key(1014);
    EXPECT_EQ(At(), std::make_pair(2u, 0u));
    EXPECT_EQ(Key(1002), 1);
    EXPECT_EQ(At(), std::make_pair(1u, 0u)) << "back into the last segment of the word before";
    EXPECT_EQ(Key(1005), 1);
    EXPECT_EQ(Key(1005), 0) << "already at the start";

    // The spoken position never moves backwards; from another source it only repaints.
    cursor->SetCursor(4, 0);
    ASSERT_TRUE(cursor->SetTTSPosition(2, 0));
    const size_t placed = ports.placements.size();
    EXPECT_EQ(cursor->Trigger(1012, reading::kSourceSpoken), 0);
    EXPECT_EQ(At(), std::make_pair(4u, 0u));
    EXPECT_EQ(ports.placements.size(), placed) << "a 1012 that does not move only logs";
    ASSERT_TRUE(cursor->SetTTSPosition(6, 9));
    // Segment 9 of "Kat|ze", which has two segments, is clamped to its last segment, 1.
    EXPECT_EQ(cursor->m_nTTSPhonem, 1u) << "beyond the word: its last segment";
    EXPECT_EQ(cursor->Trigger(1012, reading::kSourceSpoken), 1);
    EXPECT_EQ(At(), std::make_pair(6u, 0u));
    // Word 7 is past the last word, so setting the spoken position fails.
    EXPECT_FALSE(cursor->SetTTSPosition(7, 0));
    EXPECT_EQ(Key(1012), 1);
    EXPECT_EQ(At(), std::make_pair(6u, 0u));
    // Two placements: one from the spoken step to word 6, one from the key that repainted without
    // moving.
    EXPECT_EQ(ports.placements.size(), placed + 2);
}

// Pages are 0 for words 0 to 2, 1 for words 3 and 4, and 2 for words 5 and 6. Command 1006 goes to
// the first word of the next page and 1007 to that of the previous page; both report 0 even when
// they move.
TEST_F(CursorFixture, PagesMoveToTheFirstWordOfTheNeighbour)
{
    ports.pageOfWord = {0, 0, 0, 1, 1, 2, 2};
    Start();
    cursor->SetCursor(4, 0);
    EXPECT_EQ(Key(1006), 0);
    EXPECT_EQ(At(), std::make_pair(5u, 0u));
    Key(1006);
    EXPECT_EQ(At(), std::make_pair(5u, 0u)) << "no page after the last";
    Key(1007);
    Key(1007);
    EXPECT_EQ(At(), std::make_pair(0u, 0u));
    EXPECT_EQ(cursor->m_bPageRedraw, 1);
}

// Worked numbers: "Ein" has 500 ms times the word factor 1.5, giving 750, doubled by ", " to 1500.
// "Hund" has no doubling, so it gets 750.
TEST_F(CursorFixture, PacingPeriods)
{
    // Word pacing: ", " doubles the word time.
    Use({{"Ein", ", "}, {"Hund", " "}});
    props.nWortTimeOutFactor = 1.5;
    Start();
    EXPECT_EQ(ports.armed.at(reading::kTimerWord), 1500u);
    Key(1003);
    EXPECT_EQ(ports.armed.at(reading::kTimerWord), 750u);

    // Segment pacing doubles only on the word's last segment.
    props.nJumpMode = 1;
    props.nPhonemTimeoutFactor = 1.0;
    Use({{"Kat|ze", ". "}, {"da", ""}});
    Start();
    // "Kat" gets 200 ms. "ze", the word's last segment before ". ", gets 400.
    EXPECT_EQ(ports.armed.at(reading::kTimerSegment), 200u);
    Key(1001);
    EXPECT_EQ(ports.armed.at(reading::kTimerSegment), 400u);

    struct Case {
        double duration, factor;
        UINT period; // 0: nothing armed
    } const cases[] = {
        {200, 0.3, 60}, {200, 0.01, 10}, {200, std::nan(""), 0}, {200, -1, 0},
        {200, 1e300, 0}, {200, std::numeric_limits<double>::infinity(), 0},
    };
    // 200 × 0.3 gives 60. 200 × 0.01 gives 2, which is raised to a floor of 10. NaN, negative,
    // overflowing and infinite factors give 0, meaning no timer.
    for (const Case& c : cases)
        EXPECT_EQ(CLesenCursor::PacingPeriod(c.duration, c.factor, false), c.period) << c.factor;
    props.nPhonemTimeoutFactor = std::nan("");
    ports.armed.clear();
    // The NaN factor is read from `props` when the cursor steps, so the step leaves the segment
    // timer unarmed.
    Key(1002);
    EXPECT_EQ(ports.armed.count(reading::kTimerSegment), 0u) << "a broken stored factor arms nothing";
}

// Steps the pacing timer makes keep the beat the learner set, however late each one is handled:
// the next one is due a period after this one was due. A step half a period late (the learner
// would see two steps close together), or one made by a key, starts the beat afresh.
TEST_F(CursorFixture, TimedStepsKeepTheBeatHoweverLateTheyRun)
{
    props.nJumpMode = 1;
    props.nPhonemTimeoutFactor = 1.0;
    Use({{"Ka|ter|chen", ""}, {"Ka|ter|chen", ""}, {"Ka|ter|chen", ""}, {"Ka|ter|chen", ""}});
    Start();
    Key(1001);
    // The key restarts the beat, so the next timed step is due one 200 ms period from now.
    uint64_t due = clock.now + 200;
    ASSERT_EQ(ports.armed.at(reading::kTimerSegment), 200u);
    const struct {
        uint64_t late;
        LPARAM source;
        UINT armed;
    } steps[] = {
        {0, reading::kSourceTimer, 200},   {7, reading::kSourceTimer, 193},   {1, reading::kSourceTimer, 199},
        {99, reading::kSourceTimer, 101},  {100, reading::kSourceTimer, 200}, {150, reading::kSourceTimer, 200},
        {3, reading::kSourceTimer, 197},   {50, reading::kSourceKey, 200},    {2, reading::kSourceTimer, 198},
    };
    // Worked numbers: a step 7 ms late arms 193, keeping the beat. At 100 ms late, half the 200 ms
    // period, the beat restarts with 200, and so does any key step. The next due time is the
    // arming moment plus what was armed.
    for (const auto& st : steps) {
        clock.now = due + st.late;
        EXPECT_EQ(cursor->Trigger(1001, st.source), 1);
        EXPECT_EQ(ports.armed.at(reading::kTimerSegment), st.armed) << "late " << st.late;
        due = clock.now + st.armed;
    }
}

// Words and segments have their own durations, so a long one (or one doubled by punctuation)
// before a short one is ordinary. A timed step late by more than the short one's period finds
// the beat's next step in the past: it runs at once, the timer repeating at the short period;
// no step is armed later than the beat, whatever the clock reads (also across 2^32 ms).
TEST_F(CursorFixture, ALateStepArmsTheNextNeitherLaterThanTheBeatNorInThePast)
{
    // The largest value a signed 32-bit int holds, used here as a period.
    constexpr UINT kLargest = 0x7FFFFFFF;
    const struct {
        const char* what;
        int jumpMode;
        UINT longMs, shortMs;
        uint64_t start, late;
        UINT first; // the next step's first expiry
    } cases[] = {
        {"words, later than the short period", 0, 1000, 100, 1'000'000, 200, 0},
        {"segments, later than the short period", 1, 400, 100, 1'000'000, 150, 0},
        {"due just now", 0, 1000, 100, 1'000'000, 100, 0},
        {"on the beat", 0, 1000, 300, 1'000'000, 200, 100},
        {"on time", 1, 400, 100, 1'000'000, 0, 100},
        {"just under half the long period late", 0, 1000, 100, 1'000'000, 499, 0},
        {"half the long period late: afresh", 0, 1000, 100, 1'000'000, 500, 100},
        {"across 2^32 ms", 0, 1000, 300, 0xFFFFFFFFull - 1100, 200, 100},
        {"the largest periods", 0, kLargest, kLargest, 1'000'000, 1000, kLargest - 1000},
        {"the largest before the least", 1, kLargest, 10, 1'000'000, 1000, 0},
    };
    // Worked cases: with a 1000 ms long step fired 200 ms late, the short step was due 100 ms
    // after the long one, at 1100 ms, which is already past at 1200, so it arms 0. With a short
    // period of 300 and 200 ms late, 100 ms remain. From 1,000,000, 500 ms late is half the long
    // period, so the beat restarts at the short period. The 2^32 case fires at 2^32 + 100 and
    // still arms 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.now = c.start;
        props.nJumpMode = c.jumpMode;
        props.nWortTimeOutFactor = 1.0;
        props.nPhonemTimeoutFactor = 1.0;
        Use({{"Schmet", " "}, {"da", " "}, {"da", ""}});
        // The first word and its first segment get the long time and all later ones the short
        // time. Either pacing mode then steps from long to short, and factors of 1.0 keep the
        // periods equal to these times.
        text.m_pWort[0].m_TimeOut = c.longMs;
        text.m_pWort[0].m_pPhonem[0].m_nTimeOut = c.longMs;
        for (UINT i = 1; i < text.m_nWort; ++i) {
            text.m_pWort[i].m_TimeOut = c.shortMs;
            text.m_pWort[i].m_pPhonem[0].m_nTimeOut = c.shortMs;
        }
        const UINT timer = c.jumpMode ? reading::kTimerSegment : reading::kTimerWord;
        cursor->Trigger(1008, reading::kSourceStart);
        ASSERT_EQ(ports.armed.at(timer), c.longMs);
        clock.now += c.longMs + c.late;
        // 1003 steps a word under word pacing and 1001 a segment under segment pacing, each from
        // the timer source so the beat rule applies.
        ASSERT_EQ(cursor->Trigger(timer == reading::kTimerWord ? 1003 : 1001, reading::kSourceTimer), 1);
        EXPECT_EQ(ports.armed.at(timer), c.first);
        EXPECT_EQ(ports.periods.at(timer), c.shortMs) << "the timer repeats at the word's own period";
    }
}

// Mode 2 marks the presegment block with the silent frame and mode 3 with the grey cursor. The
// block "Ab|ra" is walked once marked and once unmarked before the cursor moves on to "ham".
TEST_F(CursorFixture, PresegmentBlocksAreWalkedTwice)
{
    for (int mode : {2, 3}) {
        props.m_bUseSecondLoopForPresegments = mode;
        Use({{"Ab|ra|ham", ""}, {"da", ""}});
        text.m_pWort[0].m_pPhonem[0].m_bPresegment = 1; // "Ab" and "ra" form a block
        Start();
        auto shown = [&] { return mode == 2 ? ports.frame : ports.grey; };
        std::vector<std::tuple<UINT, UINT, int>> walk;
        walk.push_back({cursor->m_nAktWort, cursor->m_nAktPhonem, shown()});
        for (int i = 0; i < 4; ++i) {
            Key(1001);
            walk.push_back({cursor->m_nAktWort, cursor->m_nAktPhonem, shown()});
        }
        const std::vector<std::tuple<UINT, UINT, int>> expected = {
            {0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
        EXPECT_EQ(walk, expected) << "mode " << mode;
        // The port not used by the mode was last passed 0. In mode 2 the grey cursor is never
        // called from its initial -1 within that run.
        EXPECT_EQ(mode == 2 ? ports.grey : ports.frame, 0);
    }
}

// Under the timer, the step past the one word sets m_bFinished and posts the end hint. With hint 2
// reported, the next timer step posts close.
TEST_F(CursorFixture, TheEndUnderTimersAndKeys)
{
    // Timer: the step past the end shows the hint, the next one closes.
    props.nJumpMode = 1;
    Use({{"Ja", "."}});
    Start();
    EXPECT_EQ(cursor->Trigger(1001, reading::kSourceTimer), 1);
    EXPECT_EQ(cursor->m_bFinished, 1);
    EXPECT_EQ(ports.notices, std::vector<WPARAM>{reading::kNotifyEndHint});
    ports.hint = 2;
    cursor->Trigger(1001, reading::kSourceTimer);
    EXPECT_EQ(ports.notices.back(), reading::kNotifyClose);

    // Keys: a click only logs, the next key closes.
    props.nJumpMode = 0;
    Use({{"Ja", "."}, {"Nein", "."}});
    ports.notices.clear();
    ports.hint = 0;
    Start();
    // With keys, the second forward key past the last word returns 0 and posts only the end hint.
    // A later click adds no notice, and only the next key closes.
    EXPECT_EQ(Key(1003), 1);
    EXPECT_EQ(Key(1003), 0);
    EXPECT_EQ(ports.notices, std::vector<WPARAM>{reading::kNotifyEndHint});
    ports.hint = 2;
    cursor->Trigger(1000, reading::kSourceLeftClick);
    EXPECT_EQ(ports.notices.size(), 1u);
    Key(1004);
    EXPECT_EQ(ports.notices.back(), reading::kNotifyClose);
    // The closing key leaves the cursor on the last word; it does not move it.
    EXPECT_EQ(At(), std::make_pair(1u, 0u)) << "the cursor is not placed after the end";
}

TEST_F(CursorFixture, EmptyTextsAndWordsWithoutSegments)
{
    // An empty text is not finished by the start alone; the first forward step finishes it.
    Use({});
    Start();
    EXPECT_EQ(cursor->m_bFinished, 0);
    Key(1001);
    EXPECT_EQ(cursor->m_bFinished, 1) << "a text without words ends at its first forward step";

    Use({{"Ja", " "}, {"da", ""}});
    // Word 0 is replaced by a word with no segments and a null segment array. One forward step
    // leaves it for word 1, and one back step returns to (0, 0).
    text.m_pWort[0] = CWort(0u, static_cast<const CPhonem*>(nullptr));
    props.nJumpMode = 1;
    Start();
    EXPECT_EQ(Key(1001), 1);
    EXPECT_EQ(At(), std::make_pair(1u, 0u)) << "a word without segments steps like its last segment";
    Key(1002);
    EXPECT_EQ(At(), std::make_pair(0u, 0u));
}

TEST_F(CursorFixture, DelayedBeepIsArmedByForwardStepsAndDroppedByAnyTrigger)
{
    // 5 arms the beep timer at 500 ms, so the setting counts tenths of a second.
    props.bDelayedBeep = 5;
    Start();
    Key(1003);
    EXPECT_EQ(ports.armed.at(reading::kTimerBeep), 500u);
    // Any accepted trigger drops an armed beep, here a backward key step.
    Key(1004);
    EXPECT_EQ(ports.armed.count(reading::kTimerBeep), 0u);
    Key(1003);
    // Command 1010 from the timer source sounds the beep once; the beep is counted on the ports.
    cursor->Trigger(1010, reading::kSourceTimer);
    EXPECT_EQ(ports.beeps, 1);
}

} // namespace
