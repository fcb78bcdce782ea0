// The exercise run on the virtual clock: order and passes (a pass is one word shown), the three answer modes, the timing
// of the two kinds of showing, speaking, the card box and the homework results.
#include "boxtree/BoxtreeFrame.h"
#include "outside/diagnose/Ablauf.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "outside/diagnose/Sprecher.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Registry.h"
#include "platform/ui/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// With six passes over these three words, each word comes up twice.
const std::vector<CString> kWords = {"Hase", "Igel", "Fuchs"};

// The timing test depends on these numbers. A flash run leaves Fixation at exactly 500 ms, a
// shifted run pauses 300 ms, shows the word for 200 ms and shifts it by 40 px.
CEinstellungenDialog Settings(int type, int passes = 1)
{
    CEinstellungenDialog s;
    s.m_eTestType = static_cast<Test_enum_type>(type);
    s.m_nPassCount = passes;
    s.m_nFixationTimeMs = 500;
    s.m_nPauseDurationMs = 300;
    s.m_nWordDisplayMs = 200;
    s.m_nJumpWidthPx = 40;
    return s;
}

// Waits until an answer is taken, then gives the one the case wants.
void AnswerAll(pellix::ui::VirtualClock& clock, CDiagnoseAblauf& run, const std::function<bool(CDiagnoseAblauf&)>& answer)
{
    // The guard stops a run that never finishes after 1000 steps, so the assertion below fails
    // instead of hanging. The clock moves 50 ms only outside Answer, so each answer is given in
    // the step where the phase is first seen.
    for (int guard = 0; guard < 1000 && !run.IsFinished(); ++guard) {
        run.Update();
        if (run.GetPhase() == CDiagnoseAblauf::Answer) {
            // A failing ASSERT here returns only from this helper, and the calling test goes on.
            ASSERT_TRUE(answer(run));
            continue;
        }
        clock.Advance(50);
    }
    ASSERT_TRUE(run.IsFinished());
}

class Recorder : public IDiagnoseSprecher {
public:
    // Each call is stamped with the virtual clock's time, so the test can check when speaking
    // happened and not just whether it did.
    void Sprich(const CString& word) override { spoken.emplace_back(word, pellix::GetClock().NowMs()); }
    std::vector<std::pair<CString, uint64_t>> spoken;
};

} // namespace

TEST(DiagnoseAblauf, EveryAnswerModeRecordsOneEntryPerShownWord)
{
    struct Case {
        const char* what;
        CDiagnoseAblauf::Mode mode;
        int distractors;
        std::function<bool(CDiagnoseAblauf&)> answer;
        // The number of right entries out of the six shown words.
        int right; // of 6
    };
    const Case cases[] = {
        {"supervised, all right", CDiagnoseAblauf::Supervised, 0, [](CDiagnoseAblauf& r) { return r.AnswerKey(true); }, 6},
        {"supervised, all wrong", CDiagnoseAblauf::Supervised, 0, [](CDiagnoseAblauf& r) { return r.AnswerKey(false); }, 0},
        {"choice from the list, the word chosen", CDiagnoseAblauf::Choice, 0,
         [](CDiagnoseAblauf& r) {
             const auto& c = r.GetChoices();
             // This is the index of the shown word among the choices. If the word were missing,
             // find would return end and the index would equal the size.
             return r.Choose(static_cast<int>(std::find(c.begin(), c.end(), r.GetWord()) - c.begin()));
         },
         6},
        {"choice of pseudo-words, a distractor chosen", CDiagnoseAblauf::Choice, 1,
         [](CDiagnoseAblauf& r) {
             const auto& c = r.GetChoices();
             EXPECT_EQ(c.size(), 4u);
             // Choosing the first choice that differs from the shown word always gives a wrong
             // answer.
             return r.Choose(static_cast<int>(std::find_if(c.begin(), c.end(), [&](const CString& w) { return w != r.GetWord(); }) - c.begin()));
         },
         0},
        {"typing", CDiagnoseAblauf::Typing, 0, [](CDiagnoseAblauf& r) { return r.Type(" " + r.GetWord() + " "); }, 6},
    };
    for (const Case& c : cases) {
        pellix::ui::VirtualClock clock;
        CEinstellungenDialog s = Settings(4, 6);
        s.m_nDistractorIndex = c.distractors;
        CDiagnoseAblauf run(s, kWords, c.mode, 7);
        run.Start();
        AnswerAll(clock, run, c.answer);
        const CDiagnoseStatistik& stat = run.GetStatistic();
        EXPECT_EQ(stat.GetNEntries(), 6) << c.what;
        EXPECT_EQ(stat.GetNRight(), c.right) << c.what;
        // Six passes over three words: each word twice.
        for (const CString& w : kWords)
            EXPECT_EQ(std::count_if(stat.m_Entries.begin(), stat.m_Entries.end(), [&](const auto& e) { return e.word == w; }), 2)
                << c.what;
    }
}

