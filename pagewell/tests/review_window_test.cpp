// The review window over a recorded reading: judging segments into the statistic's wrong list,
// the opening with the panel beside the text, clicks and vertical keys, the closing rule, the
// display switches in the registry, deletion and the never-recording start.
#include "pagewell/tests/ReviewFixture.h"

#include "core/classes/recording/Wave.h"
#include "pagewell/ExportAudioDataDlg.h"
#include "platform/base/Registry.h"

#include <filesystem>
#include <regex>

using review_test::Mark;
using review_test::ReviewFixture;
using review_test::TestReview;

namespace {

// Reads one summary value from the statistic by handing GetSummayData the item cast from -10. The
// judgement test reads it as the number of wrong marks held. The count starts at 0, so a call that
// writes nothing gives 0.
double WrongCount(const CStatistik& stat)
{
    double count = 0;
    stat.GetSummayData(static_cast<STATSTIC_DATA_ITEM_TYPE>(-10), count);
    return count;
}

// Returns the text of the panel's child with this id. The summary and details checks compare it
// with the text that the review helpers build.
CString PanelText(CWnd& panel, UINT id)
{
    CString text;
    panel.GetDlgItemText(static_cast<int>(id), text);
    return text;
}

// True when the panel's child with this id is enabled. The id must name an existing child of the
// panel.
bool Enabled(CWnd& panel, UINT id)
{
    return panel.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE;
}

// A text long enough for several lines and pages.
pagewell_test::Words LongText(int words)
{
    // Picks the word by index: i % 3 gives 0 "Ba|na|ne", 1 "Hund" and 2 "Ro|se", and every word
    // with i % 7 == 6 ends with a period. Word 5 is therefore "Ro|se", and its segment 1 is what
    // the cursor test marks and clicks.
    pagewell_test::Words text;
    for (int i = 0; i < words; ++i)
        text.push_back({i % 3 == 0 ? "Ba|na|ne" : (i % 3 == 1 ? "Hund" : "Ro|se"), i % 7 == 6 ? "." : " "});
    return text;
}

} // namespace

class ReviewWindow : public ReviewFixture {};

TEST_F(ReviewWindow, JudgementsKeepTheWrongListAndRightClearsEveryVisit)
{
    TestReview review;
    // "Ein" once; "Hund" three times; "bellt" once, read wrong.
    review_test::AddMarks(review.m_Statistik.GetWave(),
                          {{0, 0, 100}, {1, 0, 200}, {1, 0, 300}, {1, 0, 400}, {2, 0, 500, -1, true}});
    ASSERT_EQ(review.Load(file.c_str(), nullptr), 0);
    CWaveWithTags& wave = review.m_Statistik.GetWave();
    // Walks the tags in the order they were added: one for "Ein", three visits of "Hund", then
    // "bellt".
    POSITION pos = wave.GetTagHeadPosition();
    CWaveTag* ein = wave.GetNextTag(pos);
    CWaveTag* hund[3] = {wave.GetNextTag(pos), wave.GetNextTag(pos), wave.GetNextTag(pos)};
    CWaveTag* bellt = wave.GetNextTag(pos);

    // A null tag reports kSegmentNoTag. "bellt" was added with its wrong entry set, so it reads as
    // wrong before any judgement.
    EXPECT_EQ(review.GetRichtigFalschStatus(nullptr), kSegmentNoTag);
    EXPECT_EQ(review.GetRichtigFalschStatus(bellt), kSegmentWrong);
    // Each status is read straight back after it is set. The loop ends on 0, so "Ein" must finish
    // with neither flag set.
    for (int status : {1, 2, 0}) {
        review.SetRichtigFalschStatus(ein, status);
        EXPECT_EQ(review.GetRichtigFalschStatus(ein), status);
    }
    EXPECT_FALSE(ein->GetFlagWrongMark());
    EXPECT_FALSE(ein->GetFlagKorrigiertMark());

    // With marks the statistic counts the wrong marks.
    review.SetRichtigFalschStatus(hund[0], 1);
    EXPECT_EQ(WrongCount(review.m_Statistik), 4);
    // Status 2 keeps the wrong flag on the first visit only. The count falls to 1 + 1 = 2, and the
    // last visit reads as corrected.
    review.SetRichtigFalschStatus(hund[0], 2);
    EXPECT_EQ(WrongCount(review.m_Statistik), 2);
    EXPECT_TRUE(hund[0]->GetFlagWrongMark());
    EXPECT_FALSE(hund[1]->GetFlagWrongMark() || hund[2]->GetFlagWrongMark());
    EXPECT_EQ(review.GetRichtigFalschStatus(hund[2]), kSegmentCorrected);
    // Status 0, given through the second visit, clears both flags on all three visits. Only
    // "bellt" is left, a count of 1, and the untouched "Ein" and "bellt" keep their flags.
    review.SetRichtigFalschStatus(hund[1], 0);
    for (CWaveTag* visit : hund)
        EXPECT_FALSE(visit->GetFlagWrongMark() || visit->GetFlagKorrigiertMark());
    EXPECT_EQ(WrongCount(review.m_Statistik), 1);
    EXPECT_FALSE(ein->GetFlagWrongMark());
    EXPECT_TRUE(bellt->GetFlagWrongMark());
}

