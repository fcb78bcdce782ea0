// The recorded voice's play list on the null output, driven by the virtual clock: what each mode
// builds, the messages the client gets while it plays, background loading and failures.
#include "TalkoraTestSupport.h"

#include "talkora/MCIHelperDlg.h"
#include "core/classes/values/CoreException.h"
#include "platform/ui/VirtualClock.h"
#include "outside/onsetfilter/testing/RegisterOnsetFilter.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <functional>

using namespace talkora_test;

namespace {

// The suite shares one fixture voice, built once, and each test gets its own speech object on a
// virtual clock.
class PlayList : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before any player exists, so every player in the suite writes to the null output.
        setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
        s_voice = new FixtureVoice(0.2);
    }
    static void TearDownTestSuite()
    {
        delete s_voice;
        s_voice = nullptr;
    }

    void SetUp() override
    {
        tts.SetVoice("Halvard");
        ASSERT_EQ(tts.LoadVoice(s_voice->Path()), 1);
        tts.SetReadMode(TTS_READMODE_3);
        // Passes the fixture as the user pointer, which is how the static OnMessage reaches codes
        // and hashRecords.
        tts.SetMessageHandler(&PlayList::OnMessage, this, 0);
    }

    static long OnMessage(void*, void* user, TTS_CALLBACKMSG* message, DWORD)
    {
        auto* self = static_cast<PlayList*>(user);
        self->codes.push_back(message->dwMsg);
        // For message 7004 the record pointed to by pData is checked at byte offset 24, and
        // records holding 0x23 there are counted. A null pData counts nothing.
        if (message->dwMsg == 7004) {
            const auto* record = static_cast<const BYTE*>(message->pData);
            self->hashRecords += record && record[24] == 0x23 ? 1 : 0;
        }
        return 0;
    }

    // Lets time pass until the play list has ended (7001) or the limit is reached.
    void PlayToEnd(uint64_t limitMs = 10000)
    {
        // Counts 10 ms per Tick and stops early once the last code seen is 7001. The default limit
        // allows at most 1000 ticks.
        for (uint64_t t = 0; t < limitMs && (codes.empty() || codes.back() != 7001); t += 10)
            Tick(clock);
    }

    std::vector<CString> Titles() const
    {
        std::vector<CString> titles;
        for (const CString& item : tts.m_pPlayer->Items()) {
            const int slash = item.ReverseFind('/');
            // Keeps the text between the last '/' and ".mp3": ".../SI12/SI1235.1.mp3" gives
            // "SI1235.1".
            titles.push_back(item.Mid(slash + 1, item.Find(".mp3") - slash - 1));
        }
        return titles;
    }

    static FixtureVoice* s_voice;
    pellix::ui::VirtualClock clock;
    TestTTS tts;
    std::vector<DWORD> codes;
    int hashRecords = 0;
};

FixtureVoice* PlayList::s_voice = nullptr;

using TitleList = std::vector<CString>;

TEST_F(PlayList, ModesBuildTheirItems)
{
    struct Case {
        int mode;
        int arg;
        const char* text;
        TitleList titles;
    } cases[] = {
        {0, -1, "ha|se", {"W0002"}},
        {1, -1, "ha|se", {"SI1235.1", "SI1234.2"}},
        {1, -1, "ha|se~haus~ weg. ", {"SI1235.1", "SI1234.2", "W0001", "W0003"}},
        {2, -1, "der ball ist rot der baum", {"S0001.1", "S0001.2", "S0001.3"}},
        {6, 2, "der ball ist rot der baum", {"S0001.2"}},
        {3, -1, "haus \xA7 rot#", {"W0001", "W0008"}},
        {22, -1, "haus", {"W0001"}},
        {4, -1, "haus ball baum", {"W0001"}}, // the first word only
    };
    for (const Case& c : cases) {
        tts.SetWaveModes(c.mode, c.mode);
        try {
            // A failed build throws an MFC-style exception pointer, which is reported and then
            // freed with Delete().
            EXPECT_EQ(tts.SetText(c.text, 0, nullptr, 0, c.arg), 1) << c.mode;
        } catch (CException* e) {
            ADD_FAILURE() << "mode " << c.mode << ": " << e->GetErrorMessage().GetString() << " / "
                          << tts.m_strLastError.GetString();
            e->Delete();
        }
        EXPECT_EQ(Titles(), c.titles) << "mode " << c.mode << ": " << c.text;
    }
}

