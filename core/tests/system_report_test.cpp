/*
 * Checks the system report in two layers: SystemReportRows turns filled SystemReportFacts into
 * label and value rows, and the app's GetSystemInfo gathers facts and writes them into a
 * report-style list control. The first test compares exact rows for a fully filled and a sparse
 * fact set. The second seeds registry values, reads the list back, and saves a screenshot.
 */
#include "core/classes/app/SystemReport.h"
#include "core/tests/Screenshot.h"
#include "core/tests/WinAppExTestApp.h"
#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using Rows = std::vector<pellix::core::SystemReportRow>;

// Optional or empty facts drop their rows while the rest keep their order; MAC prints as hex (0 as
// "0") and scaling with two decimals, 1.875 becoming "1.88".
TEST(SystemReportRows, OrderAndConditions)
{
    pellix::core::SystemReportFacts all;
    all.architecture = "x64";
    all.mac = 0xA1B2C3u;
    all.vendorBranding = "Musterfirma";
    all.computerName = "schule-07";
    all.virtualMachine = CString("KVM");
    all.model = CString("ThinkPad");
    all.mobilerDienst = true;
    all.logfile = CString("/var/log/pellix.log");
    all.displayScaling = 1.875;
    all.codepage = "C";
    all.ipAddresses = CString("10.0.0.7");

    // Starts from all and clears each conditional fact, so only the unconditional rows remain.
    pellix::core::SystemReportFacts few = all;
    few.vendorBranding.Empty();
    few.virtualMachine.reset();
    few.model.reset();
    few.mobilerDienst = false;
    few.logfile.reset();
    few.ipAddresses.reset();
    // MAC and scaling still produce rows at zero and default values.
    few.mac = 0;
    few.displayScaling = 1;

    const Rows allRows = {
        {"Architecture", "x64"},
        {"MAC", "A1B2C3"},
        {"Vendor Branding", "Musterfirma"},
        {"Computername", "schule-07"},
        {"Virtualsierung", "KVM"},
        {"Model", "ThinkPad"},
        {"Serverabgleich (Mobiler Dienst)", "Installiert"},
        {"Logfile", "/var/log/pellix.log"},
        {"Display Scaling", "1.88"},
        {"Codepage", "C"},
        {"IP Adresse", "10.0.0.7"},
    };
    const Rows fewRows = {
        {"Architecture", "x64"}, {"MAC", "0"},           {"Computername", "schule-07"},
        {"Display Scaling", "1.00"}, {"Codepage", "C"},
    };
    EXPECT_EQ(pellix::core::SystemReportRows(all), allRows);
    EXPECT_EQ(pellix::core::SystemReportRows(few), fewRows);
}

class SystemReportTest : public WinAppExFixture {};

TEST_F(SystemReportTest, ListShowsTheRowsReversed)
{
    CTestPellixApp& app = MakeApp(m_dir);
    CRegKey machine;
    // The Logfile value under the machine key is expected back in the Logfile row.
    ASSERT_EQ(machine.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications"), ERROR_SUCCESS);
    machine.SetStringValue("Logfile", "/tmp/pellix.log");
    m_appKey.SetDWORDValue("InstallType", 1); // no mobile service row, servane not asked

    CListCtrl list;
    ASSERT_TRUE(list.CreateEx(0, "SysListView32", "", WS_POPUP | LVS_REPORT, CRect(0, 0, 420, 300), nullptr, 1));
    // Fills two columns and shows the wait cursor once.
    EXPECT_TRUE(app.GetSystemInfo(list));
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_EQ(m_messages.WaitCursorCount(), 1);
    const int count = list.GetItemCount();
    ASSERT_GE(count, 6);
    // The first row inserted ends up last.
    EXPECT_EQ(list.GetItemText(count - 1, 0), "Architecture");
    EXPECT_EQ(list.GetItemText(count - 1, 1), app.GetArchitecture());
    EXPECT_EQ(list.GetItemText(count - 2, 0), "MAC");
    bool sawLogfile = false, sawCodepage = false;
    for (int i = 0; i < count; ++i) {
        if (list.GetItemText(i, 0) == "Logfile")
            sawLogfile = list.GetItemText(i, 1) == "/tmp/pellix.log";
        if (list.GetItemText(i, 0) == "Codepage")
            sawCodepage = list.GetItemText(i, 1) == std::setlocale(LC_CTYPE, nullptr);
        EXPECT_NE(list.GetItemText(i, 0), "Serverabgleich (Mobiler Dienst)");
    }
    EXPECT_TRUE(sawLogfile);
    EXPECT_TRUE(sawCodepage);
    list.ShowWindow(SW_SHOW);
    SaveScreenshot(list, "system-report");
    // A second report into the same list keeps its two columns.
    EXPECT_TRUE(app.GetSystemInfo(list));
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    list.DestroyWindow();
}

} // namespace
