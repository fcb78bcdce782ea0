// The review against the test script's sound server: "Start" plays the recording to the output
// sink (heard on its monitor) and the buttons follow the player; navigation moves the player; over
// a long recording the shown mark keeps pace with the playing time; closing waits for "Stop";
// without an output device "Start" says so. Where the script could start no server, all but the
// monitor test play to the null device it chose. Real time throughout: no virtual clock.
#include "pagewell/tests/ReviewFixture.h"

#include "hearlo/tests/HearloTestSupport.h"
#include "platform/ui/Timers_p.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

using pellix::media::testing::HeardBurstStarts;
using pellix::media::testing::kPatienceMs;
using pellix::media::testing::MonitorRecorder;
using review_test::Mark;
using review_test::TestReview;

namespace {

constexpr uint32_t kRate = 22050;

// Waits until `done` holds, however long a busy machine takes, short of a hang.
bool Eventually(const std::function<bool()>& done)
{
    return pellix::WaitUntil(done, kPatienceMs);
}

constexpr size_t kBurst = kRate / 10; // the recordings' bursts

// What the output sink's monitor heard once `bursts` bursts and some silence after the last came
// through, however late the server hands them over.
std::vector<int16_t> HeardBursts(MonitorRecorder& monitor, size_t bursts)
{
    const bool heard = pellix::WaitUntil(
        [&] {
            const auto heard = monitor.Heard();
            const auto starts = HeardBurstStarts(heard, kRate, kBurst);
            return starts.size() >= bursts && heard.size() > starts.back() + kRate / 2;
        },
        kPatienceMs, 100);
    monitor.End();
    EXPECT_TRUE(heard) << "the monitor heard " << HeardBurstStarts(monitor.Heard(), kRate, kBurst).size() << " of "
                       << bursts << " bursts";
    return monitor.Heard();
}

// Samples per period of the tone in samples[from, to): the median span between upward swings
// through zero (with some hysteresis against noise), so a hole in the sound does not count.
double TonePeriod(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    std::vector<size_t> spans;
    bool low = false;
    std::optional<size_t> last;
    for (size_t i = from; i < to && i < samples.size(); ++i) {
        if (samples[i] < -2000) {
            low = true;
        } else if (low && samples[i] > 2000) {
            low = false;
            if (last)
                spans.push_back(i - *last);
            last = i;
        }
    }
    if (spans.empty())
        return 0;
    std::nth_element(spans.begin(), spans.begin() + spans.size() / 2, spans.end());
    return double(spans[spans.size() / 2]);
}

// Restores an environment variable when it goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class ReviewServer : public hearlo_test::HearloFixture {
protected:
    // The playback goes to the test script's sound server, or to the null device the script
    // chose because no server could start; false when there is neither.
    bool UseOutput()
    {
        if (pellix::media::testing::ServerAnswers()) {
            m_output.emplace("PELLIX_AUDIO_OUTPUT", nullptr);
            return true;
        }
        const char* output = std::getenv("PELLIX_AUDIO_OUTPUT");
        return output && std::string(output) == "null";
    }

    // Three sentences of three words, one mark per word every 400 ms over a 4 s recording with a
    // burst at every mark.
    void OpenShort(TestReview& review, double normalizeFactor)
    {
        std::vector<Mark> marks;
        std::vector<double> bursts;
        for (UINT word = 0; word < 9; ++word) {
            marks.push_back({word, 0, static_cast<DWORD>(word * kRate * 2 / 5)});
            bursts.push_back(word * 0.4);
        }
        Open(review, {{"Ein", " "}, {"Hund", " "}, {"bellt", "."}, {"Die", " "}, {"Katze", " "}, {"miaut", "."},
                      {"Der", " "}, {"Vogel", " "}, {"singt", "."}},
             marks, 4.0, bursts, normalizeFactor);
    }

