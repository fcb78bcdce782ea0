/*
 * Tests the statistics record CStatistik: its event table counted by row and word-length class,
 * summary values that depend on the text-property settings or on the wave's time marks, and round
 * trips through a boxtree frame, an archive and a multi-record file checked against a golden
 * fixture. FillRecord sets every field these forms keep, and ExpectSameRecord and ExpectSameTable
 * compare what they share. StatistikFileTest gives each file test its own directory, removed
 * afterwards. CStatistikEx is tested as a list that owns copies of records.
 */
#include "core/classes/recording/Statistik.h"

#include "DocTestArchive.h"
#include "TestDir.h"
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/Book.h"
#include "core/classes/text/TextMap.h"
#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using pellix::doctest::ReadAll;

std::filesystem::path FixturePath(const char* name)
{
    // CORE_TEST_DATA comes from the build; the golden recordings sit in its recordings folder.
    return std::filesystem::path(CORE_TEST_DATA) / "recordings" / name;
}

GUID Filled(BYTE b)
{
    // Every byte of the GUID set to b gives IDs that are distinct and easy to tell apart.
    GUID g;
    std::memset(&g, b, sizeof(g));
    return g;
}

// Every field the frame, the archive form and the file keep, filled with distinct values.
void FillRecord(CStatistik& s)
{
    s.m_ZeitStart = COleDateTime(2026, 12, 14, 9, 30, 0);
    s.m_ZeitStop = COleDateTime(2026, 12, 14, 9, 35, 10);
    s.m_nWord = 12;
    // Events with a segment text count in that segment's length class; the durations feed the
    // finished counts and averages.
    s.AddEvent(STAT_EVENT_KEY, "Bello", 0);
    s.AddEvent(STAT_EVENT_FINISHED, "", 400);
    s.AddEvent(STAT_EVENT_TIMER, "ist", 0);
    s.AddEvent(STAT_EVENT_WRONG_MARK, "", 0);
    s.AddEvent(STAT_EVENT_FINISHED, "", 300);
    tagTextPropStruct& props = s.GetTextProperties();
    // Zeroing the whole struct first fixes its padding bytes, which the memcmp in ExpectSameRecord
    // also compares.
    std::memset(&props, 0, sizeof(props));
    props.nFontPoints = 120;
    props.bEnableTimer = 1;
    s.m_TextID = Filled(0x11);
    s.m_BookID = Filled(0x22);
    s.m_HausaufgabeID = Filled(0x33);
    s.m_MessungID = Filled(0x44);
    s.m_TotalNumberOfTextSegments = 40;
    s.UpdateGelesenesWort(7);
    s.SetFontName("Arial");
    s.SetAudioNormalizeFactor(1.5);
    s.SetPropertyOrginalName("Standard");
    s.m_PropertyAbstract = "Lesen";
    s.m_TextName = "Bello";
    s.m_CDName = "Tiere";
    s.m_DisketteName = "KLASSE2";
    s.m_DisketteErstellungsdatum = SYSTEMTIME{2026, 12, 1, 14, 8, 0, 0, 0};
    CWaveTag first, second;
    first.m_nSample = 100;
    first.m_nDelay = 250;
    first.m_dwFlags = 2;
    second.m_nSample = 900;
    second.m_nWord = 1;
    second.m_nDelay = -30;
    second.m_dwFlags = 3;
    s.GetWave().AddTag(first);
    s.GetWave().AddTag(second);
    // Mono 8-bit PCM at 8000 Hz, with a four-sample buffer.
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    s.GetWave().Initialise(f, 4u);
    const BYTE samples[4] = {0x80, 0x90, 0x70, 0x80};
    std::memcpy(s.GetWave().GetBuffer(), samples, 4);
}