// Worked cases. For 11 words and 30 passes, fewest is 30/11 = 2, so each word is shown 2 or 3
// times. For 50 words and 30 passes, fewest is 0, so each word is shown at most once. A single
// word is shown 4 times and skips the no-repeat check. An empty list has a total of 0.
TEST(DiagnoseAblauf, APassIsOneWordShown)
{
    // The run is as long as the passes set, whatever the list's length: a short list comes round
    // again (each word as often as the others, give or take one, never twice in a row), a long
    // one shows a choice of its words, each once.
    const struct {
        int words, passes;
    } cases[] = {{11, 30}, {3, 10}, {50, 30}, {1, 4}, {5, 1}, {0, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.words << " words, " << c.passes << " passes");
        std::vector<CString> words;
        for (int i = 0; i < c.words; ++i)
            words.push_back(CString("W") + CString(std::to_string(i).c_str()));
        pellix::ui::VirtualClock clock;
        CEinstellungenDialog s = Settings(4, c.passes);
        CDiagnoseAblauf run(s, words, CDiagnoseAblauf::Supervised, 11);
        run.Start();
        // An empty list runs no passes, whatever the pass count.
        const int total = c.words ? c.passes : 0;
        EXPECT_EQ(run.GetTotal(), total);
        std::vector<CString> shown;
        AnswerAll(clock, run, [&](CDiagnoseAblauf& r) {
            shown.push_back(r.GetWord());
            return r.AnswerKey(true);
        });
        ASSERT_EQ(static_cast<int>(shown.size()), total);
        // The no-repeat rule is only checked when there is a second word to alternate with.
        for (size_t i = 1; i < shown.size() && c.words > 1; ++i)
            EXPECT_NE(shown[i], shown[i - 1]) << i;
        // std::max keeps an empty list from dividing by zero.
        const int fewest = c.passes / std::max(c.words, 1);
        for (const CString& w : words) {
            const auto n = std::count(shown.begin(), shown.end(), w);
            EXPECT_GE(n, fewest) << w.GetString();
            EXPECT_LE(n, fewest + 1) << w.GetString();
        }
    }
}

TEST(DiagnoseAblauf, FlashAndShiftedShowingFollowTheClock)
{
    pellix::ui::VirtualClock clock;
    CEinstellungenDialog flash = Settings(0);
    flash.m_nInputDelayMs = 100;
    CDiagnoseAblauf a(flash, kWords, CDiagnoseAblauf::Supervised, 3);
    a.Start();
    EXPECT_EQ(a.GetPhase(), CDiagnoseAblauf::Fixation);
    // One millisecond short of the 500 ms fixation, the phase must not have changed yet.
    clock.Advance(499);
    a.Update();
    EXPECT_EQ(a.GetPhase(), CDiagnoseAblauf::Fixation);
    clock.Advance(1);
    a.Update();
    EXPECT_EQ(a.GetPhase(), CDiagnoseAblauf::Word);
    EXPECT_EQ(a.GetShift(), 0);
    // The answer key is refused in the first 100 ms after the word appears.
    EXPECT_FALSE(a.AnswerKey(true)); // inside the input delay
    clock.Advance(100);
    a.Update();
    EXPECT_TRUE(a.AnswerKey(true));
    // The reaction time is 100, measured from the moment the word appeared to the accepted answer.
    EXPECT_EQ(a.GetStatistic().m_Entries[0].reactionMs, 100);

    // Shifted kind: pause, then alternating sides; settings changed during the run apply.
    CEinstellungenDialog shifted = Settings(9, 3);
    CDiagnoseAblauf b(shifted, kWords, CDiagnoseAblauf::Supervised, 3);
    b.Start();
    EXPECT_EQ(b.GetPhase(), CDiagnoseAblauf::Pause);
    clock.Advance(300);
    b.Update();
    EXPECT_EQ(b.GetPhase(), CDiagnoseAblauf::Word);
    // The first shown word sits m_nJumpWidthPx to one side; the next one, below, sits the same
    // distance to the other side.
    EXPECT_EQ(b.GetShift(), 40);
    clock.Advance(200);
    b.Update();
    EXPECT_EQ(b.GetPhase(), CDiagnoseAblauf::Answer);
    EXPECT_TRUE(b.AnswerKey(false));
    // Changed after b was built: reaching Word after only 50 ms shows that the run uses the new
    // pause, not the 300 ms it started with.
    shifted.m_nPauseDurationMs = 50;
    clock.Advance(50);
    b.Update();
    EXPECT_EQ(b.GetPhase(), CDiagnoseAblauf::Word);
    EXPECT_EQ(b.GetShift(), -40);
    // Escape: what was answered counts.
    b.Abort();
    EXPECT_TRUE(b.IsFinished());
    // Only the one answer given before the abort is recorded.
    EXPECT_EQ(b.GetStatistic().GetNEntries(), 1);
}