    void Open(TestReview& review, const pagewell_test::Words& words, const std::vector<Mark>& marks, double seconds,
              const std::vector<double>& bursts, double normalizeFactor)
    {
        const std::string text = (m_dir / "text.qby").string();
        reading_test::WindowFixture::Write(text, words);
        const std::string recording = (m_dir / "reading.wav").string();
        review_test::WriteRecording(recording, kRate, seconds, bursts);
        review_test::AddMarks(review.m_Statistik.GetWave(), marks);
        review.m_Statistik.SetAudioNormalizeFactor(normalizeFactor);
        review.m_fnRecording = CFileName(CString(recording.c_str()));
        const CTextProp props = reading_test::WindowFixture::Props(0);
        ASSERT_EQ(review.Load(text.c_str(), &props), 0);
    }

    // Runs the review modally with the script inside its loop; a review the script leaves open
    // is ended with -5.
    static INT_PTR Run(TestReview& review, const std::function<void(TestReview&)>& script)
    {
        QTimer::singleShot(0, [&] {
            script(review);
            if (review.IsWindowVisible())
                review.EndDialog(-5);
        });
        return review.DoModal(0);
    }

    // The panel has bound its player and loaded the recording (after the gain pass, if any).
    static bool Loaded(TestReview& review)
    {
        return Eventually([&] { return review.Panel().GetPlayer().GetStatus() != -1; });
    }

    static void SetPause(CLesenDetailsDocDlg& panel, bool paused)
    {
        panel.m_btnPause.SetCheck(paused ? BST_CHECKED : BST_UNCHECKED);
        Click(panel, CLesenDetailsDocDlg::kPause);
    }

    static void PressEscape(CWnd& window) { reading_test::WindowFixture::Press(window, Qt::Key_Escape); }

    struct ButtonsSeen {
        BOOL start, stop, pause, nextWord, remove;
        int closeAllowed;
        bool operator==(const ButtonsSeen&) const = default;
        friend void PrintTo(const ButtonsSeen& b, std::ostream* out)
        {
            *out << "start " << b.start << " stop " << b.stop << " pause " << b.pause << " next word " << b.nextWord
                 << " delete " << b.remove << " closing allowed " << b.closeAllowed;
        }
    };
    static ButtonsSeen Seen(CLesenDetailsDocDlg& panel)
    {
        auto on = [&](UINT id) { return panel.GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); };
        return {on(CLesenDetailsDocDlg::kStart), on(CLesenDetailsDocDlg::kStop), on(CLesenDetailsDocDlg::kPause),
                on(CLesenDetailsDocDlg::kNextWord), on(CLesenDetailsDocDlg::kDelete), panel.GetCloseAllowed()};
    }
    static constexpr ButtonsSeen kIdle{TRUE, FALSE, FALSE, FALSE, TRUE, 1};
    static constexpr ButtonsSeen kRunning{FALSE, TRUE, TRUE, TRUE, FALSE, 0};
    static constexpr ButtonsSeen kPaused{TRUE, TRUE, TRUE, TRUE, FALSE, 0};

    reading_test::TestMonitor m_monitor;
    std::optional<ScopedEnv> m_output;
};

#define REQUIRE_OUTPUT()                                                                              \
    do {                                                                                              \
        if (!UseOutput())                                                                             \
            GTEST_SKIP() << "no sound server and no null output: scripts/test.sh provides one of them"; \
    } while (0)

