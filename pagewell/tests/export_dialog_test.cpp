// The recording export: the two graph passes over a real file graph, the overwrite question,
// a cancel that keeps the old target, the plain copy and the uncompressed WAVE save.
#include "pagewell/ExportAudioDataDlg.h"

#include "core/classes/recording/Wave.h"
#include "hearlo/tests/HearloTestSupport.h"
#include "pagewell/tests/PagewellTestSupport.h"
#include "platform/media/tests/MediaTestSupport.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

using pagewell_test::Click;
using pagewell_test::RunModal;

namespace {

// Collects the names of the files directly in `dir`, skipping any whose name contains ".reg", so
// the registry files the fixture keeps there never disturb the comparisons. A set makes the checks
// independent of directory order.
std::set<std::string> FilesIn(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().find(".reg") == std::string::npos)
            names.insert(entry.path().filename().string());
    return names;
}

// Each test starts with a one-second recording, reading.wav, in the fixture's directory and with
// the export codec set to uncompressed. Prepare then points a dialog at a source and a target.
class ExportDialog : public hearlo_test::HearloFixture {
protected:
    void SetUp() override
    {
        HearloFixture::SetUp();
        // The size check in the first export test ("more than 44 + 22050 bytes") assumes this
        // rate, with one second of audio and bursts at 0.2 s and 0.6 s.
        const uint32_t rate = 22050;
        const auto bytes = pellix::media::testing::PcmWave(
            pellix::media::testing::ToneBursts(rate, 1.0, {0.2, 0.6}), rate, 1);
        m_source = m_dir / "reading.wav";
        std::ofstream(m_source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        CAbstractAudioinClass2 settings(1);
        // Selects the uncompressed codec for the export. If it is not accepted, the ASSERT stops
        // the test in SetUp, before any export runs with another codec.
        ASSERT_EQ(settings.SetUsedCodec("<Keine Komprimierung>", ""), 1);
    }

    // Fills in the three inputs the dialog reads. An expected duration of 100 is a default that
    // single tests overwrite, for example with 0.
    void Prepare(CExportAudioDataDlg& dialog, const std::filesystem::path& source, const std::filesystem::path& target)
    {
        dialog.m_strSource = CFileName(CString(source.string().c_str()));
        dialog.m_strTarget = CFileName(CString(target.string().c_str()));
        dialog.m_nExpectedDuration = 100;
    }

    std::filesystem::path m_source;
};

} // namespace