// What the frame, the archive and the file keep in common.
void ExpectSameRecord(CStatistik& a, CStatistik& b)
{
    // Dates are compared as their DATE values.
    EXPECT_EQ(static_cast<DATE>(a.m_ZeitStart), static_cast<DATE>(b.m_ZeitStart));
    EXPECT_EQ(static_cast<DATE>(a.m_ZeitStop), static_cast<DATE>(b.m_ZeitStop));
    EXPECT_EQ(a.GetTextID(), b.GetTextID());
    EXPECT_EQ(a.GetBookID(), b.GetBookID());
    EXPECT_EQ(a.GetHausaufgabeID(), b.GetHausaufgabeID());
    EXPECT_EQ(a.GetMessungID(), b.GetMessungID());
    EXPECT_EQ(a.m_TotalNumberOfTextSegments, b.m_TotalNumberOfTextSegments);
    EXPECT_EQ(a.GetGelesenesWort(), b.GetGelesenesWort());
    EXPECT_EQ(a.GetPropertyOrginalName(), b.GetPropertyOrginalName());
    EXPECT_EQ(a.GetPropertyAbstarct(), b.GetPropertyAbstarct());
    EXPECT_EQ(a.GetTextName(), b.GetTextName());
    EXPECT_EQ(a.m_CDName, b.m_CDName);
    EXPECT_EQ(a.GetFontName(), b.GetFontName());
    // Compares the raw bytes of the whole property struct, padding included.
    EXPECT_EQ(std::memcmp(&a.GetTextProperties(), &b.GetTextProperties(), sizeof(tagTextPropStruct)), 0);
    // ASSERT so that unequal tag counts never let the loop walk off the shorter list.
    ASSERT_EQ(a.GetWave().GetNumberOfTags(), b.GetWave().GetNumberOfTags());
    POSITION pa = a.GetWave().GetTagHeadPosition(), pb = b.GetWave().GetTagHeadPosition();
    // pb advances in step with pa; with equal counts both end together.
    while (pa) {
        const CWaveTag* ta = a.GetWave().GetNextTag(pa);
        const CWaveTag* tb = b.GetWave().GetNextTag(pb);
        EXPECT_EQ(ta->m_nSample, tb->m_nSample);
        EXPECT_EQ(ta->m_nWord, tb->m_nWord);
        EXPECT_EQ(ta->m_nDelay, tb->m_nDelay);
        EXPECT_EQ(ta->m_dwFlags, tb->m_dwFlags);
    }
}

void ExpectSameTable(const CStatistik& a, const CStatistik& b)
{
    // Compares every cell of the kRows x kClasses table.
    for (int r = 0; r < CStatistik::kRows; ++r)
        for (int c = 0; c < CStatistik::kClasses; ++c)
            EXPECT_EQ(a.GetEventValue(r, c), b.GetEventValue(r, c)) << r << "/" << c;
}

class StatistikFileTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_dir); }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    CString Path(const char* name) const { return CString((m_dir / name).string().c_str()); }
    // A unique directory per test so runs do not share files.
    std::filesystem::path m_dir = UniqueTestDir("statistik");
};

} // namespace

TEST(StatistikTest, EventsCountByKindAndLengthClass)
{
    struct Step {
        int kind;
        const char* segment;
        float duration;
    };
    struct Cell {
        int row, lengthClass;
        float value;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Cell> cells;
    } cases[] = {
        {"finish before any segment", {{-1, "", 5}}, {{6, 0, 0}}},
        {"key", {{3, "Haus", 0}, {-1, "", 100}}, {{1, 4, 1}, {6, 4, 1}, {2, 4, 0}}},
        {"timer marked wrong", {{2, "ab", 0}, {6, "", 0}, {-1, "", 100}}, {{0, 2, 1}, {2, 2, 1}, {6, 2, 1}}},
        {"wrong mark cleared by the next segment", {{6, "", 0}, {3, "ab", 0}, {-1, "", 1}}, {{2, 2, 0}, {1, 2, 1}}},
        {"long segment in class 0", {{3, "Donaudampfschifffahrten", 0}, {-1, "", 1}}, {{1, 0, 1}, {6, 0, 1}}},
        {"recogniser right and wrong",
         {{0, "Hut", 0}, {-1, "", 100}, {0, "Hut", 0}, {-1, "", 300}, {1, "Hut", 0}, {-1, "", 900}},
         {{3, 3, 2}, {2, 3, 1}, {7, 3, 3}, {6, 3, 3}}},
        {"spoken position counts as finished only", {{5, "Hut", 0}, {-1, "", 100}}, {{6, 3, 1}, {0, 3, 0}, {1, 3, 0}}},
    };
    // A fresh record per case keeps the counts apart.
    for (const Case& c : cases) {
        CStatistik s;
        for (const Step& step : c.steps)
            s.AddEvent(step.kind, step.segment, step.duration);
        for (const Cell& cell : c.cells)
            EXPECT_EQ(s.GetEventValue(cell.row, cell.lengthClass), cell.value) << c.name << " row " << cell.row;
    }
}