TEST_F(PlayList, StepsReportEachItem)
{
    tts.SetWaveModes(1, 1);
    tts.SetText("ha|se");
    EXPECT_EQ(tts.Speek(1), 1);
    PlayToEnd();
    // Two syllable items end in 7001, and exactly one 7004 record carries the byte counted in
    // OnMessage. m_bDone is set at the end.
    EXPECT_EQ(codes, (std::vector<DWORD>{7009, 7009, 7004, 7014, 7001}));
    EXPECT_EQ(hashRecords, 1);
    EXPECT_EQ(tts.m_bDone, 1);

    // Sentence parts: the last item ends with 7001.
    codes.clear();
    tts.SetWaveModes(2, 2);
    tts.SetText("der ball ist rot der baum");
    tts.Speek();
    PlayToEnd();
    EXPECT_EQ(codes, (std::vector<DWORD>{7009, 7009, 7003, 7014, 7003, 7014, 7001}));

    // An empty list gives only 7001.
    codes.clear();
    tts.SetText("");
    tts.Speek();
    PlayToEnd();
    // Speaking an empty list still ends with 7001, so a client waiting for the end is released.
    EXPECT_EQ(codes, (std::vector<DWORD>{7001}));
}

TEST_F(PlayList, StopSilencesTheClientUntilSpeek)
{
    tts.SetWaveModes(1, 1);
    tts.SetText("ha|se");
    tts.Speek();
    Tick(clock);
    // Stop(1) after one tick: only the two 7009 already delivered remain, and no message follows
    // until Speek is called again.
    tts.Stop(1);
    PlayToEnd(1000);
    EXPECT_EQ(codes, (std::vector<DWORD>{7009, 7009}));
    tts.Speek();
    PlayToEnd();
    EXPECT_EQ(codes.back(), 7001u);
    EXPECT_GT(codes.size(), 2u);
}

TEST_F(PlayList, WithoutAutoStepEachItemWaitsForPause0)
{
    tts.SetWaveModes(1, 1);
    tts.SetText("ha|se");
    // Without auto step, the player stops after the first item's 7004 and moves on only when
    // Pause(0) is called.
    tts.DisableWaveAutoStep();
    tts.Speek();
    Tick(clock, 200);
    EXPECT_EQ(codes, (std::vector<DWORD>{7009, 7009, 7004}));
    EXPECT_EQ(tts.Pause(0), 1);
    PlayToEnd();
    EXPECT_EQ(codes.back(), 7001u);
}

TEST_F(PlayList, BackgroundLoadTwoWordsThenOnePerTick)
{
    tts.SetWaveModes(8, 8);
    tts.SetText("haus ball baum rot weg");
    // Mode 8 loads two words inside SetText and the rest in the background: Settle adds one word,
    // and each further 10 ms adds one more until all 5 are in.
    EXPECT_EQ(tts.GetNTokenToSpeek(), 2);
    EXPECT_EQ(tts.GetIsLoading(), 1);
    clock.Settle();
    std::vector<int> counts{tts.GetNTokenToSpeek()};
    for (int i = 0; i < 3; ++i) {
        clock.Advance(10);
        counts.push_back(tts.GetNTokenToSpeek());
    }
    EXPECT_EQ(counts, (std::vector<int>{3, 4, 5, 5}));
    EXPECT_EQ(tts.GetIsLoading(), 0);

    // Stopping ends a load; a start plays only what was loaded.
    tts.SetText("haus ball baum rot weg");
    // Stop(0) ends the background load, so the count stays at the two loaded inside SetText.
    tts.Stop(0);
    EXPECT_EQ(tts.GetIsLoading(), 0);
    clock.Advance(100);
    EXPECT_EQ(tts.GetNTokenToSpeek(), 2);
}

