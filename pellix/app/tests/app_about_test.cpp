// The About box: version, system report with the build row, rows that open their file, and
// rows that show whole.
#include "pellix/app/tests/AppTestFixture.h"

#include "pellix/app/AboutDlg.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ShellExecute.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <clocale>
#include <string>
#include <vector>

namespace {

// Every path handed to the file opener, in order; the test clears it before use.
std::vector<std::string> g_opened;

// Installed as the file opener: it records the path and returns true, so no file is actually
// opened.
bool RecordOpen(const std::string& path)
{
    g_opened.push_back(path);
    return true;
}

} // namespace

using AboutTest = AppFixture;

TEST_F(AboutTest, ShowsVersionAndReportAndOpensNamedFiles)
{
    CPellixApp& app = MakeApp();
    // Set before the dialog exists; the version line is expected to show exactly this text.
    app.m_strVersionText = "Version 1.2.3.4";
    const std::filesystem::path log = m_dir / "pellix.log";
    WriteBytes(log, "log");
    pellix::ui::SetFileOpener(&RecordOpen);
    g_opened.clear();

    CAboutDlg dlg;
    CString version, second, lastName, lastValue;
    int rows = 0;
    BOOL openedFile = FALSE, openedMissing = TRUE, openedBuild = TRUE;
    // Queued before DoModal, so it runs inside the dialog's modal loop, once the controls exist.
    QTimer::singleShot(0, [&] {
        dlg.GetDlgItemText(CAboutDlg::kIdVersion, version);
        dlg.GetDlgItemText(CAboutDlg::kIdSecondLine, second);
        rows = dlg.m_List.GetItemCount();
        if (rows > 0) {
            lastName = dlg.m_List.GetItemText(rows - 1, 0);
            lastValue = dlg.m_List.GetItemText(rows - 1, 1);
        }
        // Two rows are appended after the report: one names a file that exists, the other a path
        // that was never created.
        const int fileRow = dlg.m_List.InsertItem(rows, "Logdatei");
        dlg.m_List.SetItemText(fileRow, 1, pellix::FromUtf8(log.string()));
        const int missingRow = dlg.m_List.InsertItem(rows + 1, "Fehlt");
        dlg.m_List.SetItemText(missingRow, 1, pellix::FromUtf8((m_dir / "fehlt.txt").string()));
        openedFile = dlg.OpenRowFile(fileRow);
        openedMissing = dlg.OpenRowFile(missingRow);
        // rows - 1 is the last report row, expected to be the Build row, whose value is not a
        // file; OpenRowFile must refuse it.
        openedBuild = dlg.OpenRowFile(rows - 1);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    pellix::ui::SetFileOpener(nullptr);

    EXPECT_EQ(version, "Version 1.2.3.4");
    EXPECT_EQ(second, "");
    EXPECT_GT(rows, 1);
    EXPECT_EQ(lastName, "Build");
    EXPECT_EQ(lastValue, "214");
    EXPECT_TRUE(openedFile);
    EXPECT_FALSE(openedMissing);
    EXPECT_FALSE(openedBuild);
    // Only the existing log reached the opener: the missing file and the Build row were refused
    // before any call to it.
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened.front(), log.string());
}

// Every label and value of the report shows whole, the "Codepage" row too: under a German
// locale with the numbers kept in "C" it names the characters' locale, not every category's.
TEST_F(AboutTest, EveryReportRowShowsWhole)
{
    MakeApp();
    // The locale name is copied, since the string setlocale returns may be overwritten by the next
    // call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the German locale (locales-all)";
    // Numbers go back to "C" while the other categories stay German; the Codepage row must then
    // name the character locale.
    std::setlocale(LC_NUMERIC, "C");

    CAboutDlg dlg;
    CString codepage;
    std::vector<std::string> cut;
    QTimer::singleShot(0, [&] {
        auto* list = qobject_cast<QTreeWidget*>(dlg.m_List.GetWidget());
        ASSERT_NE(list, nullptr);
        const QFontMetrics metrics(list->font());
        // The item views' text margin on each side (the style's focus frame and a pixel).
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int row = 0; row < dlg.m_List.GetItemCount(); ++row)
            for (int column : {0, 1}) {
                const CString text = dlg.m_List.GetItemText(row, column);
                if (column == 1 && dlg.m_List.GetItemText(row, 0) == "Codepage")
                    codepage = text;
                const int needed = metrics.horizontalAdvance(pellix::ui::ToQt(text)) + margins;
                // Each clipped cell is recorded with its needed and available widths, so a failure
                // names every clipped text.
                if (needed > dlg.m_List.GetColumnWidth(column))
                    cut.push_back(pellix::ToUtf8(text) + " needs " + std::to_string(needed) + ", has " +
                                  std::to_string(dlg.m_List.GetColumnWidth(column)));
            }
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    // Restored before the checks, so a failing expectation does not leave later tests running
    // under the German locale.
    std::setlocale(LC_ALL, before.c_str());

    EXPECT_EQ(codepage, "de_DE.UTF-8");
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}