TEST_F(ReviewServer, StartPlaysTheRecordingToTheOutputSinkUntilItsEnd)
{
    PELLIX_REQUIRE_SOUND_SERVER();
    ASSERT_TRUE(UseOutput());
    TestReview review;
    OpenShort(review, 0); // no gain stored: the gain pass runs first
    Run(review, [&](TestReview& r) {
        CLesenDetailsDocDlg& panel = r.Panel();
        ASSERT_TRUE(Loaded(r));
        EXPECT_GT(panel.GetGain(), 0) << "the gain pass measured the recording";
        EXPECT_EQ(Seen(panel), kIdle);
        MonitorRecorder monitor(m_dir / "heard.raw", kRate);
        ASSERT_TRUE(monitor.Listening());

        Click(panel, CLesenDetailsDocDlg::kStart);
        ASSERT_TRUE(Eventually([&] { return panel.GetButtons() == CLesenDetailsDocDlg::Buttons::Running; }));
        EXPECT_EQ(Seen(panel), kRunning);
        EXPECT_TRUE(panel.GetPlayer().GetIsRunning());
        // The end of the recording acts as "Stop".
        ASSERT_TRUE(Eventually([&] { return panel.GetButtons() == CLesenDetailsDocDlg::Buttons::Idle; }));
        EXPECT_EQ(Seen(panel), kIdle);
        EXPECT_TRUE(m_messages.shown().empty());

        // The server holds only 100 ms (the shown mark runs that far ahead of the ear): a player
        // kept from the processor for longer leaves the output to run dry, which cuts a burst in
        // two or moves the bursts heard after it by tens of milliseconds either way. What holds
        // under any load: every burst comes, in turn, with the recording's pitch (played at the
        // recording's rate).
        const auto heard = HeardBursts(monitor, 9);
        const auto starts = HeardBurstStarts(heard, kRate, kBurst);
        ASSERT_EQ(starts.size(), 9u) << heard.size() << " samples heard";
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t end = i + 1 < starts.size() ? starts[i + 1] : heard.size();
            EXPECT_NEAR(TonePeriod(heard, starts[i], end), kRate / 1000.0, 1.0) << "burst " << i;
        }
    });
}

TEST_F(ReviewServer, NavigationMovesThePlayerToTheMark)
{
    REQUIRE_OUTPUT();
    TestReview review;
    OpenShort(review, 1.0);
    Run(review, [&](TestReview& r) {
        CLesenDetailsDocDlg& panel = r.Panel();
        ASSERT_TRUE(Loaded(r));
        EXPECT_EQ(panel.GetSampleRate(), static_cast<int>(kRate));
        Click(panel, CLesenDetailsDocDlg::kStart);
        // The playing time shows its mark; "Nächstes Wort" moves the player on to the next one.
        ASSERT_TRUE(Eventually([&] { return panel.GetAktTag() != nullptr; }));
        const UINT playing = panel.GetAktTag()->m_nWord;
        ASSERT_LT(playing, 8u) << "the recording ended too soon";
        // It plays on from there at once; where exactly it lands is seen below, paused.
        Click(panel, CLesenDetailsDocDlg::kNextWord);
        EXPECT_GE(panel.GetPlayer().GetCurPlayTime(), (playing + 1) * 400) << "from word " << playing;

        SetPause(panel, true);
        ASSERT_TRUE(Eventually([&] { return panel.GetButtons() == CLesenDetailsDocDlg::Buttons::Paused; }));
        EXPECT_EQ(Seen(panel), kPaused);
        // While paused the shown mark follows a moved player too.
        panel.GetPlayer().SetCurPlayTime(4 * 400 + 50);
        ASSERT_TRUE(Eventually([&] { return panel.GetAktTag() && panel.GetAktTag()->m_nWord == 4; }));

        const struct {
            UINT button;
            UINT word;
        } steps[] = {{CLesenDetailsDocDlg::kNextWord, 5},     {CLesenDetailsDocDlg::kPrevWord, 4},
                     {CLesenDetailsDocDlg::kNextSentence, 6}, {CLesenDetailsDocDlg::kPrevSentence, 3},
                     {CLesenDetailsDocDlg::kPrevSentence, 0}, {CLesenDetailsDocDlg::kNextSentence, 3}};
        for (const auto& step : steps) {
            SCOPED_TRACE(::testing::Message() << "button " << step.button << " to word " << step.word);
            Click(panel, step.button);
            ASSERT_TRUE(panel.GetAktTag());
            EXPECT_EQ(panel.GetAktTag()->m_nWord, step.word);
            EXPECT_NEAR(double(panel.GetPlayer().GetCurPlayTime()), step.word * 400 + 1, 1.0);
            // The review's cursor goes there, and the playing-time timer agrees with the step.
            EXPECT_TRUE(Eventually([&] { return r.GetAktWord() == step.word; }));
            pellix::WaitFor(300);
            EXPECT_EQ(panel.GetAktTag()->m_nWord, step.word);
            EXPECT_EQ(panel.GetPlayer().GetStatus(), 1);
        }

        // The playing-time timer's tick comes in the same turn of the event loop as a click (it
        // fell due while the user-interface thread was busy; here it is fired at its due time
        // straight away): the mark it found at the player's old place must not come back once
        // the click moved the player. (The loop turns again long before the next tick; a stall
        // there hides the fault, it never fails the test.)
        panel.GetPlayer().SetCurPlayTime(3 * 400 + 50); // inside the shown word's interval
        auto& timers = pellix::ui::TimerService::Instance();
        const std::optional<uint64_t> tick = timers.NextDue();
        ASSERT_TRUE(tick) << "no playing-time timer runs";
        while (timers.FireNext(*tick)) {
        }
        Click(panel, CLesenDetailsDocDlg::kPrevSentence);
        ASSERT_TRUE(panel.GetAktTag());
        EXPECT_EQ(panel.GetAktTag()->m_nWord, 0u);
        pellix::WaitFor(1); // one turn of the loop
        EXPECT_EQ(panel.GetAktTag()->m_nWord, 0u) << "the mark before the click came back";
        EXPECT_EQ(r.GetAktWord(), 0u);
        Click(panel, CLesenDetailsDocDlg::kStop);
        EXPECT_EQ(Seen(panel), kIdle);
    });
}