TEST(StatistikTest, AveragesDivideByTheCountOfTheirKind)
{
    CStatistik s;
    // Recogniser mode is set so the right and wrong averages are reported.
    s.GetTextProperties().nRecogniserMode = 1;
    for (auto [kind, ms] : {std::pair{0, 100.0f}, {0, 300.0f}, {1, 900.0f}}) {
        s.AddEvent(kind, "Hut", 0);
        s.AddEvent(STAT_EVENT_FINISHED, "", ms);
    }
    CBoxtreeFrame frame;
    s.SetToFrame(frame); // computes the averages
    // Right is (100 + 300) / 2 = 200 and wrong the single 900.
    EXPECT_FLOAT_EQ(s.GetEventValue(STAT_AVG_RIGHT, 3), 200.0f);
    EXPECT_FLOAT_EQ(s.GetEventValue(STAT_AVG_WRONG, 3), 900.0f);
    double out = 0;
    ASSERT_TRUE(s.GetSummayData(STAT_AVG_RIGHT, out));
    EXPECT_DOUBLE_EQ(out, 200.0);
    ASSERT_TRUE(s.GetSummayData(STAT_AVG_WRONG, out));
    EXPECT_DOUBLE_EQ(out, 900.0);
}

TEST(StatistikTest, WrongSegmentsAndShareRead)
{
    CStatistik s;
    // Removing a wrong mark that was never added leaves 0; two adds and one remove leave 1.
    s.RemoveSegmentWrong("Hut");
    EXPECT_EQ(s.GetEventValue(STAT_WRONG, 3), 0.0f);
    s.AddSegmentWrong("Hut");
    s.AddSegmentWrong("Hut");
    s.RemoveSegmentWrong("Hut");
    EXPECT_EQ(s.GetEventValue(STAT_WRONG, 3), 1.0f);
    s.ResetSegmentWortStatistik();
    EXPECT_EQ(s.GetEventValue(STAT_WRONG, 3), 0.0f);

    // Thirty finished segments out of 120 words give 30 / 120 = 0.25.
    for (int i = 0; i < 30; ++i) {
        s.AddEvent(STAT_EVENT_KEY, "Wort", 0);
        s.AddEvent(STAT_EVENT_FINISHED, "", 10);
    }
    s.m_TotalNumberOfTextSegments = 120;
    EXPECT_EQ(s.GetTextAnteilGelesen(), 0.0); // no word count set
    s.m_nWord = 120;
    EXPECT_DOUBLE_EQ(s.GetTextAnteilGelesen(), 0.25);

    // 0xFFFFFFFF is stored as 0, not kept.
    s.UpdateGelesenesWort(0xFFFFFFFFu);
    EXPECT_EQ(s.GetGelesenesWort(), 0u);
    s.UpdateGelesenesWort(17);
    EXPECT_EQ(s.GetGelesenesWort(), 17u);
}