TEST(DiagnoseAblauf, TypeTwentyTwoSpeaksTheWordAfterItsDelay)
{
    pellix::ui::VirtualClock clock;
    Recorder recorder;
    SetDiagnoseSprecher(&recorder);
    CEinstellungenDialog s = Settings(22);
    s.m_bySpeakDelay = 15; // 1.5 s, longer than the word is shown
    CDiagnoseAblauf run(s, {"Hase"}, CDiagnoseAblauf::Supervised, 1);
    run.Start();
    // The word appears when the 500 ms fixation ends; shown records that moment.
    clock.Advance(500);
    run.Update();
    const uint64_t shown = clock.NowMs();
    // At 1499 ms after the word appeared, nothing has been spoken yet.
    clock.Advance(1499);
    run.Update();
    EXPECT_TRUE(recorder.spoken.empty());
    clock.Advance(1);
    run.Update();
    ASSERT_EQ(recorder.spoken.size(), 1u);
    EXPECT_EQ(recorder.spoken[0].first, CString("Hase"));
    EXPECT_EQ(recorder.spoken[0].second, shown + 1500);
    // A second Update at the same moment must not speak the word again.
    run.Update();
    EXPECT_EQ(recorder.spoken.size(), 1u); // once
    // Resetting the speaker keeps later tests from calling a recorder that has gone out of scope.
    SetDiagnoseSprecher(nullptr);
}

TEST(DiagnoseAblauf, CardBoxAndHomeworkResultsAfterARun)
{
    // The process id in the folder name keeps test processes that run side by side from sharing
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("diag_box_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string listPath = (dir / "Tiere.wrdlst").string();
    CWortListeDlg list;
    for (const CString& w : kWords)
        list.AddWort(w);
    ASSERT_TRUE(list.OnSaveDocument(listPath.c_str(), FALSE));
    const std::string boxPath = (dir / "4.wrdlst" / "Karteikasten.wrdlst").string();

    CBoxtreeFrame task;
    {
        // Ended before the first answer: no results, no "Daten".
        CDiagnoseFenster window(nullptr, "", listPath.c_str(), "", "", "", 0, 1);
        window.m_nRunContext = 3;
        window.m_pTaskFrame = &task;
        ASSERT_TRUE(window.PrepareRun(5));
        window.GetAblauf()->Start();
        window.GetAblauf()->Abort();
        window.FinishRun();
        // A run that ends before any answer adds no results frame to the task.
        EXPECT_EQ(task.GetAt("Daten"), nullptr);
    }
    // Three passes over three words show each word once; right decides, per word, which answer key
    // is pressed.
    auto run = [&](const std::function<bool(const CString&)>& right) {
        pellix::ui::VirtualClock clock;
        CDiagnoseFenster window(nullptr, "", listPath.c_str(), "", "", "", 0, 1);
        window.GetDlgSet() = Settings(4, 3);
        window.m_nRunContext = 3;
        window.m_pTaskFrame = &task;
        window.OpenZettelKastenFile(boxPath.c_str());
        ASSERT_TRUE(window.PrepareRun(5));
        CDiagnoseAblauf& a = *window.GetAblauf();
        a.Start();
        AnswerAll(clock, a, [&](CDiagnoseAblauf& r) { return r.AnswerKey(right(r.GetWord())); });
        window.FinishRun();
        EXPECT_EQ(window.GetStatistic()->GetNEntries(), 3);
    };
    // If the box's file cannot be opened, the result is an empty list.
    auto boxWords = [&] {
        CWortListeDlg box;
        std::vector<CString> words;
        if (box.OnOpenDocument(boxPath.c_str(), FALSE))
            for (const auto& w : box.m_Woerter)
                words.push_back(w.GetWort());
        return words;
    };
    // Igel and Fuchs missed: into the box.
    run([](const CString& w) { return w == "Hase"; });
    auto words = boxWords();
    // Sorted because the test does not rely on the order of words in the box.
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<CString>{"Fuchs", "Igel"}));
    // Igel right now: out of the box; Fuchs stays.
    run([](const CString& w) { return w != "Fuchs"; });
    EXPECT_EQ(boxWords(), (std::vector<CString>{"Fuchs"}));
    // All right: the emptied box's file goes.
    run([](const CString&) { return true; });
    EXPECT_FALSE(std::filesystem::exists(boxPath));

    // One results frame per run in the task's "Daten", made by the first run.
    auto* data = dynamic_cast<CBoxtreeFrame*>(task.GetAt("Daten"));
    ASSERT_NE(data, nullptr);
    // The answered runs left three results frames; the aborted run added none.
    EXPECT_EQ(data->GetCount(), 3);
    auto* first = dynamic_cast<CBoxtreeFrame*>(data->GetHead());
    ASSERT_NE(first, nullptr);
    CDiagnoseStatistik stat;
    EXPECT_EQ(stat.GetFromFrame(*first), 1);
    // The first answered run got only Hase right.
    EXPECT_EQ(stat.GetNRight(), 1);
    std::filesystem::remove_all(dir);
}

