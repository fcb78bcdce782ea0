// The review's window-free logic: segment map and status, position units, export targets and
// the export's write-beside-then-replace rule.
#include "pagewell/LesenDetailsLogic.h"
#include "pagewell/WaveReader.h"

#include "core/classes/recording/Statistik.h"
#include "core/tests/TestDir.h"
#include "core/classes/text/TextProp.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

CWaveTag Tag(UINT word, UINT segment)
{
    CWaveTag t;
    t.m_nWord = word;
    t.m_nSegment = segment;
    return t;
}

// Marks in order; returns pointers to the stored marks.
std::vector<CWaveTag*> Fill(CWaveWithTags& wave, const std::vector<std::pair<UINT, UINT>>& marks)
{
    // Each mark goes through AddTag and back through GetTag, so out[i] points at the wave's stored
    // copy of the i-th pair and not at the temporary built by Tag.
    std::vector<CWaveTag*> out;
    for (auto [w, s] : marks)
        out.push_back(wave.GetTag(wave.AddTag(Tag(w, s))));
    return out;
}

} // namespace

// Words 0, 3, 2, 1, 4 put word 3 at a turn: of the run 3, 2, 1 the map keeps lists for words 3 and
// 1 but none for word 2. A null mark reads as kSegmentNoTag, and a stored mark with no list reads
// as kSegmentRight.
TEST(ReviewSegmentMap, LeavesOutMarksFollowedByABackwardJump)
{
    CWaveWithTags wave;
    auto t = Fill(wave, {{0, 0}, {3, 0}, {2, 0}, {1, 0}, {4, 0}});
    CLesenDetailsTagMap map;
    map.Build(wave);
    EXPECT_NE(map.GetList(3, 0), nullptr); // the turning point stays
    EXPECT_EQ(map.GetList(2, 0), nullptr); // on the way back
    EXPECT_NE(map.GetList(1, 0), nullptr);
    ASSERT_NE(map.GetList(4, 0), nullptr);
    EXPECT_EQ(map.GetList(4, 0)->front(), t[4]);
    EXPECT_EQ(map.GetStatus(nullptr), kSegmentNoTag);
    EXPECT_EQ(map.GetStatus(t[2]), kSegmentRight); // no list
}

// Each SetStatus result tells the caller how the wrong list changes: status 1 adds, 2 keeps and 0
// removes. The mixed flag is 1 only while the status is 2, and after 0 neither flag bit is left on
// the mark.
TEST(ReviewSegmentMap, OneMarkCyclesBackToNeitherFlag)
{
    CWaveWithTags wave;
    auto t = Fill(wave, {{0, 0}, {1, 0}, {2, 0}});
    CLesenDetailsTagMap map;
    map.Build(wave);
    using W = CLesenDetailsTagMap::WrongList;
    const std::vector<std::pair<int, W>> steps{{1, W::Add}, {2, W::Keep}, {0, W::Remove}};
    for (auto [status, list] : steps) {
        EXPECT_EQ(map.SetStatus(t[1], status), list);
        EXPECT_EQ(map.GetStatus(t[1]), status);
        EXPECT_EQ(map.GetMixedFlag(t[1]), status == 2 ? 1 : 0);
    }
    EXPECT_EQ(t[1]->m_dwFlags & (CWaveTag::FlagWrong | CWaveTag::FlagKorrigiert), 0u);
    // "Wrong" straight after "corrected" drops the correction.
    map.SetStatus(t[1], 2);
    // Going from 2 straight to 1 must end on kSegmentWrong, not on a mix of both flags.
    map.SetStatus(t[1], 1);
    EXPECT_EQ(map.GetStatus(t[1]), kSegmentWrong);
    // This mark was never added to the wave, so the map has no list for it and SetStatus reports
    // WrongList::None.
    CWaveTag outside = Tag(9, 9);
    EXPECT_EQ(map.SetStatus(&outside, 1), W::None);
}

// t[1], t[2] and t[3] share the list for word 1, segment 0. A correction set through the middle
// visit puts the wrong mark on the first visit only, yet every visit in the list reports the
// shared status.
TEST(ReviewSegmentMap, CorrectionOfAThriceVisitedSegmentMarksOnlyTheFirst)
{
    CWaveWithTags wave;
    auto t = Fill(wave, {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 0}});
    CLesenDetailsTagMap map;
    map.Build(wave);
    ASSERT_EQ(map.GetList(1, 0)->size(), 3u);
    map.SetStatus(t[2], 2);
    EXPECT_EQ(t[1]->GetFlagWrongMark(), 1);
    EXPECT_EQ(t[2]->GetFlagWrongMark() + t[3]->GetFlagWrongMark(), 0);
    EXPECT_EQ(map.GetStatus(t[3]), kSegmentCorrected);
    EXPECT_EQ(map.GetMixedFlag(t[3]), 1);
    map.SetStatus(t[1], 1);
    EXPECT_EQ(map.GetStatus(t[1]), kSegmentWrong);
    EXPECT_EQ(map.GetMixedFlag(t[1]), 0);
    // Status 0 set through one visit must clear both flag bits on all three visits, checked below
    // per index.
    map.SetStatus(t[1], 0);
    for (int i : {1, 2, 3})
        EXPECT_EQ(t[i]->m_dwFlags & (CWaveTag::FlagWrong | CWaveTag::FlagKorrigiert), 0u) << i;
}