// Each case is traced through the modulo: 250 % 100 = 50, and 99 stays 99. An expected duration of
// 0 gives 0 instead of dividing by zero, and a negative position also gives 0.
TEST(ExportProgress, PositionModuloTheExpectedDuration)
{
    const struct {
        __int64 position, expected;
        int shown;
    } cases[] = {{250, 100, 50}, {99, 100, 99}, {1234, 0, 0}, {-5, 100, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CExportAudioDataDlg::ProgressFor(c.position, c.expected), c.shown) << c.position << " " << c.expected;
}

// Runs the whole optimized export twice, once with expected duration 100 and once with 0, to show
// the progress formula's 0 case does not stop the export.
TEST_F(ExportDialog, TwoPassesThenFertigWithACompleteTarget)
{
    // 0: a reading under half a second; the bar stays at 0 and the export goes on.
    for (__int64 expected : {100, 0}) {
        const auto target = m_dir / ("out" + std::to_string(expected) + ".wav");
        CExportAudioDataDlg dialog;
        Prepare(dialog, m_source, target);
        dialog.m_nExpectedDuration = expected;
        std::vector<std::string> statuses;
        // The first lambda clicks OK once. The second samples the status field while the modal
        // loop runs and keeps a text only when it differs from the last one kept, so each stage
        // appears once in order.
        const INT_PTR result = RunModal(
            dialog, [&] { Click(dialog, IDOK); },
            [&] {
                // Once the dialog has closed there is no status control left to read.
                if (!dialog.GetSafeHwnd())
                    return;
                CString status;
                dialog.GetDlgItemText(CExportAudioDataDlg::kStatus, status);
                if (!status.IsEmpty() && (statuses.empty() || statuses.back() != status.GetString()))
                    statuses.push_back(status.GetString());
            });
        // A finished optimized export still ends the modal loop with IDCANCEL; only the plain copy
        // and save below return IDOK.
        EXPECT_EQ(result, IDCANCEL);
        // "Fertig" shows only a moment before the dialog closes.
        if (statuses.size() == 3) {
            EXPECT_EQ(statuses.back(), "Fertig");
        }
        ASSERT_GE(statuses.size(), 2u) << "expected " << expected;
        ASSERT_LE(statuses.size(), 3u) << "expected " << expected;
        EXPECT_EQ(statuses[0], pellix::FromUtf8("Verarbeite Daten...").GetString());
        // rfind with position 0 is a starts-with test: the gain text must open the second status.
        EXPECT_EQ(statuses[1].rfind(pellix::FromUtf8("Datenexport mit Verstärkung ").GetString(), 0), 0u) << statuses[1];
        EXPECT_NE(statuses[1].find('.'), std::string::npos) << "two decimals: " << statuses[1];
        EXPECT_STREQ(dialog.m_strStatus, "Fertig");
        const std::string written = ReadBytes(target);
        // The target must hold a RIFF header plus more than 22050 bytes, so a truncated or empty
        // target fails here.
        ASSERT_GT(written.size(), 44u + 22050u) << "a whole second of samples";
        EXPECT_EQ(written.substr(0, 4), "RIFF");
        // Every wait cursor the export set must have been restored, and no message box may have
        // appeared.
        EXPECT_EQ(m_messages.WaitCursorDepth(), 0);
        EXPECT_TRUE(m_messages.shown().empty());
    }
    // Only the source and the two targets remain, so neither pass leaves a temporary file behind.
    EXPECT_EQ(FilesIn(m_dir), (std::set<std::string>{"reading.wav", "out100.wav", "out0.wav"}));
}

TEST_F(ExportDialog, DeclinedOverwriteLeavesEveryControlEnabled)
{
    const auto target = m_dir / "old.wav";
    std::ofstream(target) << "old";
    CExportAudioDataDlg dialog;
    Prepare(dialog, m_source, target);
    // The overwrite question for the existing old.wav is answered "No".
    m_messages.QueueAnswer(IDNO);
    std::vector<BOOL> enabled;
    RunModal(dialog, [&] {
        Click(dialog, IDOK);
        // Read right after the declined click returns: OK, target field, optimize switch and
        // browse button must all be usable again.
        for (UINT id : {static_cast<UINT>(IDOK), CExportAudioDataDlg::kTarget, CExportAudioDataDlg::kOptimize, CExportAudioDataDlg::kBrowse})
            enabled.push_back(dialog.GetDlgItem(id)->IsWindowEnabled());
        // Nothing else ends the dialog after a declined overwrite, so the script closes it to let
        // RunModal return.
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(enabled, std::vector<BOOL>(4, TRUE));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_NE(std::string(m_messages.shown()[0].text).find(target.string()), std::string::npos);
    EXPECT_STREQ(m_messages.shown()[0].caption, "Datei exsistiert schon");
    // The declined overwrite left the old content in place.
    EXPECT_EQ(ReadBytes(target), "old");
}

TEST_F(ExportDialog, CancelInTheWritingPassKeepsTheOldTarget)
{
    const auto target = m_dir / "old.wav";
    std::ofstream(target) << "old bytes";
    CExportAudioDataDlg dialog;
    Prepare(dialog, m_source, target);
    // This time the overwrite is accepted, so the export reaches its writing pass.
    m_messages.QueueAnswer(IDYES);
    bool cancelled = false;
    const INT_PTR result = RunModal(
        dialog, [&] { Click(dialog, IDOK); },
        [&] {
            // The flag makes the cancel happen once, on the first poll that finds the writing pass
            // running.
            if (!cancelled && dialog.GetSafeHwnd() && dialog.GetPass() == CExportAudioDataDlg::Pass::Writing) {
                cancelled = true;
                Click(dialog, IDCANCEL);
            }
        });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(result, IDCANCEL);
    // The old bytes survive a cancel during writing, and no partial or temporary file is left next
    // to them.
    EXPECT_EQ(ReadBytes(target), "old bytes");
    EXPECT_EQ(FilesIn(m_dir), (std::set<std::string>{"reading.wav", "old.wav"}));
    EXPECT_EQ(m_messages.WaitCursorDepth(), 0);
}

TEST_F(ExportDialog, RefusedTargetsAndAFailedBuild)
{
    {
        CExportAudioDataDlg dialog;
        // A target name with '|' is rejected before any export starts.
        Prepare(dialog, m_source, m_dir / "a|b.wav");
        RunModal(dialog, [&] {
            Click(dialog, IDOK);
            // With an invalid name OK stays enabled, so the user can correct the target and try
            // again.
            EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
            dialog.EndDialog(IDCANCEL);
        });
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(std::string(m_messages.shown()[0].text), pellix::FromUtf8("Ungültiger Dateiname").GetString());
    }
    // Clears the recorded boxes so the count of 1 below refers to the missing-source case only.
    m_messages.Clear();
    {
        // A source that is not there: the error box, only "Abbrechen" left, no wait cursor.
        CExportAudioDataDlg dialog;
        Prepare(dialog, m_dir / "missing.wav", m_dir / "x.wav");
        RunModal(dialog, [&] {
            Click(dialog, IDOK);
            // After a failed build OK stays disabled; only cancelling is left.
            EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
            dialog.EndDialog(IDCANCEL);
        });
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_STREQ(m_messages.shown()[0].caption, "Fehler");
        EXPECT_EQ(m_messages.WaitCursorDepth(), 0);
        // The target x.wav was never created.
        EXPECT_EQ(FilesIn(m_dir), (std::set<std::string>{"reading.wav"}));
    }
}

TEST_F(ExportDialog, PlainCopyAndUncompressedWaveSave)
{
    const auto mp3 = m_dir / "reading.mp3";
    // 5000 bytes with the pattern i * 13, so a reordered or truncated copy changes the content.
    // These bytes are not valid audio and can only pass through as a plain copy.
    std::string bytes(5000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13);
    std::ofstream(mp3, std::ios::binary) << bytes;
    const struct {
        std::filesystem::path source;
        const char* target;
    } cases[] = {{mp3, "copy.mp3"}, {m_source, "plain.wav"}};
    for (const auto& c : cases) {
        CExportAudioDataDlg dialog;
        Prepare(dialog, c.source, m_dir / c.target);
        // Without optimizing, the export copies or saves directly and the dialog ends with IDOK.
        dialog.m_bOptimize = 0;
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, IDOK); }), IDOK) << c.target;
    }
    // The non-WAVE source arrives byte for byte.
    EXPECT_EQ(ReadBytes(m_dir / "copy.mp3"), bytes);
    CWave saved;
    // The saved WAVE must open as a document and report compression off, matching the codec chosen
    // in SetUp.
    ASSERT_TRUE(saved.OnOpenDocument(CString((m_dir / "plain.wav").string().c_str()), FALSE));
    EXPECT_EQ(saved.IsCompressionEnabled(), 0);
    EXPECT_EQ(ReadBytes(m_dir / "plain.wav").substr(0, 4), "RIFF");
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(FilesIn(m_dir), (std::set<std::string>{"reading.wav", "reading.mp3", "copy.mp3", "plain.wav"}));
}