TEST_F(ReviewWindow, OpensWithThePanelBesideTheTextAtTheFirstMarkAndNeverRecords)
{
    TestReview review;
    // The first mark is on word 1, so the window must open with its cursor there. The second mark
    // is on word 2.
    review_test::AddMarks(review.m_Statistik.GetWave(), {{1, 0, 100, 150}, {2, 0, 900}});
    CTextProp props = Props(0);
    // Recorded with the microphone: the review must not start a capture of its own.
    props.nRecogniserMode = 0x110;
    ASSERT_EQ(review.Load(file.c_str(), &props), 0);
    // Points the recording at a file that does not exist in the test folder, so the panel has
    // nothing to play.
    review.m_fnRecording = CFileName(CString((dir.path() + "/missing.wav").toStdString().c_str()));

    RunReview(review, [&](TestReview& r) {
        CLesenDetailsDocDlg& panel = r.Panel();
        ASSERT_TRUE(panel.GetSafeHwnd());
        EXPECT_TRUE(panel.IsWindowVisible());
        CRect text, placed;
        r.Text().GetWindowRect(&text);
        panel.GetWindowRect(&placed);
        // The panel sits 5 pixels right of the text control, level with its top and 2 pixels
        // taller.
        EXPECT_EQ(placed.left, text.right + 5);
        EXPECT_EQ(placed.top, text.top);
        EXPECT_EQ(placed.Height(), text.Height() + 2);
        // The text starts as far from the left edge as from the top.
        CRect client;
        r.GetClientRect(&client);
        const CRect area = r.GetPosOfLesefenster();
        EXPECT_EQ(area.left, area.top);

        EXPECT_EQ(r.GetAktWord(), 1u) << "the first mark's word";
        EXPECT_EQ(r.m_TextPropDetails.nRecogniserMode, 0x110u) << "the summary shows the settings used";
        EXPECT_EQ(r.m_pGB, nullptr) << "no recording graph";
        // The details text must equal what ReviewSummaryText builds from the settings stored with
        // the reading and the statistic, with no tag given.
        EXPECT_STREQ(PanelText(panel, CLesenDetailsDocDlg::kDetails),
                     ReviewSummaryText(r.m_TextPropDetails.GetStruct(), r.m_Statistik, nullptr));

        // No recording: nothing plays, the text can still be judged.
        EXPECT_FALSE(panel.HasRecording());
        // Without a recording these five controls stay disabled, the ZuFrueh switch among them.
        // The Gelesen and Falsch switches and the cancel button stay usable.
        for (UINT id : {CLesenDetailsDocDlg::kStart, CLesenDetailsDocDlg::kNextWord, CLesenDetailsDocDlg::kDelete,
                        CLesenDetailsDocDlg::kExport, CLesenDetailsDocDlg::kShowZuFrueh})
            EXPECT_FALSE(Enabled(panel, id)) << id;
        for (UINT id : {CLesenDetailsDocDlg::kShowGelesen, CLesenDetailsDocDlg::kShowFalsch, static_cast<UINT>(IDCANCEL)})
            EXPECT_TRUE(Enabled(panel, id)) << id;
    });
    // Runs after the window has closed. The folder must hold only the fixture's text file, so any
    // capture file written by the review would show up here.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, std::set<std::string>{"drei.qby"}) << "nothing recorded";
}