TEST_F(PlayList, BackgroundLoadFailureEndsTheLoad)
{
    tts.SetWaveModes(8, 8);
    // The third word cannot be loaded, so loading ends with the two words before it and the
    // loader's failure text.
    tts.SetText("haus ball kaputt rot");
    clock.Advance(50);
    EXPECT_EQ(tts.GetIsLoading(), 0);
    EXPECT_EQ(tts.GetNTokenToSpeek(), 2);
    EXPECT_EQ(tts.m_strLastError, "m_multiMP3.LoadFile(file)");
}

TEST_F(PlayList, BuildFailuresReachTheClient)
{
    tts.SetWaveModes(0, 0);
    for (const char* text : {"unbekannt", "kaputt"}) {
        CString message;
        try {
            tts.SetText(text);
        } catch (CException* e) {
            message = e->GetErrorMessage();
            e->Delete();
        }
        // An unknown word and a file that fails to load reach the caller as different exception
        // texts.
        EXPECT_EQ(message, CString(text) == "kaputt" ? "m_multiMP3.LoadFile(file)" : "Audiodaten nicht gefunden");
    }
    TestTTS fresh; // read mode 0: every lookup fails
    fresh.SetVoice("Halvard");
    fresh.LoadVoice(s_voice->Path());
    EXPECT_THROW(
        try { fresh.SetText("haus"); } catch (CException* e) {
            e->Delete();
            throw 1;
        },
        int);
}

TEST_F(PlayList, ItemThatCannotStartCountsAsFinished)
{
    ASSERT_TRUE(pellix::onsetfilter::testing::RegisterOnsetFilter());
    // With the onset stage in the graph, one item of "acht~haus" fails to start and is treated as
    // finished. The client sees the same codes as in a normal two-item run.
    ASSERT_EQ(tts.m_pPlayer->Player().SetGain(1.0), 1);
    tts.SetWaveModes(0, 0);
    tts.SetText("acht~haus");
    tts.Speek();
    PlayToEnd();
    EXPECT_EQ(codes, (std::vector<DWORD>{7009, 7009, 7003, 7014, 7001}));
}

TEST_F(PlayList, StartAfterCacheCleanupEndsAtOnce)
{
    tts.SetWaveModes(1, 1);
    tts.SetText("ha|se");
    // CacheCleanup(0, 1) returns 2 here. After it, Speek ends at once with 7001.
    EXPECT_EQ(tts.CacheCleanup(0, 1), 2);
    tts.Speek();
    PlayToEnd(1000);
    EXPECT_EQ(codes, (std::vector<DWORD>{7001}));
}

TEST_F(PlayList, SegmentCursor)
{
    tts.SetWaveModes(2, 2);
    tts.SetText("der ball ist rot der baum");
    // Starting at part 2 skips part 1, so the opening 7009 pair and the first 7003 are never sent.
    EXPECT_EQ(tts.SetNActiveSegment(2), 1);
    EXPECT_EQ(tts.GetNActiveSegment(), 2);
    tts.Speek();
    PlayToEnd();
    EXPECT_EQ(codes, (std::vector<DWORD>{7014, 7003, 7014, 7001}));
    // There are three parts, so 4 is refused. 0 is accepted and resets the cursor to -1.
    EXPECT_EQ(tts.SetNActiveSegment(4), 0);
    EXPECT_EQ(tts.SetNActiveSegment(0), 1);
    EXPECT_EQ(tts.GetNActiveSegment(), -1);
}

TEST_F(PlayList, SingleLetterPlaysItsFurtherFile)
{
    tts.SetWaveModes(0, 0);
    tts.SetText("b");
    EXPECT_EQ(Titles(), TitleList{"W0005"});
    // A single letter plays W0005 by default and W0004 once SetEinzelBuchstabenMode(1) is set.
    tts.SetEinzelBuchstabenMode(1);
    tts.SetText("b");
    EXPECT_EQ(Titles(), TitleList{"W0004"});
}