TEST(StatistikTest, SummaryFromTableDependsOnTheSettings)
{
    CStatistik s;
    // Two timer and two key events on "Hut" (class 3), each finished, then one wrong mark: timer
    // is 2 of 4, 50 %, wrong 1 of 4, 25 %.
    for (int kind : {STAT_EVENT_TIMER, STAT_EVENT_TIMER, STAT_EVENT_KEY, STAT_EVENT_KEY}) {
        s.AddEvent(kind, "Hut", 0);
        s.AddEvent(STAT_EVENT_FINISHED, "", 10);
    }
    s.AddSegmentWrong("Hut");
    tagTextPropStruct& p = s.GetTextProperties();
    double out = -1;
    EXPECT_FALSE(s.GetSummayData(STAT_TIMER, out)); // timer off
    // out is written even when the item is reported as not applying.
    EXPECT_DOUBLE_EQ(out, 50.0);
    p.bEnableTimer = 1;
    EXPECT_FALSE(s.GetSummayData(STAT_TIMER, out)); // no timeout factor
    p.nWortTimeOutFactor = 1.5;
    EXPECT_TRUE(s.GetSummayData(STAT_TIMER, out));
    // Segment mode asks for the segment factor, which is unset, so the timer value is refused
    // again.
    p.nJumpMode = 1; // segment mode uses the segment factor
    EXPECT_FALSE(s.GetSummayData(STAT_TIMER, out));
    EXPECT_FALSE(s.GetSummayData(STAT_KEY, out));
    p.bEnableKeyBoard = 1;
    EXPECT_TRUE(s.GetSummayData(STAT_KEY, out));
    EXPECT_DOUBLE_EQ(out, 50.0);
    EXPECT_TRUE(s.GetSummayData(STAT_WRONG, out));
    EXPECT_DOUBLE_EQ(out, 25.0);
    EXPECT_FALSE(s.GetSummayData(STAT_RIGHT, out)); // no recogniser
    EXPECT_TRUE(s.GetSummayData(STAT_ALL, out));
    // STAT_ALL counts the four finished segments.
    EXPECT_DOUBLE_EQ(out, 4.0);
    EXPECT_TRUE(s.GetSummayData(STAT_WRONG_COUNT, out));
    EXPECT_DOUBLE_EQ(out, 1.0);
    // An item number outside the known kinds is refused.
    EXPECT_FALSE(s.GetSummayData(static_cast<STATSTIC_DATA_ITEM_TYPE>(9), out));

    CStatistik empty;
    empty.GetTextProperties().bEnableKeyBoard = 1;
    EXPECT_FALSE(empty.GetSummayData(STAT_KEY, out)); // nothing finished
}

TEST(StatistikTest, SummaryFromTimeMarks)
{
    CStatistik s;
    // Five marks over words 0, 1, 1, 1 and 2 make three distinct words, and both wrong marks fall
    // on word 1.
    for (auto [word, wrong] : {std::pair{0u, false}, {1u, false}, {1u, true}, {1u, true}, {2u, false}}) {
        CWaveTag tag;
        tag.m_nWord = word;
        tag.SetFlagWrongMark(wrong);
        s.GetWave().AddTag(tag);
    }
    double out = 0;
    ASSERT_TRUE(s.GetSummayData(STAT_WRONG, out));
    // One word of three carries a wrong mark: 100 / 3; the two others make 200 / 3 right once
    // recogniser mode is on.
    EXPECT_DOUBLE_EQ(out, 100.0 / 3);
    EXPECT_FALSE(s.GetSummayData(STAT_RIGHT, out));
    s.GetTextProperties().nRecogniserMode = 1;
    ASSERT_TRUE(s.GetSummayData(STAT_RIGHT, out));
    EXPECT_DOUBLE_EQ(out, 200.0 / 3);
    ASSERT_TRUE(s.GetSummayData(STAT_ALL, out));
    EXPECT_EQ(out, 5.0);
    ASSERT_TRUE(s.GetSummayData(STAT_WRONG_COUNT, out));
    EXPECT_EQ(out, 2.0);
    EXPECT_FALSE(s.GetSummayData(STAT_KEY, out));
    EXPECT_EQ(s.GetNSegmentsRead(), 5);
    EXPECT_EQ(s.GetNWordsRead(), 3);
}

