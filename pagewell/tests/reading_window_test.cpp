// The reading window on the offscreen platform with a virtual clock: a three-word text read by
// timer and by keys, pause, measurements, the tool bar's place in the sequence, the delayed beep,
// a recording that cannot start; and the text loading (file and homework frame).
#include "pagewell/tests/ReadingWindowFixture.h"
#include "platform/media/AudioInput.h"

#include <QDir>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

using namespace reading_test;

namespace {

// A window whose next `lateSteps` timed steps are handled late, as on a busy machine: `busy` runs
// (and moves the clock) before each of them.
struct BusyWindow : TestWindow {
    std::function<void()> busy;
    int lateSteps = 0;
    int TriggerHandler(WPARAM command, LPARAM source) override
    {
        if (source == reading::kSourceTimer && lateSteps > 0 && busy) {
            --lateSteps;
            busy();
        }
        return TestWindow::TriggerHandler(command, source);
    }
};

// Saves the words with each word and its segments lasting durationOf(word index) ms.
void WriteTimed(const std::string& path, const Words& words, const std::function<UINT(UINT)>& durationOf)
{
    CLesenbase text;
    FillText(text, words);
    text.m_TextID.CoCreateGuid();
    for (UINT i = 0; i < text.m_nWort; ++i) {
        text.m_pWort[i].m_TimeOut = durationOf(i);
        for (UINT k = 0; k < text.m_pWort[i].m_nPhoneme; ++k)
            text.m_pWort[i].m_pPhonem[k].m_nTimeOut = durationOf(i);
    }
    ASSERT_EQ(text.Save(path.c_str()), 0);
}

TEST_F(WindowFixture, PacedStepsComeOnTimeAndTheEndClosesOnePeriodLater)
{
    TestWindow window;
    const CTextProp props = Props(1);
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    std::vector<UINT> words;
    const INT_PTR result = Run(window, [&](TestWindow& w) {
        EXPECT_EQ(w.GetTextCtrl().GetHinweisText(), 0);
        clock.Advance(499);
        words.push_back(w.GetAktWord());
        clock.Advance(1);
        words.push_back(w.GetAktWord());
        clock.Advance(500);
        words.push_back(w.GetAktWord());
        // "bellt." waits twice as long; the step past it shows the end hint.
        clock.Advance(999);
        EXPECT_EQ(w.GetTextCtrl().GetHinweisText(), 0);
        clock.Advance(1);
        EXPECT_EQ(w.GetTextCtrl().GetHinweisText(), 2);
        EXPECT_FALSE(w.cancelled);
        clock.Advance(1000);
        EXPECT_TRUE(w.cancelled) << "the next expiry closes";
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(words, (std::vector<UINT>{0, 1, 2}));
    // Time marks only: one mark with time 0 per cursor position.
    const CWaveWithTags& wave = window.GetAktStatistik()->GetWave();
    ASSERT_EQ(wave.GetNumberOfTags(), 3);
    for (POSITION pos = wave.GetTagHeadPosition(); pos;)
        EXPECT_EQ(wave.GetNextTag(pos)->m_nSample, 0u);
}

// The machine is busy when a long word's step falls due, longer than the next word lasts: that
// word's step, already due by the beat, runs at once, and the end after it is still shown a full
// period before the window closes.
TEST_F(WindowFixture, AStepHandledLateBeforeAShortWordRunsTheNextAtOnce)
{
    const UINT durations[] = {500, 100}; // the comma doubles the first
    WriteTimed(file, {{"Schmetterlinge", ", "}, {"da", ""}}, [&](UINT i) { return durations[i]; });
    BusyWindow window;
    const CTextProp props = Props(1);
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    window.busy = [&] { clock.Advance(300); };
    window.lateSteps = 1;
    const INT_PTR result = Run(window, [&](TestWindow& w) {
        clock.Advance(1000); // due; handled 300 ms late
        EXPECT_EQ(w.GetAktWord(), 1u);
        EXPECT_EQ(w.GetTextCtrl().GetHinweisText(), 0);
        clock.Advance(10); // the timer's least period
        EXPECT_EQ(w.GetTextCtrl().GetHinweisText(), 2) << "the step past \"da\" came at once";
        clock.Advance(99);
        EXPECT_FALSE(w.cancelled) << "the end is shown for the word's own period";
        clock.Advance(1);
        EXPECT_TRUE(w.cancelled);
    });
    EXPECT_EQ(result, IDCANCEL);
}

// Each timed step is handled a few milliseconds late, as on a busy machine: over a minute of
// words of different lengths every step still comes on the beat, none drifts later.
TEST_F(WindowFixture, AMinuteOfLateStepsKeepsTheBeat)
{
    const UINT durations[] = {500, 300, 200}; // the comma after the first doubles it
    Words words;
    for (int i = 0; i < 200; ++i)
        words.emplace_back(i % 3 == 0 ? "Schmetterlinge" : "da", i % 3 == 0 ? ", " : " ");
    WriteTimed(file, words, [&](UINT i) { return durations[i % 3]; });
    BusyWindow window;
    const CTextProp props = Props(1);
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    window.busy = [&] { clock.Advance(7); };
    window.lateSteps = INT_MAX;
    Run(window, [&](TestWindow& w) {
        const uint64_t start = clock.NowMs();
        uint64_t due = start;
        for (UINT word = 0; due - start < 60'000; ++word) {
            due += word % 3 == 0 ? 1000 : durations[word % 3];
            clock.Advance(due - 1 - clock.NowMs());
            ASSERT_EQ(w.GetAktWord(), word) << "at " << due - 1 - start << " ms";
            clock.Advance(1 + 7);
            ASSERT_EQ(w.GetAktWord(), word + 1) << "at " << due + 7 - start << " ms";
        }
        window.lateSteps = 0;
        Press(w, Qt::Key_Escape);
    });
}

// What the learner does while a late step's next one waits for the timer's least period: the
// window closed by Esc gets no step afterwards, a pause holds the reading and goes on at the
// word's own pace, and the reading bar starts the word's period afresh when it closes.
TEST_F(WindowFixture, WhatTheLearnerDoesWhileALateStepCatchesUp)
{
    WriteTimed(file, {{"Schmetterlinge", ", "}, {"da", " "}, {"da", " "}, {"da", " "}, {"da", ""}},
               [](UINT i) { return i == 0 ? 500u : 100u; }); // the comma doubles the first
    const struct {
        const char* what;
        std::function<void(WindowFixture&, TestWindow&)> meanwhile;
    } cases[] = {
        {"Esc",
         [](WindowFixture&, TestWindow& w) {
             Press(w, Qt::Key_Escape);
             EXPECT_TRUE(w.cancelled);
         }},
        {"pause",
         [](WindowFixture& f, TestWindow& w) {
             Press(w, Qt::Key_Pause);
             f.Drain();
             f.clock.Advance(2000);
             EXPECT_EQ(w.GetAktWord(), 1u) << "the pause holds";
             Press(w, Qt::Key_Pause);
             f.Drain();
             f.clock.Advance(100);
             EXPECT_EQ(w.GetAktWord(), 2u) << "one step within the word's period, no burst";
             f.clock.Advance(100);
             EXPECT_EQ(w.GetAktWord(), 3u);
             Press(w, Qt::Key_Escape);
         }},
        {"the reading bar",
         [](WindowFixture& f, TestWindow& w) {
             Press(w, Qt::Key_Control);
             f.Drain();
             EXPECT_EQ(w.barRuns, 1);
             f.clock.Advance(99);
             EXPECT_EQ(w.GetAktWord(), 1u) << "the word's full period after the bar";
             f.clock.Advance(1);
             EXPECT_EQ(w.GetAktWord(), 2u);
             f.clock.Advance(100);
             EXPECT_EQ(w.GetAktWord(), 3u);
             Press(w, Qt::Key_Escape);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BusyWindow window;
        const CTextProp props = Props(1);
        ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
        window.busy = [&] { clock.Advance(300); };
        window.lateSteps = 1;
        const INT_PTR result = Run(window, [&](TestWindow& w) {
            clock.Advance(1000); // due; handled 300 ms late, the next word already due
            ASSERT_EQ(w.GetAktWord(), 1u);
            c.meanwhile(*this, w);
        });
        EXPECT_EQ(result, IDCANCEL);
        const UINT word = window.GetAktWord();
        clock.Advance(1000); // nothing fires into the closed window
        EXPECT_EQ(window.GetAktWord(), word);
    }
}

TEST_F(WindowFixture, PauseHoldsTheTimerAndTheStatusLineSaysSo)
{
    TestWindow window;
    const CTextProp props = Props(1);
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    Run(window, [&](TestWindow& w) {
        EXPECT_EQ(w.Status(), Text(28708));
        Press(w, Qt::Key_Pause);
        Drain();
        EXPECT_EQ(w.Status(), Text(28716));
        clock.Advance(2000);
        EXPECT_EQ(w.GetAktWord(), 0u);
        Press(w, Qt::Key_Pause);
        Drain();
        EXPECT_EQ(w.Status(), Text(28708));
        clock.Advance(500);
        EXPECT_EQ(w.GetAktWord(), 1u) << "the timer kept its beat";
        Press(w, Qt::Key_Escape);
    });
}

// Keys from the keyboard reach the window through the control with the focus (the page), which
// leaves them to the window: each is taken once, so Pause pauses and Page Down turns one page.
TEST_F(WindowFixture, KeysThroughTheFocusedPageAreTakenOnce)
{
    Words words;
    for (int i = 0; i < 600; ++i)
        words.emplace_back(i % 2 ? "Katze" : "Hund", " ");
    Write(file, words);
    TestWindow window;
    const CTextProp props = Props(1);
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    Run(window, [&](TestWindow& w) {
        for (int i = 0; i < 100 && QApplication::focusWidget() != w.GetTextCtrl().GetWidget(); ++i)
            QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, w.GetTextCtrl().GetWidget());
        auto key = [&](int k) {
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(type, k, Qt::NoModifier);
                QApplication::sendEvent(focus, &e);
            }
            Drain();
        };
        key(Qt::Key_Pause);
        EXPECT_EQ(w.Status(), Text(28716));
        clock.Advance(300);
        const int first = w.GetTextCtrl().GetPrintPageFromWord(0);
        const int second = w.GetTextCtrl().GetFirstWordFromPage(first + 1);
        ASSERT_GT(w.GetTextCtrl().GetFirstWordFromPage(first + 2), second) << "three pages at least";
        key(Qt::Key_PageDown);
        EXPECT_EQ(w.GetAktWord(), static_cast<UINT>(second));
        clock.Advance(2000);
        EXPECT_EQ(w.GetAktWord(), static_cast<UINT>(second)) << "still paused";
        key(Qt::Key_Pause);
        EXPECT_EQ(w.Status(), Text(28708));
        key(Qt::Key_Escape);
    });
    EXPECT_TRUE(window.cancelled);
}

// The page never covers the hint line above it or the author's note below it, also where the
// screen's margins are narrower than those lines (the least margin, as on a 1280x800 screen).
TEST_F(WindowFixture, ThePageLeavesTheHintLineAndTheNoteWhole)
{
    struct NarrowMargins : TestWindow {
        NarrowMargins() { m_nRandVertikal = 10; }
    } window;
    const CTextProp props = Props(1);
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    window.SetAutorenhinweis("Kurze Geschichten");
    Run(window, [&](TestWindow& w) {
        CRect page, hint, note;
        w.GetTextCtrl().GetWindowRect(&page);
        w.GetDlgItem(CLesenReadOnly2::kIdStatus)->GetWindowRect(&hint);
        w.GetDlgItem(CLesenReadOnly2::kIdNote)->GetWindowRect(&note);
        EXPECT_GE(page.top, hint.bottom);
        EXPECT_LE(page.bottom, note.top);
        Press(w, Qt::Key_Escape);
    });
}

TEST_F(WindowFixture, SpaceAfterAContrastStepStartsANewMeasurement)
{
    TestWindow window;
    const CTextProp props = Props(0);
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    Run(window, [&](TestWindow& w) {
        clock.Advance(300);
        EXPECT_EQ(w.GetTextCtrl().TestTextPropChanged(w.GetAktStatistik()->GetTextProperties()), 0)
            << "without a change Space only moves";
        for (int i = 0; i < 3; ++i) {
            Press(w, Qt::Key_Down);
            EXPECT_EQ(w.GetKontrastHinweis(), 1);
            Press(w, Qt::Key_Space);
            Drain();
        }
        EXPECT_EQ(w.GetTextProp().bKontrast, 40);
        EXPECT_EQ(w.GetAktWord(), 2u) << "the replayed Space moved after each new measurement";
        Press(w, Qt::Key_Up);
        clock.Advance(1000);
        EXPECT_EQ(w.GetKontrastHinweis(), 0) << "the white background lasts one second";
        Press(w, Qt::Key_Escape);
    });
    ASSERT_EQ(window.GetStatistikCount(), 4);
    std::set<CString> ids;
    for (POSITION pos = window.GetStatistikStartPosition(); pos;)
        ids.insert(window.GetNextStatistik(pos)->GetMessungID().ConvertIDToString());
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(WindowFixture, TheBarAtTheStartHoldsEverythingUntilItCloses)
{
    TestWindow window;
    const CTextProp props = Props(1);
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    window.openBarAtStart = 1;
    window.bar = [&](TestWindow& w) {
        clock.Advance(3000);
        Press(w, Qt::Key_Right);
        Drain();
        EXPECT_EQ(w.GetAktWord(), 0u);
        EXPECT_EQ(w.GetAktStatistik()->GetCount(), 0u) << "no trigger was handled";
        return INT_PTR(IDOK);
    };
    Run(window, [&](TestWindow& w) {
        EXPECT_EQ(w.barRuns, 1);
        clock.Advance(499);
        EXPECT_EQ(w.GetAktWord(), 0u);
        clock.Advance(1);
        EXPECT_EQ(w.GetAktWord(), 1u) << "pacing starts when the bar closes";
        Press(w, Qt::Key_Escape);
    });

    // "Ende" in the bar closes the reading window too.
    TestWindow ended;
    ASSERT_EQ(ended.Load(file.c_str(), &props, ""), 0);
    ended.bar = [](TestWindow&) { return INT_PTR(IDCANCEL); };
    EXPECT_EQ(Run(ended, [&](TestWindow& w) {
                  Press(w, Qt::Key_Control);
                  EXPECT_TRUE(w.cancelled);
              }),
              IDCANCEL);
}

TEST_F(WindowFixture, APendingBeepIsSilencedByTheNextKey)
{
    TestWindow window;
    CTextProp props = Props(0);
    props.bDelayedBeep = 5;
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    Run(window, [&](TestWindow& w) {
        clock.Advance(300);
        Press(w, Qt::Key_Right);
        clock.Advance(300);
        Press(w, Qt::Key_Left);
        clock.Advance(1000);
        EXPECT_EQ(beeper.beeps, 0);
        Press(w, Qt::Key_Right);
        clock.Advance(500);
        EXPECT_EQ(beeper.beeps, 1);
        Press(w, Qt::Key_Escape);
    });
}

TEST_F(WindowFixture, AFailedRecordingStartIsShownOnceAndKeyboardModeStays)
{
    // No input device: the recording cannot start.
    pellix::media::SetAudioBackend(
        std::make_shared<pellix::media::ScriptedAudioBackend>(std::vector<pellix::media::ScriptedAudioBackend::Device>{}, std::nullopt));
    struct Restore {
        ~Restore() { pellix::media::SetAudioBackend(nullptr); }
    } restore;
    for (const QString& folder : {dir.path(), QString()}) {
        sink.Clear();
        TestWindow window;
        CTextProp props = Props(0);
        props.nRecogniserMode = 0x100;
        props.bEnableKeyBoard = 0;
        ASSERT_EQ(window.Load(file.c_str(), &props, folder.toUtf8().constData()), 0);
        EXPECT_TRUE(sink.shown().empty()) << "nothing starts before the window exists";
        Run(window, [&](TestWindow& w) {
            ASSERT_EQ(sink.shown().size(), 1u);
            EXPECT_EQ(sink.shown()[0].caption, "Multmedia-Fehler");
            EXPECT_EQ(sink.shown()[0].text.Find("\r\n\r\nGemeldeter Fehler:\r\n"), Text(27080).GetLength());
            Press(w, Qt::Key_Down);
            Press(w, Qt::Key_Control);
            for (const CTextProp* p : {&w.GetTextProp(), &w.GetTextPropEdit()}) {
                EXPECT_EQ(p->bEnableKeyBoard, 1);
                EXPECT_EQ(p->nRecogniserMode, 0u);
            }
            clock.Advance(300);
            Press(w, Qt::Key_Right);
            Drain();
            EXPECT_EQ(w.GetAktWord(), 1u);
            Press(w, Qt::Key_Escape);
        });
        EXPECT_EQ(sink.shown().size(), 1u);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.mpg"}).isEmpty());
}

TEST_F(WindowFixture, FileAndHomeworkFrameGiveTheSameSentences)
{
    // Two sentences, the second without an end mark; "Halt!" inside quotes before a small word.
    const Words words = {{"Er", " "}, {"rief", " \""}, {"Halt", "!\" "}, {"und", " "}, {"lief", ". "},
                         {"Sie", " "}, {"kam", ""}};
    Write(file, words);
    CLesenbase source;
    ASSERT_EQ(source.Load(file.c_str(), FALSE, FALSE), 0);
    CBoxtreeFrame textFrame;
    source.SetToFrame(textFrame);
    CBoxtreeFrame buch, texte, homework;
    CBook book;
    book.SetToFrame(buch);
    texte.AddData(textFrame, source.m_TextID.ConvertIDToString());
    homework.AddData(buch, "Buch");
    homework.AddData(texte, "Texte");

    pellix::core::SetMonitorQuery([](pellix::core::MonitorInfo& info) {
        info.rect = RECT{0, 0, 1024, 768};
        info.scale = 1.25;
        return true;
    });
    CTextProp props = Props(0);
    props.nFontPoints = 250;
    TestWindow fromFile, fromFrame;
    ASSERT_EQ(fromFile.Load(file.c_str(), &props, ""), 0);
    CGUID id = source.m_TextID;
    ASSERT_EQ(fromFrame.GetFromFrame(&homework, id, &props), 1);
    CGUID other;
    other.CoCreateGuid();
    EXPECT_EQ(fromFrame.GetFromFrame(&homework, other, &props), 0);

    for (TestWindow* w : {&fromFile, &fromFrame}) {
        EXPECT_EQ(w->GetNSaetze(), 1);
        for (DWORD i = 0; i < 7; ++i)
            EXPECT_EQ(w->GetSatznummer(i), i < 5 ? 0 : 1) << i;
        EXPECT_EQ(w->GetStartindexFromSatz(1), 5) << "the last sentence without end mark is in the map";
        EXPECT_EQ(w->GetStatistikCount(), 1);
    }
    EXPECT_EQ(fromFrame.FontSize(), 250);
    EXPECT_EQ(fromFile.FontSize(), 200) << "a file's font is divided by the monitor's scale";
}

// A chapter load reads its own text, not the book beside it (a homework of many chapters loads
// each): the book, whose chapter count here disagrees with its chapters, stays as it was.
TEST_F(WindowFixture, AChapterLoadReadsItsTextAndLeavesTheBookAlone)
{
    Write(file, {{"Ein", " "}, {"Hund", "."}});
    CLesenbase source;
    ASSERT_EQ(source.Load(file.c_str(), FALSE, FALSE), 0);
    CBoxtreeFrame textFrame, buch, texte, homework;
    source.SetToFrame(textFrame);
    CBook().SetToFrame(buch);
    buch.SetAt(3, "m_nText");
    texte.AddData(textFrame, source.m_TextID.ConvertIDToString());
    homework.AddData(buch, "Buch");
    homework.AddData(texte, "Texte");
    auto* stored = dynamic_cast<CBoxtreeFrame*>(homework.GetAt(CString("Buch")));
    ASSERT_NE(stored, nullptr);

    TestWindow window;
    CTextProp props = Props(0);
    CGUID id = source.m_TextID;
    ASSERT_EQ(window.GetFromFrame(&homework, id, &props), 1);
    EXPECT_EQ(window.GetNWort(), 2u);
    int count = 0;
    ASSERT_TRUE(stored->GetData(count, "m_nText"));
    EXPECT_EQ(count, 3);
}

// The settings of a homework or a profile name any font size: the reading font is still one a
// screen can show, on a screen wider than the reference one too.
TEST_F(WindowFixture, AnyFontSizeTheSettingsNameMakesABoundedFont)
{
    pellix::core::SetMonitorQuery([](pellix::core::MonitorInfo& info) {
        info.rect = RECT{0, 0, 1280, 800};
        info.scale = 1.0;
        return true;
    });
    for (const int points : {INT_MAX, INT_MIN, 200}) {
        SCOPED_TRACE(points);
        TestWindow window;
        CTextProp props = Props(0);
        props.nFontPoints = points;
        ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
        LOGFONTA face{};
        std::strcpy(face.lfFaceName, "DejaVu Sans");
        window.SetFontParams(&face);
        const LONG height = std::abs(window.LogFont().lfHeight);
        EXPECT_GE(height, 1);
        EXPECT_LE(height, pellix::ui::kMaxFontPixels);
        if (points == 200) {
            EXPECT_EQ(height, 33) << "20 points at 1.25 times the reference screen";
        }
    }
}

TEST_F(WindowFixture, ReadabilityAndStartWord)
{
    // 10 words, 2 sentences, 15 segments: 180 - 5 - 58.5 x 1.5.
    Write(file, {{"Die", " "}, {"Kat|ze", " "}, {"schlaeft", " "}, {"im", " "}, {"Kor|b", ". "},
                 {"Der", " "}, {"Hund", " "}, {"Bru|no", " "}, {"bel|lt", " "}, {"laut|los", "."}});
    TestWindow window;
    const CTextProp props = Props(0);
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    EXPECT_DOUBLE_EQ(window.GetLesbarkeitsIndex(), 87.25);
    EXPECT_EQ(window.GetStartindexFromSatz(1), 5);
    // A start word in the middle of a sentence starts at its first word; beyond the text it is
    // ignored.
    for (const auto& c : std::vector<std::pair<DWORD, UINT>>{{7, 5}, {3, 0}, {11, 0}}) {
        const DWORD start = c.first;
        const UINT expected = c.second;
        TestWindow w;
        ASSERT_EQ(w.Load(file.c_str(), &props, ""), 0);
        Run(w, [&](TestWindow& window) { EXPECT_EQ(window.GetAktWord(), expected) << start; }, start);
    }
}

TEST_F(WindowFixture, OversizedHeadersAreRefused)
{
    std::string bytes = ReadBytes(file);
    bytes[32] = 1; // a main header of 257 bytes
    bytes.insert(36 + 256, "x");
    const std::string broken = (dir.path() + "/lang.qby").toStdString();
    std::ofstream(broken, std::ios::binary) << bytes;
    TestWindow window;
    const CTextProp props = Props(0);
    EXPECT_EQ(window.Load(broken.c_str(), &props, ""), -2);
    EXPECT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(window.Load((dir.path() + "/fehlt.qby").toUtf8().constData(), &props, ""), -1);
}

TEST(ReadingWindowText, AuthorsNoteBecomesOneLine)
{
    // Through the dialog's static: the note as the window shows it.
    struct Probe : CLesenReadOnly2 {
        Probe() : CLesenReadOnly2(nullptr, 1) {}
        CString Note() const { return m_strAutorenhinweis; }
    } window;
    window.SetAutorenhinweis("Erste Zeile\r\n\r\nZweite\rDritte\n\nVierte");
    EXPECT_EQ(window.Note(), "Erste Zeile Zweite Dritte Vierte");
}


TEST_F(WindowFixture, TheFirstOnsetAfterAStepGivesItsMarkTheDelay)
{
    TestWindow window;
    window.recordingStarts = true;
    CTextProp props = Props(0);
    props.nRecogniserMode = 0x100;
    ASSERT_EQ(window.Load(file.c_str(), &props, dir.path().toUtf8().constData()), 0);
    auto onset = [&](WPARAM kind, __int64 at, __int64 step) {
        auto times = std::make_unique<OnsetTimes>();
        times->onset = at;
        times->step = step;
        pellix::ui::PostMessageOwned(window.m_hWnd, WM_MYONSETDETECT, kind, std::move(times));
        Drain();
    };
    Run(window, [&](TestWindow& w) {
        clock.Advance(300);
        Press(w, Qt::Key_Right);
        Drain();
        const CWaveTag* mark = w.GetAktStatistik()->GetWave().GetLastTag();
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->m_nWord, 1u);
        onset(3, 5000, 4000);
        EXPECT_EQ(mark->GetDelayValid(), 0) << "only a voice onset (4) counts";
        onset(4, 5000, 4250);
        EXPECT_EQ(mark->GetDelay(), 750);
        onset(4, 6000, 4250);
        EXPECT_EQ(mark->GetDelay(), 750) << "a second onset before the next step changes nothing";
        Press(w, Qt::Key_Right);
        Drain();
        onset(4, 9000, 8900);
        EXPECT_EQ(w.GetAktStatistik()->GetWave().GetLastTag()->GetDelay(), 100) << "the step cleared the mark";
        Press(w, Qt::Key_Escape);
    });
}

} // namespace