// A step first waits for the word still playing, and the wait runs other messages: a new text,
// a stop or the end of the player may come meanwhile, and the step must not play (or read) the
// item it took from the list before.
class PlayListWhileAStepWaits : public PlayList {
protected:
    void SetUp() override
    {
        PlayList::SetUp();
        // Mode 22 makes each SetText one recording per word.
        tts.SetWaveModes(22, 22); // one recording per word, as the word exercises speak
    }
    static void Speak(CTTS& tts, const char* word)
    {
        try {
            // A text with no recording throws from SetText. The exception is swallowed here, so
            // the call leaves the object as the failure left it.
            if (tts.SetText(word))
                tts.Speek();
        } catch (CException* e) {
            e->Delete(); // no recording of this word
        }
    }
    // "haus" plays; "weg" comes while it plays, and its step waits; `meanwhile` runs during that
    // wait. The result: the handle of "haus", current while "weg" waited.
    ULONGLONG WhileWegWaits(CTTS& speaker, const std::function<void()>& meanwhile)
    {
        Speak(speaker, "haus");
        Tick(clock, 5);
        const ULONGLONG haus = speaker.m_pPlayer->GetCurrentHandle();
        Speak(speaker, "weg");
        // Queued on the Qt event loop, so meanwhile runs from inside the message processing of the
        // waiting step, not before it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), meanwhile, Qt::QueuedConnection);
        return haus;
    }
    static long Count(const std::vector<DWORD>& codes, DWORD code)
    {
        return std::count(codes.begin(), codes.end(), code);
    }
};

TEST_F(PlayListWhileAStepWaits, ATextWithoutRecordingEndsTheStep)
{
    // The new text has no recording: the list ends empty, "weg" never starts, and the client still
    // gets 7001.
    const ULONGLONG haus = WhileWegWaits(tts, [this] { Speak(tts, "unbekannt"); });
    Tick(clock, 100);
    EXPECT_EQ(tts.m_pPlayer->GetNItems(), 0);
    EXPECT_EQ(tts.m_pPlayer->GetCurrentHandle(), haus); // "weg" was not started
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), 7001u);
}

TEST_F(PlayListWhileAStepWaits, ASpokenTextPlaysOnceAfterTheWaitingStep)
{
    const ULONGLONG haus = WhileWegWaits(tts, [this] { Speak(tts, "rot"); });
    // Ticks until "haus" is gone, no word is in process and the last code is 7001. At most 1000
    // ticks are allowed.
    for (int i = 0; i < 1000 && (tts.m_pPlayer->GetCurrentHandle() == haus || tts.m_pPlayer->GetIsAktWordInProcess() ||
                                 codes.back() != 7001);
         ++i)
        Tick(clock);
    EXPECT_EQ(Titles(), TitleList{"W0008"});
    EXPECT_NE(tts.m_pPlayer->GetCurrentHandle(), haus);
    // Two for "haus", one for the start of "weg", two for "rot": started once.
    EXPECT_EQ(Count(codes, 7009), 5);
    EXPECT_EQ(codes.back(), 7001u);
}

TEST_F(PlayListWhileAStepWaits, AStopKeepsTheTakenItemSilent)
{
    const ULONGLONG haus = WhileWegWaits(tts, [this] { tts.Stop(1); });
    Tick(clock, 100);
    EXPECT_EQ(tts.m_pPlayer->GetCurrentHandle(), haus);
    // After the stop, no message follows the three 7009 already sent.
    EXPECT_EQ(codes, (std::vector<DWORD>{7009, 7009, 7009}));
}

TEST_F(PlayListWhileAStepWaits, ThePlayerMayGoMeanwhile)
{
    auto* other = new TestTTS;
    other->SetVoice("Halvard");
    ASSERT_EQ(other->LoadVoice(s_voice->Path()), 1);
    other->SetReadMode(TTS_READMODE_3);
    other->SetWaveModes(22, 22);
    const HWND window = other->m_pPlayer->GetSafeHwnd();
    // The object is deleted from inside its own waiting step. The test passes only if the step
    // touches nothing of it afterwards and its player window is gone.
    WhileWegWaits(*other, [other] { delete other; });
    Tick(clock, 100);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(PlayList, EveryObjectDeletesItsOwnPlayer)
{
    auto* other = new TestTTS;
    other->SetVoice("Halvard");
    HWND window = other->m_pPlayer->GetSafeHwnd();
    EXPECT_TRUE(IsWindow(window));
    // Each speech object owns its player window, which is destroyed with the object even while
    // other instances exist.
    delete other; // not the last instance: this fixture's object lives on
    EXPECT_FALSE(IsWindow(window));
}

} // namespace