TEST(DiagnoseAblauf, AnUntitledListIsNamedInTheResultsByItsFileName)
{
    const auto dir = std::filesystem::temp_directory_path() / ("diag_name_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The path is given as UTF-8 bytes. The name in the results is expected as "W\xF6rter", with ö
    // as one byte, so the name is converted on the way in.
    const CString listPath = pellix::FromNativePath((dir / "W\xC3\xB6rter.wrdlst").string()); // "Wörter"
    CWortListeDlg list;
    for (const CString& w : kWords)
        list.AddWort(w);
    ASSERT_TRUE(list.OnSaveDocument(listPath, FALSE));
    CDiagnoseFenster window(nullptr, "", listPath, "", "", "", 0, 1);
    ASSERT_TRUE(window.PrepareRun(5));
    window.GetAblauf()->Start();
    window.GetAblauf()->Abort();
    window.FinishRun();
    EXPECT_EQ(window.GetStatistic()->m_strList, CString("W\xF6rter"));
    std::filesystem::remove_all(dir);
}

TEST(DiagnoseAblauf, SettingsBarBoundsAndPerUserSwitches)
{
    struct Case {
        int word, pause, font;
        bool taken;
    };
    // By these cases the accepted ranges are: word time from 50, pause from 0, font from 5, with
    // 1000, 1000 and 500 still accepted. The values 49, -1 and 501 are refused.
    const Case cases[] = {{50, 0, 5, true}, {1000, 1000, 500, true}, {49, 0, 5, false}, {50, -1, 5, false},
                          {50, 0, 501, false}};
    for (const Case& c : cases) {
        CEinstellungenDialog s;
        EXPECT_EQ(CDiagLeiste::Apply(s, c.word, c.pause, c.font), c.taken) << c.word << " " << c.pause << " " << c.font;
        // A refused call leaves the word time at its default of 200.
        EXPECT_EQ(s.m_nWordDisplayMs, c.taken ? c.word : 200);
    }
    // A registry of its own: tests running beside this one keep their answer keys.
    const auto dir = std::filesystem::temp_directory_path() / ("diag_reg_" + std::to_string(::getpid()));
    const char* shared = std::getenv("PELLIX_REGISTRY_DIR");
    // The old value is saved so that it can be restored at the end.
    const std::string previous = shared ? shared : "";
    setenv("PELLIX_REGISTRY_DIR", dir.string().c_str(), 1);
    pellix::registry::SetDefaultStore(nullptr);
    EXPECT_EQ(CDiagnoseFenster::GetScancode(1), 0x24u); // J and F by default
    EXPECT_EQ(CDiagnoseFenster::GetScancode(0), 0x21u);
    CDiagLeiste::SetOpenAtStartup(TRUE);
    EXPECT_TRUE(CDiagLeiste::GetOpenAtStartup());
    CDiagLeiste::SetOpenAtStartup(FALSE);
    EXPECT_FALSE(CDiagLeiste::GetOpenAtStartup());
    CDiagnoseFenster::SetScancode(1, 0x1C);
    CDiagnoseFenster::SetScancode(0, 0x39);
    EXPECT_EQ(CDiagnoseFenster::GetScancode(1), 0x1Cu);
    EXPECT_EQ(CDiagnoseFenster::GetScancode(0), 0x39u);
    // The variable is put back as it was, or removed if it was not set before.
    if (shared)
        setenv("PELLIX_REGISTRY_DIR", previous.c_str(), 1);
    else
        unsetenv("PELLIX_REGISTRY_DIR");
    pellix::registry::SetDefaultStore(nullptr);
    std::filesystem::remove_all(dir);
}