TEST_F(ReviewWindow, ClicksAndVerticalKeysMoveTheCursorAndThePanelFollows)
{
    // 400 words fill more than one page of the text control, which the page-turn steps below need.
    Write(file, LongText(400));
    pagewell_test::FixedDevice device;
    TestReview review;
    // Word 5 segment 1 has two visits, one with its wrong entry set, so the panel shows it as
    // corrected. Word 0 gives the opening cursor.
    review_test::AddMarks(review.m_Statistik.GetWave(), {{0, 0, 100}, {5, 1, 300, 100, true}, {5, 1, 500}});
    ASSERT_EQ(review.Load(file.c_str(), nullptr), 0);

    RunReview(review, [&](TestReview& r) {
        CPagewellCtrl2& text = r.Text();
        // Laid out with fixed metrics, as a painting of the control lays it out.
        text.SetWortPrintDevice(&device);
        CRect client;
        text.GetClientRect(&client);
        CClientDC dc(&text);
        text.PrintUebung(client, &dc, nullptr);
        ASSERT_GE(text.GetNPages(), 2);
        CLesenDetailsDocDlg& panel = r.Panel();
        panel.m_ctrlTab.SetCurSel(1);

        // A click on a segment selects it; the panel shows its marks and judgement.
        r.ClickAt(r.GetCursorClientRect(5, 1).CenterPoint());
        Drain();
        EXPECT_EQ(r.GetAktWord(), 5u);
        EXPECT_EQ(r.GetAktPhonem(), 1u);
        EXPECT_EQ(panel.GetShownStatus(), kSegmentCorrected) << "one of two visits wrong";
        std::vector<CString> segments;
        r.GetSegments(5, segments);
        // The details text is built again from the tag list of word 5 segment 1, with GetSegments
        // as the segment source, and must match the panel's text exactly.
        EXPECT_STREQ(PanelText(panel, CLesenDetailsDocDlg::kDetails),
                     ReviewDetailsText(r.GetWaveTagList(5, 1), [&](UINT w, std::vector<CString>& s) {
                         return r.GetSegments(w, s);
                     }));
        // A click beside every word changes nothing.
        r.ClickAt(CPoint(-50, -50));
        Drain();
        EXPECT_EQ(r.GetAktWord(), 5u);

        // Up on the first line of page 1 stays.
        r.SetWort(0, 0);
        Drain();
        // MoveVertical returns 0 when there is no line to move to, and the cursor stays on word 0.
        EXPECT_EQ(r.MoveVertical(-1), 0);
        EXPECT_EQ(r.GetAktWord(), 0u);
        // Down keeps the remembered x line by line and turns the page after its last line.
        const int x = r.GetCursorClientRect(0, 0).CenterPoint().x;
        int moves = 0;
        // Steps down until the cursor leaves page 1, and each step must report a move with 1. The
        // cap of 200 ends the loop if the cursor never leaves page 1.
        while (text.GetPrintPageFromWord(static_cast<int>(r.GetAktWord())) == 1 && moves < 200) {
            ASSERT_EQ(r.MoveVertical(1), 1);
            ++moves;
        }
        Drain();
        EXPECT_EQ(text.GetPrintPageFromWord(static_cast<int>(r.GetAktWord())), 2);
        EXPECT_EQ(text.GetLineFromWord(static_cast<int>(r.GetAktWord())), 0);
        EXPECT_EQ(moves, text.GetNVisibleLines()) << "one move per line";
        // The cursor on page 2 must land within 80 pixels of the starting x; this is how the kept
        // column is checked.
        EXPECT_LT(std::abs(r.GetCursorClientRect(static_cast<int>(r.GetAktWord()), -1).CenterPoint().x - x), 80);
        // Up from page 2's first line goes back to page 1's last.
        ASSERT_EQ(r.MoveVertical(-1), 1);
        EXPECT_EQ(text.GetPrintPageFromWord(static_cast<int>(r.GetAktWord())), 1);
    });
}