TEST(StatistikTest, TextAndProperties)
{
    const auto dir = UniqueTestDir("statistik-text");
    std::filesystem::create_directories(dir);
    CStatistik s;
    const CGUID text(Filled(1)), book(Filled(2));
    // The text name is the file name without its last extension: "Bello.ist.txt" gives "Bello.ist"
    // and "README" gives "".
    s.SetLeseText(CString((dir / "Bello.ist.txt").string().c_str()), text, book, 55);
    EXPECT_EQ(s.GetTextName(), "Bello.ist");
    s.SetLeseText(CString((dir / "README").string().c_str()), text, book, 55);
    EXPECT_EQ(s.GetTextName(), "");
    EXPECT_EQ(s.GetTextID(), text);
    EXPECT_EQ(s.m_TotalNumberOfTextSegments, 55u);

    CBook b;
    b.m_Titel = "Tiergeschichten";
    b.m_CdTitle = "CD 3";
    b.m_ID = Filled(9);
    // For a book, the title becomes the text name and the CD title the CD name.
    s.SetLeseText(&b, text, 80);
    EXPECT_EQ(s.GetTextName(), "Tiergeschichten");
    EXPECT_EQ(s.m_CDName, "CD 3");
    EXPECT_EQ(s.GetBookID(), b.m_ID);

    CTextProp props;
    props.nFontPoints = 160;
    props.m_Name = "Klasse 2";
    props.m_Abstract = "kurz";
    props.m_HausaufgabeID = Filled(5);
    // The second argument becomes the record's word count.
    s.SetTextProperties(props, 33);
    EXPECT_EQ(s.m_nWord, 33);
    EXPECT_EQ(s.GetFontSize(), 160);
    EXPECT_EQ(s.GetPropertyOrginalName(), "Klasse 2");
    EXPECT_EQ(s.GetHausaufgabeID(), props.m_HausaufgabeID);

    // SetTimestamp(0) sets the start to the current time and leaves the stop at 0.
    s.SetTimestamp(0);
    EXPECT_GT(static_cast<DATE>(s.m_ZeitStart), 40000.0);
    EXPECT_EQ(static_cast<DATE>(s.m_ZeitStop), 0.0);
    s.CoCreateMessungID();
    EXPECT_NE(s.GetMessungID(), CGUID());

    // The recording file of the measurement, beside the statistics file.
    EXPECT_EQ(s.HasAudioData(), 0);
    s.m_Filename = CString((dir / "lesen.statx").string().c_str());
    std::ofstream((dir / (std::string(s.GetMessungID().ConvertIDToString().GetString()) + ".wav")).string()) << "x";
    EXPECT_EQ(s.HasAudioData(), 2);
    EXPECT_NE(s.GetAudioFile(CFileName()).Find(".wav"), -1);
    std::filesystem::remove_all(dir);
}

TEST(StatistikTest, FrameHoldsTheItemsInOrder)
{
    CStatistik s;
    FillRecord(s);
    CBoxtreeFrame frame;
    // Type "Statistik", version 1, and the 26 items below in exactly this order.
    EXPECT_EQ(s.SetToFrame(frame), 1);
    EXPECT_EQ(frame.m_strType, "Statistik");
    EXPECT_EQ(frame.m_dwVersion, 1u);
    const char* keys[] = {"m_ZeitStart", "m_ZeitStop", "m_nWord", "frData", "m_patientID", "frTextProp", "m_Filename",
                          "m_DisketteName", "m_PropertyOrginalName", "m_DisketteErstellungsdatum", "m_numberOfEntrys",
                          "index", "lastEvetType", "m_MessungID", "m_TotalNumberOfTextSegments", "m_PropertyAbstract",
                          "m_TextName", "m_CDName", "m_TextID", "m_BookID", "m_HausaufgabeID", "m_GelesenBisWort",
                          "frWave", "m_strFontname", "m_strAppName", "m_strAppVersion"};
    ASSERT_EQ(frame.GetCount(), static_cast<INT_PTR>(std::size(keys)));
    POSITION p = frame.GetHeadPosition();
    for (const char* key : keys) {
        CObject* element = frame.GetNext(p);
        // Items are either nested frames or boxtree values; both carry a name.
        const CString name = element->IsKindOf(RUNTIME_CLASS(CBoxtreeFrame)) ? static_cast<CBoxtreeFrame*>(element)->m_strName
                                                                            : static_cast<CBoxtreeObject*>(element)->m_strName;
        EXPECT_EQ(name, key);
    }
    CBoxtreeFrame props;
    ASSERT_TRUE(frame.GetData(props, "frTextProp"));
    int secondLoop = 0;
    ASSERT_TRUE(props.GetData(secondLoop, "m_bUseSecondLoopForPresegments"));
    // FillRecord zeroed the properties, yet the frame carries 1 here.
    EXPECT_EQ(secondLoop, 1);

    CStatistik other;
    frame.m_strType = "TextProp";
    // A frame of another type is refused with 0.
    EXPECT_EQ(other.GetFromFrame(frame), 0);
}

