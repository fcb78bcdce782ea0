// The library's own forms: archive and file bytes pinned against hand-written golden bytes,
// frames round-tripped, foreign frames and broken streams refused.
#include "Bytes_p.h"
#include "boxtree/BoxtreeFrame.h"
#include "outside/diagnose/DiagnoseStatistik.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/Einstellungen.h"
#include "outside/diagnose/WortListMap.h"
#include "outside/diagnose/WortListe.h"
#include "platform/base/Codepage.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace diagtest;

namespace {

// Every field gets a value that differs from the default, so a field the stream drops or reorders
// shows up as a mismatch against SettingsGolden.
CEinstellungenDialog SampleSettings()
{
    CEinstellungenDialog s(nullptr, "Blitzwörter");
    s.m_eTestType = static_cast<Test_enum_type>(22);
    s.m_nWordDisplayMs = 150;
    s.m_nPauseDurationMs = 300;
    s.m_nFontSizePx = 48;
    s.m_nJumpWidthPx = -40;
    s.m_nDistractorIndex = 2;
    s.m_bySpeakDelay = 15;
    s.m_nInputDelayMs = 100;
    s.m_nFixationTimeMs = 700;
    s.m_nPassCount = 3;
    s.m_strName = "Test";
    s.m_strFilePath = "a.dgs";
    s.m_bCardBox = 0;
    s.m_strCardBoxText = "K";
    s.m_nColour1 = 0x112233;
    s.m_nColour2 = 0x0000FF;
    s.m_nRunMode = 1;
    return s;
}

// Builds the expected bytes field by field in the order SampleSettings sets them, so a change to
// the write order or to a field's width fails the byte comparison.
Bytes SettingsGolden()
{
    Builder b;
    // The header takes 21 bytes: a one-byte length and 20 characters. The speak delay is written
    // as one byte and every other number as four, so the type starts at offset 21 and the fields
    // after it start at 25.
    b.str("DiagEinstellung V1.0").i32(22).i32(150).i32(300).i32(48).i32(-40).i32(2).u8(15).i32(100).i32(700).i32(3);
    b.str("Test").str("a.dgs");
    b.raw(Bytes(16, 0)); // the run GUID, null
    // The trailing 1 matches the run mode set in SampleSettings. The two zeros before it are
    // fields the sample leaves unset.
    b.i32(0).str("K").i32(0x112233).i32(0xFF).i32(0).i32(0).i32(1);
    return b.b;
}

CWortListeDlg SampleList()
{
    CWortListeDlg l(nullptr, "Tiere", 3, 1);
    l.m_strTitel = "Wortschatz";
    l.m_strBeschreibung = "Zweisilbig";
    l.m_strAnweisung = "Lies laut";
    l.m_bGeschuetzt = 1;
    l.AddWort("Hase");
    // The word is converted to CP1252, so the golden bytes hold ä as the single byte 0xE4.
    l.AddWort(CString(pellix::Utf8ToCp1252("Bär").c_str()));
    return l;
}

Bytes ListGolden()
{
    Builder b;
    b.str("Wortliste V1.0").str("Wortschatz").str("Zweisilbig").str("Lies laut").str("Tiere");
    // count(2) writes the number of words before the words themselves, which lets Load know how
    // many strings to read.
    b.i32(3).i32(1).i32(1).i32(1).count(2).str("Hase").str("B\xE4r");
    return b.b;
}

} // namespace

TEST(DiagnoseFormats, ArchiveFormsMatchTheirGoldenBytesBothWays)
{
    CEinstellungenDialog settings = SampleSettings();
    EXPECT_EQ(Store(settings), SettingsGolden());
    CEinstellungenDialog readSettings;
    ASSERT_TRUE(Load(readSettings, SettingsGolden()));
    EXPECT_TRUE(readSettings == settings);

    CWortListeDlg list = SampleList();
    EXPECT_EQ(Store(list), ListGolden());
    CWortListeDlg readList;
    ASSERT_TRUE(Load(readList, ListGolden()));
    EXPECT_TRUE(readList == list);
    EXPECT_EQ(readList.GetWortAnzahl(), 2);
    // The word comes back as the same single CP1252 byte. It is not widened back to UTF-8.
    EXPECT_EQ(readList.m_Woerter[1].GetWort(), CString("B\xE4r"));

    CWortListMap map;
    map.SetAt("Tiere", "Natur");
    map.SetAt("Autos", "Technik");
    // The map writes its pairs sorted by key. "Autos" comes before "Tiere" even though "Tiere" was
    // inserted first.
    const Bytes mapGolden =
        Builder().str("Wortlistenordner V1.0").count(2).str("Autos").str("Technik").str("Tiere").str("Natur").b;
    EXPECT_EQ(Store(map), mapGolden);
    CWortListMap readMap;
    ASSERT_TRUE(Load(readMap, mapGolden));
    CString folder;
    EXPECT_TRUE(readMap.Lookup("Tiere", folder));
    EXPECT_EQ(folder, CString("Natur"));
    EXPECT_EQ(readMap.GetCount(), 2);
}

