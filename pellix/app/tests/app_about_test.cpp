// The About box: version, system report with the build row, and rows that open their file.
#include "pellix/app/tests/AppTestFixture.h"

#include "pellix/app/AboutDlg.h"
#include "platform/ui/ShellExecute.h"

#include <QApplication>
#include <QTimer>

namespace {

std::vector<std::string> g_opened;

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
    app.m_strVersionText = "Version 1.2.3.4";
    const std::filesystem::path log = m_dir / "pellix.log";
    WriteBytes(log, "log");
    pellix::ui::SetFileOpener(&RecordOpen);
    g_opened.clear();

    CAboutDlg dlg;
    CString version, second, lastName, lastValue;
    int rows = 0;
    BOOL openedFile = FALSE, openedMissing = TRUE, openedBuild = TRUE;
    QTimer::singleShot(0, [&] {
        dlg.GetDlgItemText(CAboutDlg::kIdVersion, version);
        dlg.GetDlgItemText(CAboutDlg::kIdSecondLine, second);
        rows = dlg.m_List.GetItemCount();
        if (rows > 0) {
            lastName = dlg.m_List.GetItemText(rows - 1, 0);
            lastValue = dlg.m_List.GetItemText(rows - 1, 1);
        }
        const int fileRow = dlg.m_List.InsertItem(rows, "Logdatei");
        dlg.m_List.SetItemText(fileRow, 1, pellix::FromUtf8(log.string()));
        const int missingRow = dlg.m_List.InsertItem(rows + 1, "Fehlt");
        dlg.m_List.SetItemText(missingRow, 1, pellix::FromUtf8((m_dir / "fehlt.txt").string()));
        openedFile = dlg.OpenRowFile(fileRow);
        openedMissing = dlg.OpenRowFile(missingRow);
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
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened.front(), log.string());
}