TEST(StatistikTest, TableNumbersOutsideTheirRangeReadAsZero)
{
    // Every cell of a frame's table set to one value; averaging (on the way back to a frame)
    // turns the recognised count into an int.
    CStatistik source;
    FillRecord(source);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        float cell;
    };
    // NaN, both infinities and 1e300, too large for a float, read as 0; plus and minus 3e9 and 4
    // are kept.
    const Case cases[] = {{nan, 0.0f}, {inf, 0.0f}, {-inf, 0.0f}, {1e300, 0.0f}, {3e9, 3e9f}, {-3e9, -3e9f}, {4.0, 4.0f}};
    for (const Case& c : cases) {
        CBoxtreeFrame frame;
        source.SetToFrame(frame);
        // frData holds one frame per column, and each double in it is a table cell.
        auto* data = DYNAMIC_DOWNCAST(CBoxtreeFrame, frame.GetAt(CString("frData")));
        ASSERT_NE(data, nullptr);
        for (POSITION p = data->GetHeadPosition(); p;) {
            auto* column = DYNAMIC_DOWNCAST(CBoxtreeFrame, data->GetNext(p));
            ASSERT_NE(column, nullptr);
            for (POSITION q = column->GetHeadPosition(); q;)
                if (auto* cell = DYNAMIC_DOWNCAST(CBoxtreeDouble, column->GetNext(q)))
                    cell->m_dValue = c.value;
        }
        CStatistik record;
        ASSERT_EQ(record.GetFromFrame(frame), 1);
        EXPECT_EQ(record.GetEventValue(STAT_RECOGNISED, 0), c.cell) << c.value;
        CBoxtreeFrame again;
        // Writing back must still succeed when the recognised count, here up to 3e9, lies beyond
        // an int.
        EXPECT_EQ(record.SetToFrame(again), 1) << c.value;
    }
}

TEST(StatistikTest, RoundTripThroughFrameAndItsFile)
{
    CStatistik s;
    FillRecord(s);
    s.m_strAppName = "Pellix";
    s.m_strAppVersion = "5.2.0.1";
    s.GetTextProperties().m_bUseSecondLoopForPresegments = 1; // what the frame always carries
    CBoxtreeFrame frame;
    s.SetToFrame(frame);

    // The frame as the homework file stores it.
    const std::vector<BYTE> bytes = pellix::doctest::Store(frame);
    CBoxtreeFrame read;
    pellix::doctest::Load(bytes, read);

    CStatistik back;
    ASSERT_EQ(back.GetFromFrame(read), 1);
    ExpectSameRecord(s, back);
    ExpectSameTable(s, back);
    EXPECT_EQ(back.m_nWord, 12);
    EXPECT_EQ(back.GetDisketteName(), "KLASSE2");
    EXPECT_EQ(back.GetDisketteErstellungsDatum().wDay, 14);
    EXPECT_EQ(back.GetAppName(), "Pellix");
    EXPECT_EQ(back.GetAppVersion(), "5.2.0.1");
    // The event cursor and the last event kind survive the round trip as well.
    EXPECT_EQ(back.lastEvetType, s.lastEvetType);
    EXPECT_EQ(back.index, s.index);
}

TEST(StatistikTest, ArchiveFormRoundTrip)
{
    CStatistik s;
    FillRecord(s);
    s.m_strAppName = "Pellix";
    s.m_Filename = "/home/lea/lesen.statx";
    const std::vector<BYTE> bytes = pellix::doctest::Store(s);
    CStatistik back;
    back.GetWave().AddTag(CWaveTag()); // replaced by the loaded marks
    pellix::doctest::Load(bytes, back);
    ExpectSameRecord(s, back);
    EXPECT_EQ(back.GetWave().GetBufferSize(), 4u);
    EXPECT_EQ(back.GetAudioNormalizeFactor(), 1.5);
    EXPECT_EQ(back.GetAppName(), "Pellix");
    EXPECT_EQ(back.GetFilename(), "/home/lea/lesen.statx");

    CStatistik copy(back);
    ExpectSameRecord(back, copy);
    EXPECT_EQ(copy.GetAppName(), ""); // the program's name is not copied
}