// The review's display switches live in the machine hive; a normal user's writes go to the
// per-user overlay and read back from there.
TEST_F(ExportDialog, ReviewSwitchesAreStoredInTheOverlay)
{
    // The machine hive's file is kept to show later that Save did not touch it.
    const std::string machineBefore = ReadBytes(m_dir / "machine.reg");
    CLesenDetailsSwitches defaults;
    defaults.Load();
    // Freshly loaded defaults have all three display switches on, adding up to 3.
    EXPECT_EQ(defaults.m_bShowGelesen + defaults.m_bShowZuFrueh + defaults.m_bShowFalsch, 3);

    CLesenDetailsSwitches stored;
    stored.m_bShowZuFrueh = 0;
    // 0x100 | 2 is saved; only the lowest byte, 2, is expected back on load.
    stored.m_bShowFalsch = 0x100 | 2; // only the lowest byte comes back
    stored.Save();
    EXPECT_EQ(ReadBytes(m_dir / "machine.reg"), machineBefore);
    EXPECT_NE(ReadBytes(m_dir / "overlay.reg").find("bShowZuFrueh"), std::string::npos);

    // Stores a string where the switch is read as a number, to show such a value leaves the
    // default 1 in place.
    ASSERT_EQ(m_appKey.SetStringValue("bShowGelesen", "0"), ERROR_SUCCESS);
    CLesenDetailsSwitches loaded;
    loaded.Load();
    EXPECT_EQ(loaded.m_bShowGelesen, 1) << "a value of another type keeps the default";
    EXPECT_EQ(loaded.m_bShowZuFrueh, 0);
    EXPECT_EQ(loaded.m_bShowFalsch, 2);
}