TEST_F(ReviewWindow, SetWortDropsQueuedTriggersAndRefusesPlacesOutsideTheText)
{
    TestReview review;
    ASSERT_EQ(review.Load(file.c_str(), nullptr), 0);
    RunReview(review, [&](TestReview& r) {
        // Word 3, and segment 7 of word 0, lie outside the fixture's text, so both calls are
        // refused with 0.
        EXPECT_EQ(r.SetWort(3, 0), 0);
        EXPECT_EQ(r.SetWort(0, 7), 0);
        // Two key-source triggers are queued before SetWort. A successful SetWort must drop them;
        // otherwise the drain would step the cursor past word 1.
        for (int i = 0; i < 2; ++i)
            r.PostMessage(WM_MYTRIGGER, 1001, reading::kSourceKey);
        EXPECT_EQ(r.SetWort(1, 0), 1);
        Drain();
        EXPECT_EQ(r.GetAktWord(), 1u) << "the queued steps were dropped";
        // Keys step on within the one measurement the window keeps.
        Press(r, Qt::Key_Space);
        Drain();
        EXPECT_EQ(r.GetAktWord(), 2u);
        EXPECT_EQ(r.GetStatistikCount(), 1);
    });
}

TEST_F(ReviewWindow, ClosesOnlyWhileNothingPlays)
{
    TestReview review;
    ASSERT_EQ(review.Load(file.c_str(), nullptr), 0);
    const INT_PTR result = RunReview(review, [&](TestReview& r) {
        CLesenDetailsDocDlg& panel = r.Panel();
        // The recording reports that its playback opened.
        panel.SendMessage(CLesenDetailsDocDlg::kNotify, 0, 0);
        Press(r, Qt::Key_Escape);
        Drain();
        EXPECT_TRUE(r.GetSafeHwnd()) << "Esc while playing";
        EXPECT_FALSE(r.ended);
        EXPECT_FALSE(panel.GetCloseAllowed());
        // wParam 1 ends the playback, after which Escape closes the window and RunReview returns
        // IDCANCEL.
        panel.SendMessage(CLesenDetailsDocDlg::kNotify, 1, 0);
        Press(r, Qt::Key_Escape);
        Drain();
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ReviewWindow, SwitchesAreStoredInTheUsersOverlay)
{
    using pellix::registry::HiveFiles;
    using pellix::registry::RegistryStore;
    const std::string hives = dir.path().toStdString();
    // The installation made the application's key in the machine hive.
    HiveFiles files = HiveFiles::InFolder(hives, 1);
    pellix::registry::SetDefaultStore(std::make_unique<RegistryStore>(files));
    CString root;
    // Builds the key SOFTWARE\<string 27057>\<application name>, with an empty name when the
    // application has none.
    root.LoadString(27057);
    const char* app = AfxGetAppName();
    CRegKey created;
    ASSERT_EQ(created.Create(HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + root + "\\" + (app ? app : "")).GetString()),
              ERROR_SUCCESS);
    created.Close();
    // Snapshot of the machine hive file, compared byte for byte after the review.
    const std::string machine = ReadBytes(files.machine);
    // A normal user from here on.
    files.machineWritable = 0;
    pellix::registry::SetDefaultStore(std::make_unique<RegistryStore>(files));
    {
        TestReview review;
        // m_bShowZuFrueh starts at 1, so the click below has a change to store.
        ASSERT_EQ(review.Panel().m_switches.m_bShowZuFrueh, 1);
        ASSERT_EQ(review.Load(file.c_str(), nullptr), 0);
        RunReview(review, [&](TestReview& r) {
            CLesenDetailsDocDlg& panel = r.Panel();
            // The box is unchecked first and then clicked, so the panel's handler takes the
            // unchecked state into m_switches.
            panel.CheckDlgButton(CLesenDetailsDocDlg::kShowZuFrueh, BST_UNCHECKED);
            Click(panel, CLesenDetailsDocDlg::kShowZuFrueh);
            EXPECT_EQ(panel.m_switches.m_bShowZuFrueh, 0);
        });
    }
    // A fresh switches object loads from the store: the clicked switch reads 0, while
    // m_bShowGelesen keeps 1.
    CLesenDetailsSwitches after;
    after.Load();
    EXPECT_EQ(after.m_bShowZuFrueh, 0);
    EXPECT_EQ(after.m_bShowGelesen, 1);
    // The machine file keeps its bytes and the overlay holds the value name, so the write reached
    // the overlay only.
    EXPECT_EQ(ReadBytes(files.machine), machine) << "the machine's own file stays";
    EXPECT_NE(ReadBytes(files.overlay).find("bShowZuFrueh"), std::string::npos);
    // Resets the default store so that later tests do not use this folder's hives.
    pellix::registry::SetDefaultStore(nullptr);
}

TEST_F(ReviewWindow, AWaveRecordingIsRewrittenPlainAndDeletedOnlyAfterYes)
{
    const std::string recording = (dir.path() + "/lesung.wav").toStdString();
    // The recording is written as a wave at 22050 samples a second, then saved again packed if
    // compression can be enabled.
    review_test::WriteRecording(recording, 22050, 0.5, {0.1});
    {
        // Stored packed, as a recording may be.
        CWave packed;
        ASSERT_TRUE(packed.OnOpenDocument(recording.c_str(), TRUE));
        // Without compression there is no packed file to rewrite, so the test is skipped rather
        // than failed.
        if (!packed.EnableCompression(1))
            GTEST_SKIP() << "no compression library";
        ASSERT_TRUE(packed.OnSaveDocument(recording.c_str(), TRUE));
    }
    TestReview review;
    review.m_Statistik.SetAudioNormalizeFactor(1.5);
    review_test::AddMarks(review.m_Statistik.GetWave(), {{0, 0, 2205}});
    ASSERT_EQ(review.Load(file.c_str(), nullptr), 0);
    review.m_fnRecording = CFileName(CString(recording.c_str()));
    RunReview(review, [&](TestReview& r) {
        CLesenDetailsDocDlg& panel = r.Panel();
        EXPECT_TRUE(panel.HasRecording());
        EXPECT_EQ(panel.GetSampleRate(), 22050);
        // A RIFF wave file has "WAVE" at bytes 8 to 11. Reading them checks that opening the
        // review left a plain file in place of the packed one.
        std::ifstream in(recording, std::ios::binary);
        char head[12] = {};
        in.read(head, 12);
        EXPECT_EQ(std::string(head + 8, 4), "WAVE") << "rewritten uncompressed";
        EXPECT_TRUE(Enabled(panel, CLesenDetailsDocDlg::kDelete));

        // The sink answers the delete question. IDCANCEL keeps the file; IDOK deletes it, after
        // which the panel has no recording and start is disabled.
        sink.QueueAnswer(IDCANCEL);
        Click(panel, CLesenDetailsDocDlg::kDelete);
        EXPECT_TRUE(std::filesystem::exists(recording));
        sink.QueueAnswer(IDOK);
        Click(panel, CLesenDetailsDocDlg::kDelete);
        EXPECT_FALSE(std::filesystem::exists(recording));
        EXPECT_FALSE(panel.HasRecording());
        EXPECT_FALSE(Enabled(panel, CLesenDetailsDocDlg::kStart));
        // Both delete clicks showed a message, the first one with text 28743.
        ASSERT_EQ(sink.shown().size(), 2u);
        EXPECT_STREQ(sink.shown()[0].text, reading_test::Text(28743));
    });
    // The window's own m_bHasRecording follows the deletion once the run is over.
    EXPECT_EQ(review.m_bHasRecording, 0);
}

TEST_F(ReviewWindow, ExportStartsFromTheTimeNamedTargetAndTheReadingsDuration)
{
    const std::string recording = (dir.path() + "/lesung.mp3").toStdString();
    review_test::WriteRecording(recording, 22050, 0.3, {});
    TestReview review;
    review.m_Statistik.SetAudioNormalizeFactor(1.0);
    review.m_Statistik.m_ZeitStart = COleDateTime(2026, 3, 2, 10, 0, 0);
    // 72.6 s later.
    review.m_Statistik.m_ZeitStop = COleDateTime(review.m_Statistik.m_ZeitStart.m_dt + 72.6 / 86400.0);
    ASSERT_EQ(review.Load(file.c_str(), nullptr), 0);
    review.m_fnRecording = CFileName(CString(recording.c_str()));
    CString target;
    // -1 shows that the export dialog was never read.
    __int64 expected = -1;
    CString source;
    RunReview(review, [&](TestReview& r) {
        CLesenDetailsDocDlg& panel = r.Panel();
        ASSERT_TRUE(Enabled(panel, CLesenDetailsDocDlg::kExport));
        // Reads the export dialog once its loop runs (a dialog never found is ended all the same).
        int tries = 0;
        std::function<void()> look = [&] {
            CWnd* modal = CWnd::FromWidget(QApplication::activeModalWidget());
            if (auto* dialog = dynamic_cast<CExportAudioDataDlg*>(modal)) {
                target = dialog->m_strTarget;
                expected = dialog->m_nExpectedDuration;
                source = dialog->m_strSource;
                dialog->EndDialog(IDCANCEL);
            } else if (++tries < 300) {
                QTimer::singleShot(10, look);
            } else if (auto* other = dynamic_cast<CDialog*>(modal)) {
                other->EndDialog(IDCANCEL);
            }
        };
        // Scheduled before the click, because Click does not return until the modal dialog ends.
        QTimer::singleShot(0, look);
        Click(panel, CLesenDetailsDocDlg::kExport);
    });
    // The export source is the recording path given to the review.
    EXPECT_STREQ(source, recording.c_str());
    // The reading's 72.6 seconds come out as 73 whole seconds, and 73 x 100 = 7300.
    EXPECT_EQ(expected, 7300) << "73 whole seconds x 100";
    // "%d.%m.%Y %H:%M" with "." and ":" as "-" and the blank as "_".
    const std::string name(CFileName(target).GetFileName().GetString());
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d\d-\d\d-\d{4}_\d\d-\d\d)"))) << name;
}