TEST_F(StatistikFileTest, WritesTheGoldenFileAndReadsItBack)
{
    CStatistik s;
    FillRecord(s);
    const CString path = Path("one.statx");
    // Save(path, 0, 0) must match the golden fixture byte for byte, so changing the file layout or
    // FillRecord means updating one_record.statx too.
    ASSERT_EQ(s.Save(path, 0, 0), 0);
    EXPECT_EQ(ReadAll(path.GetString()), ReadAll(FixturePath("one_record.statx")));
    EXPECT_EQ(s.GetCount(), 1u);
    EXPECT_EQ(s.GetFilename(), path);

    CStatistik back;
    ASSERT_EQ(back.Load(CString(FixturePath("one_record.statx").string().c_str()), 0, 0), 0);
    ExpectSameRecord(s, back);
    ExpectSameTable(s, back);
    EXPECT_EQ(back.m_nWord, 12);
    EXPECT_EQ(back.GetCount(), 1u);
    EXPECT_EQ(back.GetDisketteName(), "KLASSE2");
    EXPECT_EQ(back.GetAudioNormalizeFactor(), 1.5);
    EXPECT_EQ(back.GetWave().GetBufferSize(), 4u);
    // Sample 1, byte 0x90, reads back as a signed char widened to short.
    EXPECT_EQ(back.GetWave().GetData(1), static_cast<short>(static_cast<signed char>(0x90)));
}

TEST_F(StatistikFileTest, AppendsRecordsAndFindsThem)
{
    const CString path = Path("many.statx");
    CStatistik nothing;
    // Appending an empty record answers -10 and leaves no file behind.
    EXPECT_EQ(nothing.Save(path, 1, 0), -10);
    EXPECT_FALSE(std::filesystem::exists(path.GetString()));

    CStatistik a, b;
    FillRecord(a);
    FillRecord(b);
    b.m_MessungID = Filled(0x55);
    b.m_TextName = "Mia";
    b.GetWave().RemoveAllTags(); // a recording without marks is kept as well
    ASSERT_EQ(a.Save(path, 1, 0), 0);
    // A packed recording is stored with the size it really takes.
    const bool packed = b.GetWave().EnableCompression(1);
    if (packed) {
        const WAVEFORMATEX format = b.GetWave().GetWaveFormat();
        b.GetWave().Initialise(format, 5000u);
        std::memset(b.GetWave().GetBuffer(), 0x80, 5000);
    }
    ASSERT_EQ(b.Save(path, 1, 0), 0);
    ASSERT_EQ(a.Save(path, 1, 0), 0);
    // Three appends leave three records in the file.
    EXPECT_EQ(a.GetCount(), 3u);

    CStatistik r;
    // Index 1 is the second record, Mia; -1 asks for the last record, a again with ID 0x44; index
    // 3 lies past the end (-4); a missing file gives -1.
    ASSERT_EQ(r.Load(path, 1, 0), 0);
    EXPECT_EQ(r.GetTextName(), "Mia");
    EXPECT_EQ(r.GetWave().GetNumberOfTags(), 0);
    EXPECT_EQ(r.GetWave().GetBufferSize(), packed ? 5000u : 4u);
    ASSERT_EQ(r.Load(path, -1, 0), 0);
    EXPECT_EQ(r.GetMessungID(), CGUID(Filled(0x44)));
    EXPECT_EQ(r.Load(path, 3, 0), -4);
    EXPECT_EQ(r.Load(Path("missing.statx"), 0, 0), -1);

    CTextMap map;
    // The map keys each record's measurement ID string to its index in the file.
    r.GetMessungIDMap(map, path);
    DWORD at = 99;
    ASSERT_TRUE(map.Lookup(CGUID(Filled(0x55)).ConvertIDToString(), at));
    EXPECT_EQ(at, 1u);

    CStatistikEx list;
    EXPECT_EQ(list.Import(CFileName(path)), 1);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(list.Find(CGUID(Filled(0x55)))).GetTextName(), "Mia");
    // Searching for ID 0x44 from Mia's position finds the third record, the tail.
    EXPECT_EQ(list.Find(CGUID(Filled(0x44)), list.Find(CGUID(Filled(0x55)))), list.GetTailPosition());
    // The skip comes last so every check above has already run.
    if (!packed)
        GTEST_SKIP() << "libcramwell.so is not built beside the tests; the packed record was stored plain";
}