// 22050 Hz times 300 s gives 6,615,000 samples, which must map to exactly 300000 ms and back
// again.
TEST(ReviewPosition, BothDirectionsUseTheExactRate)
{
    // Five minutes at 22050 Hz: the position and the time agree both ways.
    const ULONGLONG fiveMinutes = 22050ull * 300;
    EXPECT_DOUBLE_EQ(ReviewPositionToMs(fiveMinutes, 22050), 300000.0);
    EXPECT_EQ(ReviewMsToPosition(300000.0, 22050), fiveMinutes);
    // A round trip through milliseconds may shift a position by rounding, so only the tens (12345)
    // are compared.
    EXPECT_EQ(ReviewMsToPosition(ReviewPositionToMs(123457, 22050), 22050) / 10, 123457u / 10);
    // Without a rate positions are milliseconds.
    EXPECT_DOUBLE_EQ(ReviewPositionToMs(1234, 0), 1234.0);
    EXPECT_EQ(ReviewMsToPosition(1234.0, 0), 1234u);
    // Negative times clamp to position 0 instead of wrapping around as an unsigned value.
    EXPECT_EQ(ReviewMsToPosition(-5.0, 22050), 0u);
}

// tm_mon counts from zero, so 11 prints as month 12. The dots, space and colon of the format turn
// into dashes and an underscore in the file name.
TEST(ExportTarget, DefaultNameAndFolder)
{
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 4;
    when.tm_hour = 9;
    when.tm_min = 5;
    EXPECT_STREQ(ExportDefaultTargetName("%d.%m.%Y %H:%M", when), "04-12-2026_09-05");

    // A bare name is joined to the folder; a path that already has a directory part, absolute or
    // relative, stays as given; an empty name stays empty.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"a.mp3", "/home/u/Documents/a.mp3"},
        {"/tmp/b.wav", "/tmp/b.wav"},
        {"sub/c.mp3", "sub/c.mp3"},
        {"", ""},
    };
    for (auto [in, out] : cases)
        EXPECT_STREQ(ExportResolveTarget(in, "/home/u/Documents"), out) << in;
    // A folder with a trailing slash must not produce a doubled slash.
    EXPECT_STREQ(ExportResolveTarget("a.mp3", "/home/u/Documents/"), "/home/u/Documents/a.mp3");
}

// The export writes to a temporary beside the target. The first block drops the file without
// Commit, so the target must keep its old bytes and the folder must hold no leftover temporary.
TEST(ExportTarget, ReplacesOnlyAfterCommitAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.mp3");
    WriteBytes(target.toStdString(), "old bytes");
    {
        CExportTargetFile file(CString(target.toUtf8().constData()));
        WriteBytes(QString(file.GetTemporary()).toStdString(), "half");
        // Dropped without Commit, as after a cancel or a stopped stream.
    }
    EXPECT_EQ(ReadBytes(target.toStdString()), "old bytes");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.mp3"});

    CExportTargetFile file(CString(target.toUtf8().constData()));
    WriteBytes(QString(file.GetTemporary()).toStdString(), "new bytes");
    // Commit puts the temporary in place of the target; afterwards the folder again holds out.mp3
    // alone.
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(ReadBytes(target.toStdString()), "new bytes");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.mp3"});
}

// 70000 bytes of the pattern i*7, truncated to char, give content that a partial or shifted copy
// would not match.
TEST(ExportTarget, PlainCopyIsByteForByteAndAMissingSourceKeepsTheTarget)
{
    QTemporaryDir dir;
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    WriteBytes(dir.filePath("rec.mp3").toStdString(), bytes);
    WriteBytes(dir.filePath("old.mp3").toStdString(), "keep");
    auto path = [&](const char* name) { return CString(dir.filePath(name).toUtf8().constData()); };

    // The export's plain copy is the platform's copy onto the target.
    EXPECT_TRUE(::CopyFile(path("rec.mp3"), path("copy.mp3"), FALSE));
    EXPECT_EQ(ReadBytes(dir.filePath("copy.mp3").toStdString()), bytes);
    // With FALSE the copy may overwrite an existing target. A missing source fails and leaves
    // "keep" untouched, with no .part file beside it.
    EXPECT_FALSE(::CopyFile(path("missing.mp3"), path("old.mp3"), FALSE));
    EXPECT_EQ(ReadBytes(dir.filePath("old.mp3").toStdString()), "keep");
    EXPECT_FALSE(QFile::exists(dir.filePath("old.mp3.part")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"copy.mp3", "old.mp3", "rec.mp3"}));
}