TEST_F(ReviewWindow, StatusButtonJudgesTheShownSegmentAndPanelKeysGoToTheText)
{
    TestReview review;
    review_test::AddMarks(review.m_Statistik.GetWave(), {{0, 0, 100}, {1, 0, 300}, {2, 0, 600}});
    ASSERT_EQ(review.Load(file.c_str(), nullptr), 0);
    RunReview(review, [&](TestReview& r) {
        CLesenDetailsDocDlg& panel = r.Panel();
        std::vector<CString> tabs;
        // Reads every tab caption into a 64-byte buffer. The panel must have exactly two tabs,
        // with texts 28719 and 28720.
        for (int i = 0; i < panel.m_ctrlTab.GetItemCount(); ++i) {
            char name[64] = {};
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = name;
            item.cchTextMax = sizeof(name);
            panel.m_ctrlTab.GetItem(i, &item);
            tabs.push_back(name);
        }
        EXPECT_EQ(tabs, (std::vector<CString>{reading_test::Text(28719), reading_test::Text(28720)}));

        r.SetWort(1, 0);
        Drain();
        POSITION pos = nullptr;
        // GetTag looks up the tag of word 1 segment 0, and ShowTag makes it the panel's shown
        // segment.
        CWaveTag* hund = r.m_Statistik.GetWave().GetTag(1, 0, pos);
        panel.ShowTag(hund);
        Drain();
        // Right -> wrong -> wrong with a correction -> right, with the icon and the marks.
        const struct {
            int status;
            UINT icon;
            bool wrong;
        } cycle[] = {{kSegmentWrong, CLesenDetailsDocDlg::kIconWrong, true},
                     {kSegmentCorrected, CLesenDetailsDocDlg::kIconCorrected, true},
                     {kSegmentRight, CLesenDetailsDocDlg::kIconRight, false}};
        EXPECT_EQ(panel.GetShownStatus(), kSegmentRight);
        for (const auto& step : cycle) {
            Click(panel, CLesenDetailsDocDlg::kStatus);
            Drain();
            EXPECT_EQ(panel.GetShownStatus(), step.status);
            EXPECT_EQ(panel.m_btnStatus.GetImageRecourceID(), static_cast<int>(step.icon));
            EXPECT_EQ(hund->GetFlagWrongMark() != 0, step.wrong);
            // The text shows the judgement: wrong marks are painted wrong.
            EXPECT_EQ((r.Text().m_pWortPrint[1].GetPhonemDrawFlags(0) & 0x10) != 0, step.wrong) << step.status;
        }
        CString caption;
        panel.m_btnStatus.GetWindowText(caption);
        // After the full cycle, the button caption is text 28717.
        EXPECT_STREQ(caption, reading_test::Text(28717));

        // A key pressed on the panel moves the text's cursor.
        Press(panel, Qt::Key_Right);
        Drain();
        EXPECT_EQ(r.GetAktWord(), 2u);
    });
}