TEST_F(StatistikFileTest, RejectsForeignAndBrokenFiles)
{
    const CString foreign = Path("foreign.statx");
    // A file with a different header is refused with -3 by both Save and Load.
    std::ofstream(foreign.GetString()) << "Statistik V0.9 and then some more bytes to pass the header";
    CStatistik s;
    FillRecord(s);
    EXPECT_EQ(s.Save(foreign, 1, 0), -3);
    EXPECT_EQ(s.Load(foreign, 0, 0), -3);

    const auto golden = ReadAll(FixturePath("one_record.statx"));
    // Every cut of the golden file, from the header up to one byte short, must fail to load.
    for (size_t cut : {10u, 40u, 100u, 200u, 1000u, 1100u, 1150u, 1189u}) {
        const CString path = Path("cut.statx");
        {
            std::ofstream out(path.GetString(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(golden.data()), static_cast<std::streamsize>(cut));
        }
        CStatistik r;
        EXPECT_LT(r.Load(path, 0, 0), 0) << cut;
    }
    // A record size pointing far beyond the file, in a file that claims three records.
    auto huge = golden;
    huge[36 + 44 + 7 + 4 + 3] = 0x7F;
    // Offset 28 holds the file's record count, as the loop below also writes it there.
    huge[28] = 3;
    const CString path = Path("huge.statx");
    std::ofstream(path.GetString(), std::ios::binary).write(reinterpret_cast<const char*>(huge.data()),
                                                           static_cast<std::streamsize>(huge.size()));
    CStatistik r;
    EXPECT_EQ(r.Load(path, 1, 0), -4);

    // Record counts of none and of more than an int holds, asked for the last record.
    for (const DWORD count : {0x00000000u, 0x80000000u, 0xFFFFFFFFu}) {
        auto claimed = golden;
        std::memcpy(claimed.data() + 28, &count, 4);
        std::ofstream(path.GetString(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(claimed.data()), static_cast<std::streamsize>(claimed.size()));
        CStatistik last;
        EXPECT_EQ(last.Load(path, -1, 0), -4) << count;
    }
}

TEST(StatistikExTest, OwnsCopiesAndRemovesThem)
{
    CStatistikEx list;
    CStatistik a, b;
    a.m_TextName = "erste";
    b.m_TextName = "zweite";
    b.m_MessungID = Filled(7);
    // AddTail stores a copy, so changing a afterwards leaves the list's entry as it was.
    list.AddTail(a);
    list.AddTail(b);
    a.m_TextName = "changed";
    EXPECT_EQ(list.GetHead().GetTextName(), "erste");

    CTextMap map;
    // b is the second entry, so its ID maps to index 1.
    list.GetMessungIDMap(map);
    DWORD at = 0;
    ASSERT_TRUE(map.Lookup(CGUID(Filled(7)).ConvertIDToString(), at));
    EXPECT_EQ(at, 1u);

    const std::vector<BYTE> bytes = pellix::doctest::Store(list);
    CStatistikEx loaded;
    pellix::doctest::Load(bytes, loaded);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetTail().GetTextName(), "zweite");

    // RemoveTail hands back the removed record by value.
    const CStatistik last = list.RemoveTail();
    EXPECT_EQ(last.GetTextName(), "zweite");
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetHead().GetTextName(), "erste");
    POSITION none = nullptr;
    // GetNext on a null position throws a CException pointer; the handler deletes it and throws an
    // int so EXPECT_THROW can match on the type.
    EXPECT_THROW(
        try { list.GetNext(none); } catch (CException* e) {
            e->Delete();
            throw 1;
        },
        int);
}