// The status button cycles 0, 1, 2 and back to 0. Each status, including -1, has its own icon and
// text resource.
TEST(ReviewStatusButton, CycleAndLooks)
{
    EXPECT_EQ(NextStatus(0), 1);
    EXPECT_EQ(NextStatus(1), 2);
    EXPECT_EQ(NextStatus(2), 0);
    const struct {
        int status;
        UINT icon, text;
    } cases[] = {{0, 6005, 28717}, {1, 6004, 28718}, {2, 6006, 28739}, {-1, 6007, 28733}};
    for (const auto& c : cases) {
        EXPECT_EQ(StatusLookFor(c.status).icon, c.icon) << c.status;
        EXPECT_EQ(StatusLookFor(c.status).text, c.text) << c.status;
    }
}

// The marks have indices 0 to 10 in t. From index 9 (word 5, in the sentence starting at word 3)
// PreviousSentence lands on word 0, the start of the sentence before. From word 2, still in
// sentence 0, it also lands on word 0.
TEST(ReviewNavigation, WordAndSentenceSteps)
{
    // Sentences start at words 0, 3 and 6; word 4 was read twice with a look back at word 3.
    CWaveWithTags wave;
    auto t = Fill(wave, {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {3, 0}, {4, 0}, {4, 1}, {5, 0}, {6, 0}});
    const std::vector<UINT> starts{0, 3, 6};
    // Walks GetNextTag from the head index times, giving the POSITION of the index-th mark.
    auto at = [&](int index) {
        POSITION pos = wave.GetTagHeadPosition();
        for (int i = 0; i < index; ++i)
            wave.GetNextTag(pos);
        return pos;
    };
    const struct {
        int from;
        ReviewStep step;
        int found; // index into t, -1 none
    } cases[] = {
        {1, ReviewStep::NextWord, 2},      // from a later segment of word 0
        {8, ReviewStep::NextWord, 9},
        {10, ReviewStep::NextWord, -1},    // nothing after the last word
        {8, ReviewStep::PreviousWord, 6},  // the latest visit of word 3 before it
        {0, ReviewStep::PreviousWord, -1}, // word 0 has no earlier mark
        {2, ReviewStep::NextSentence, 4},
        {9, ReviewStep::NextSentence, 10},
        {10, ReviewStep::NextSentence, -1},
        {9, ReviewStep::PreviousSentence, 0},
        {3, ReviewStep::PreviousSentence, 0}, // sentence 0 stays sentence 0
    };
    for (const auto& c : cases) {
        POSITION pos = at(c.from);
        const POSITION before = pos;
        CWaveTag* tag = FindReviewStep(wave, pos, c.step, starts);
        EXPECT_EQ(tag, c.found < 0 ? nullptr : t[c.found]) << c.from << " step " << static_cast<int>(c.step);
        // On a hit pos is moved onto the found mark; on a miss it must be left where it was.
        if (tag) {
            EXPECT_EQ(wave.GetTag(pos), tag);
        } else {
            EXPECT_EQ(pos, before);
        }
    }
}