TEST(DiagnoseFormats, FilesHoldTheArchiveFormAndSaveWhole)
{
    // The folder name includes the process id, so test programs running at the same time do not
    // share files.
    const auto dir = std::filesystem::temp_directory_path() / ("diag_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string settingsPath = (dir / "a.dgs").string(), listPath = (dir / "b.wrdlst").string();
    CEinstellungenDialog s = SampleSettings();
    ASSERT_TRUE(s.OnSaveDocument(settingsPath.c_str(), FALSE));
    CWortListeDlg l = SampleList();
    ASSERT_TRUE(l.OnSaveDocument(listPath.c_str(), FALSE));
    // Each file's size equals its golden stream, so a saved file holds exactly the archive form
    // and nothing around it.
    EXPECT_EQ(std::filesystem::file_size(settingsPath), SettingsGolden().size());
    EXPECT_EQ(std::filesystem::file_size(listPath), ListGolden().size());

    CEinstellungenDialog s2;
    ASSERT_TRUE(s2.OnOpenDocument(settingsPath.c_str(), FALSE));
    EXPECT_TRUE(s2 == s);
    CWortListeDlg l2;
    ASSERT_TRUE(l2.OnOpenDocument(listPath.c_str(), FALSE));
    EXPECT_TRUE(l2 == l);
    // A list file is not a settings file.
    CEinstellungenDialog wrong;
    // The list file starts with "Wortliste V1.0", so the settings header check fails and the
    // object stays at its defaults.
    EXPECT_FALSE(wrong.OnOpenDocument(listPath.c_str(), FALSE));
    EXPECT_TRUE(wrong == CEinstellungenDialog());
    std::filesystem::remove_all(dir);
}

TEST(DiagnoseFormats, BrokenStreamsAreRefusedAndLeaveTheObject)
{
    // Every cut of the golden bytes is refused.
    const Bytes settings = SettingsGolden(), list = ListGolden();
    // Every prefix is tried, from the empty stream up to one byte short. A load must fail at any
    // cut and must not leave half-read fields behind.
    for (size_t n = 0; n < settings.size(); ++n) {
        CEinstellungenDialog s;
        EXPECT_FALSE(Load(s, Bytes(settings.begin(), settings.begin() + n))) << n;
        EXPECT_TRUE(s == CEinstellungenDialog()) << n;
    }
    for (size_t n = 0; n < list.size(); ++n) {
        CWortListeDlg l;
        EXPECT_FALSE(Load(l, Bytes(list.begin(), list.begin() + n))) << n;
        EXPECT_EQ(l.GetWortAnzahl(), 0) << n;
    }
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each case changes one thing in otherwise valid bytes: the version text, a type one past 22,
    // and the pass count.
    const Case cases[] = {
        {"foreign version", Builder().str("DiagEinstellung V9.9").raw(Bytes(settings.begin() + 21, settings.end())).b},
        {"type 23", Builder().str("DiagEinstellung V1.0").i32(23).raw(Bytes(settings.begin() + 25, settings.end())).b},
        {"negative passes", [&] {
             // Writing 0xFF into all four bytes at offset 54 (21 + 4*8 + 1) turns the pass count 3
             // into -1.
             Bytes b = settings;
             std::memset(&b[21 + 4 * 8 + 1], 0xFF, 4); // the pass count, after nine fields and the delay byte
             return b;
         }()},
    };
    for (const Case& c : cases) {
        CEinstellungenDialog s;
        EXPECT_FALSE(Load(s, c.bytes)) << c.what;
    }
    // A word count past the end of the stream allocates nothing and is refused.
    Builder huge;
    // The count says 0xFFFE words but no word bytes follow. Load has to notice the stream runs out
    // instead of reserving room for the count.
    huge.str("Wortliste V1.0").str("").str("").str("").str("").i32(0).i32(1).i32(0).i32(0).count(0xFFFE);
    CWortListeDlg l;
    EXPECT_FALSE(Load(l, huge.b));
    CWortListMap m;
    // The map's count claims 0xFFFE pairs, but the stream holds only one string.
    EXPECT_FALSE(Load(m, Builder().str("Wortlistenordner V1.0").count(0xFFFE).str("a").b));
}

TEST(DiagnoseFormats, FramesRoundTripAndForeignFramesKeepTheDefaults)
{
    CBoxtreeFrame frame;
    const CEinstellungenDialog s = SampleSettings();
    s.SetToFrame(frame);
    // The frame type is the settings header word without the version.
    EXPECT_EQ(frame.m_strType, CString("DiagEinstellung"));
    CEinstellungenDialog s2;
    // GetFromFrame returns 1 when it took the frame and 0 when it refused it.
    EXPECT_EQ(s2.GetFromFrame(frame), 1);
    EXPECT_TRUE(s2 == s);

    CBoxtreeFrame listFrame;
    const CWortListeDlg l = SampleList();
    l.SetToFrame(listFrame);
    CWortListeDlg l2;
    EXPECT_EQ(l2.GetFromFrame(listFrame), 1);
    EXPECT_TRUE(l2 == l);

    CDiagnoseStatistik stat;
    stat.m_strList = "Tiere";
    stat.m_nTestType = 4;
    stat.Add({"Hase", "+", 1, 420});
    stat.Add({"Bär", "Bar", 0, 1300});
    CBoxtreeFrame statFrame;
    stat.SetToFrame(statFrame);
    CDiagnoseStatistik stat2;
    EXPECT_EQ(stat2.GetFromFrame(statFrame), 1);
    EXPECT_EQ(stat2.m_Entries, stat.m_Entries);
    EXPECT_EQ(stat2.m_strList, CString("Tiere"));

    // Frames the other edition's library writes: same names, another inside.
    CBoxtreeFrame foreign;
    // The frame has the right type name, but its only content is an int named "Typ". That layout
    // does not match, so all three readers must return 0.
    foreign.m_strType = "DiagEinstellung";
    foreign.AddData(7, "Typ");
    CEinstellungenDialog untouched;
    EXPECT_EQ(untouched.GetFromFrame(foreign), 0);
    EXPECT_TRUE(untouched == CEinstellungenDialog());
    CWortListeDlg untouchedList;
    EXPECT_EQ(untouchedList.GetFromFrame(foreign), 0);
    CDiagnoseStatistik untouchedStat;
    EXPECT_EQ(untouchedStat.GetFromFrame(foreign), 0);
}

TEST(DiagnoseFormats, StringsAreRegisteredAndNoneIsEmpty)
{
    // Each listed id must resolve to a non-empty string.
    for (unsigned id : {2100u, 2102u, 2351u, 2353u, 2405u, 2411u, 2412u, 2413u, 2414u, 2415u})
        EXPECT_FALSE(diagnose::Str(id).IsEmpty()) << id;
    EXPECT_EQ(diagnose::Str(2100), CString(".wrdlst"));
    EXPECT_NE(diagnose::Str(2102), CString(".prp"));
    // Strings are held in CP1252, so the expected text is converted before comparing.
    EXPECT_EQ(diagnose::Str(2413), CString(pellix::Utf8ToCp1252("Selbständig (Auswahl)").c_str()));
}

TEST(DiagnoseFormats, RunParametersAreClampedToTheModeEntries)
{
    CEinstellungenDialog s;
    // Worked example: the stored value 2 is limited to one less than the entry count asked for.
    // With 3 entries it stays 2, with 2 entries it becomes 1, and with 1 or 0 entries it becomes
    // 0.
    s.SetRunParameters(2, 3);
    EXPECT_EQ(s.GetRunParameters(3), 2);
    EXPECT_EQ(s.GetRunParameters(2), 1);
    EXPECT_EQ(s.GetRunParameters(1), 0);
    EXPECT_EQ(s.GetRunParameters(0), 0);
}