TEST_F(ReviewServer, ShownMarkKeepsPaceWithTheLongRecording)
{
    REQUIRE_OUTPUT();
    // 120 words read one a second: a two-minute recording with a mark on every second.
    constexpr UINT kWords = 120;
    std::vector<std::string> names;
    for (UINT i = 0; i < kWords; ++i)
        names.push_back("Wort" + std::to_string(i));
    pagewell_test::Words words;
    std::vector<Mark> marks;
    for (UINT i = 0; i < kWords; ++i) {
        words.emplace_back(names[i].c_str(), i % 8 == 7 ? "." : " ");
        marks.push_back({i, 0, i * kRate});
    }
    TestReview review;
    Open(review, words, marks, kWords, {}, 1.0);
    auto shownWord = [&](CLesenDetailsDocDlg& panel) {
        return panel.GetAktTag() ? static_cast<int>(panel.GetAktTag()->m_nWord) : -1;
    };
    Run(review, [&](TestReview& r) {
        CLesenDetailsDocDlg& panel = r.Panel();
        ASSERT_TRUE(Loaded(r));
        Click(panel, CLesenDetailsDocDlg::kStart);
        ASSERT_TRUE(Eventually([&] { return panel.GetButtons() == CLesenDetailsDocDlg::Buttons::Running; }));
        SetPause(panel, true);
        ASSERT_TRUE(Eventually([&] { return panel.GetButtons() == CLesenDetailsDocDlg::Buttons::Paused; }));
        // Paused just past a late mark: the shown mark is the one whose interval holds the time
        // (a rate rounded down to 22 per millisecond would show the one before).
        for (int second : {30, 60, 90, 115, 119}) {
            const __int64 ms = second * 1000 + 50;
            panel.GetPlayer().SetCurPlayTime(ms);
            EXPECT_TRUE(Eventually([&] { return shownWord(panel) == second; }))
                << "at " << ms << " ms the panel shows word " << shownWord(panel);
        }

        // Playing from 100 s: whenever the shown mark changes it is that of a time the player
        // passed since the last look (the panel looks every 250 ms, this test between its own
        // looks), however long either was kept from the processor.
        panel.GetPlayer().SetCurPlayTime(100 * 1000);
        SetPause(panel, false);
        ASSERT_TRUE(Eventually([&] { return panel.GetButtons() == CLesenDetailsDocDlg::Buttons::Running; }));
        auto playingWord = [&] { return static_cast<int>(panel.GetPlayer().GetCurPlayTime() / 1000); };
        int last = shownWord(panel);
        int lookedAt = playingWord();
        int changes = 0;
        EXPECT_TRUE(Eventually([&] {
                const int shown = shownWord(panel);
                const int playing = playingWord();
                if (shown != last) {
                    last = shown;
                    ++changes;
                    EXPECT_GE(shown, lookedAt) << "playing word " << playing;
                    EXPECT_LE(shown, playing) << "playing word " << lookedAt << " at the last look";
                }
                lookedAt = playing;
                return changes >= 4;
            }))
            << "the shown mark changed " << changes << " times";
        Click(panel, CLesenDetailsDocDlg::kStop);
    });
}