// Traced values: 10:00:00 to 10:02:05 gives "02 Min. 05 Sek."; a factor of 1.25 shows as 80%; a
// cursor contrast of 30 shows as 70%; 145 font points show as 14pt; level 3 shows its table name
// without the angle brackets; the -120 delay counts once as too early.
TEST(ReviewTabTexts, SummaryOfAFixtureStatistic)
{
    CStatistik stat;
    stat.m_ZeitStart = COleDateTime(2026, 3, 2, 10, 0, 0);
    stat.m_ZeitStop = COleDateTime(2026, 3, 2, 10, 2, 5);
    stat.SetFontName("Arial");
    stat.GetTextProperties().nFontPoints = 145;
    stat.GetTextProperties().nSchwierigkeit = 3;
    auto& wave = stat.GetWave();
    CWaveTag early = Tag(0, 0);
    early.SetDelay(-120);
    wave.AddTag(early);
    wave.AddTag(Tag(0, 1));
    CWaveTag late = Tag(1, 0);
    late.SetDelay(300);
    late.SetFlagWrongMark(1); // with marks the wrong count is theirs
    wave.AddTag(late);

    tagTextPropStruct props{};
    props.bEnableTimer = 1;
    props.nPhonemTimeoutFactor = 1.25;
    props.bKontrast = 80;
    props.bKontrastCursor = 30;
    props.bDelayedBeep = 0;
    const std::map<UINT, CString> names{{3, "<mittel>"}};
    EXPECT_EQ(std::string(ReviewSummaryText(props, stat, &names)),
              "Benutzte Einstellungen:\r\n"
              "Lesegeschwindigkeit:\t80%\r\n"
              "Segmentierung:\t\tmittel\r\n"
              "Kontrast Text:\t\t80%\r\n"
              "Kontrast Lesetextcursor:\t70%\r\n" +
                  std::string(pellix::FromUtf8("Verzögertes Aussprechen:\t<ausgeschaltet>\r\n").GetString()) +
                  "Schrift:\t\t\tArial 14pt\r\n"
                  "\r\n"
                  "Dauer:\t\t\t02 Min. 05 Sek.\r\n"
                  "Falsch gelesen:\t\t1\r\n" +
                  std::string(pellix::FromUtf8("Gelesene Wörter:\t\t2\r\n").GetString()) +
                  "Gelesene Segmente:\t3\r\n" +
                  std::string(pellix::FromUtf8("Seg. zu früh gesprochen:\t1\r\n").GetString()));

    // Keyboard control, a delay, no table, no font.
    props.bEnableTimer = 0;
    // A delayed beep of 4 shows as 400ms, and with the timer off the speed line reads keyboard
    // control.
    props.bDelayedBeep = 4;
    CStatistik bare;
    // A statistic without marks prints no counts block, and without a font or table the entries
    // read <na>.
    const std::string text(ReviewSummaryText(props, bare, nullptr));
    for (const char* part : {"Lesegeschwindigkeit:\t<Tastatursteuerung>\r\n", "Segmentierung:\t\t<na>\r\n", "400ms\r\n",
                             "Schrift:\t\t\t<na>\r\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.find("Gelesene Segmente"), std::string::npos) << "no marks, no counts";
}

// The segment lambda knows only words 0 and 1, both split as "Ha|se", so segment 1 appears
// bracketed. The mark on word 9 makes it fail, which shows as "Fehler". A mark with no delay set
// shows <unbekannt>.
TEST(ReviewTabTexts, DetailsOfASegment)
{
    CWaveTag first = Tag(1, 1);
    first.SetDelay(250);
    first.SetFlagWrongMark(1);
    CWaveTag second = Tag(1, 1);
    CWaveTag beyond = Tag(9, 0);
    const std::vector<CWaveTag*> list{&first, &second, &beyond};
    auto segmentsOf = [](UINT word, std::vector<CString>& segments) {
        if (word > 1)
            return false;
        segments = {"Ha", "se"};
        return true;
    };
    EXPECT_EQ(std::string(ReviewDetailsText(&list, segmentsOf)),
              "Ha[se]\r\nReaktionszeit [ms]: 250 ms\r\nFalsch gelesen\r\n\r\n"
              "Ha[se]\r\nReaktionszeit [ms]: <unbekannt>\r\n\r\nFehler");
    const std::vector<CWaveTag*> empty;
    // An empty list and a null list give different texts: not read versus no detail data.
    EXPECT_STREQ(ReviewDetailsText(&empty, segmentsOf), "Nicht gelesen");
    EXPECT_STREQ(ReviewDetailsText(nullptr, segmentsOf), "Es liegen keine Detaildaten vor");
}

namespace {
// A hidden popup window gives the reader a real handle to post its reports to.
class PlainWnd : public CWnd {
public:
    bool CreateHidden() { return CreateEx(0, nullptr, "panel", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
};
} // namespace

TEST(ReviewWaveReader, ReportsItsSoundOutputToThePanel)
{
    PlainWnd panel;
    ASSERT_TRUE(panel.CreateHidden());
    CWaveReader reader;
    // Before SetNotifyWindow the reader has no window, so this open must post nothing; expected
    // holds four reports, not five.
    reader.HandleWomOpen(); // no panel yet: nothing to report to
    reader.SetNotifyWindow(panel.GetSafeHwnd());
    reader.HandleWomOpen();
    reader.HandleWomDone(nullptr);
    reader.NoData();
    reader.HandleWomClose();
    std::vector<std::pair<WPARAM, LPARAM>> reports;
    MSG msg;
    // PeekMessage with PM_REMOVE drains only the reader's WM_USER + 12 reports, in the order they
    // were posted: open 0, done 3, no data 2, close 1.
    while (::PeekMessage(&msg, panel.GetSafeHwnd(), WM_USER + 12, WM_USER + 12, PM_REMOVE))
        reports.emplace_back(msg.wParam, msg.lParam);
    const std::vector<std::pair<WPARAM, LPARAM>> expected{{0, 0}, {3, 0}, {2, 0}, {1, 0}};
    EXPECT_EQ(reports, expected);
    panel.DestroyWindow();
}