TEST_F(ReviewServer, ClosingWaitsForStop)
{
    REQUIRE_OUTPUT();
    {
        // Esc in the review while it plays: nothing; after "Stop" it closes.
        TestReview review;
        OpenShort(review, 1.0);
        const INT_PTR result = Run(review, [&](TestReview& r) {
            CLesenDetailsDocDlg& panel = r.Panel();
            ASSERT_TRUE(Loaded(r));
            Click(panel, CLesenDetailsDocDlg::kStart);
            ASSERT_TRUE(Eventually([&] { return panel.GetButtons() == CLesenDetailsDocDlg::Buttons::Running; }));
            PressEscape(r);
            pellix::WaitFor(100);
            EXPECT_FALSE(r.ended);
            EXPECT_TRUE(r.IsWindowVisible());
            EXPECT_TRUE(panel.GetPlayer().GetIsRunning());
            Click(panel, CLesenDetailsDocDlg::kStop);
            EXPECT_EQ(Seen(panel), kIdle);
            PressEscape(r);
            EXPECT_TRUE(Eventually([&] { return !r.IsWindowVisible(); }));
        });
        EXPECT_EQ(result, IDCANCEL);
    }
    {
        // "Schließen" in the panel while it plays: the playback stops, then the review closes.
        TestReview review;
        OpenShort(review, 1.0);
        bool stoppedFirst = false;
        const INT_PTR result = Run(review, [&](TestReview& r) {
            CLesenDetailsDocDlg& panel = r.Panel();
            ASSERT_TRUE(Loaded(r));
            Click(panel, CLesenDetailsDocDlg::kStart);
            ASSERT_TRUE(Eventually([&] { return panel.GetButtons() == CLesenDetailsDocDlg::Buttons::Running; }));
            Click(panel, IDCANCEL);
            stoppedFirst = panel.GetPlayer().GetStatus() == 0 && r.IsWindowVisible();
            EXPECT_EQ(panel.GetCloseRequested(), 1);
            EXPECT_TRUE(Eventually([&] { return !r.IsWindowVisible(); }));
        });
        EXPECT_TRUE(stoppedFirst);
        EXPECT_EQ(result, IDCANCEL);
    }
}

TEST_F(ReviewServer, StartWithoutAnOutputDeviceSaysSo)
{
    // The server hidden and the null device not asked for: no output device.
    ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/pellix-review-no-server");
    ScopedEnv output("PELLIX_AUDIO_OUTPUT", nullptr);
    TestReview review;
    OpenShort(review, 1.0);
    Run(review, [&](TestReview& r) {
        CLesenDetailsDocDlg& panel = r.Panel();
        ASSERT_TRUE(Loaded(r));
        Click(panel, CLesenDetailsDocDlg::kStart);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, reading_test::Text(28744));
        EXPECT_STREQ(m_messages.shown()[0].caption, "Fehler");
        EXPECT_EQ(Seen(panel), kIdle);
        EXPECT_NE(panel.GetPlayer().GetStatus(), 2);
    });
}

} // namespace
