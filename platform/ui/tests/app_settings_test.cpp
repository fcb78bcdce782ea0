// The start-up calls for settings: the registry key under the company's name, read from the
// string table as the program passes it, and the recent-file count.
#include "platform/base/Resources.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

namespace {

TEST(AppSettingsTest, RegistryKeyAndRecentFileCount)
{
    CWinApp app("Pellix");
    EXPECT_STREQ(app.GetAppRegistryKeyPath(), "");
    HINSTANCE module = pellix::RegisterResourceModule("app_settings_test");
    pellix::AddStringCp1252(module, 7401, "Morvath Applications");
    const struct {
        const char* key; // null: from the string table
        const char* path;
    } cases[] = {
        {nullptr, "SOFTWARE\\Morvath Applications\\Pellix"},
        {"Andere Firma", "SOFTWARE\\Andere Firma\\Pellix"},
    };
    for (const auto& c : cases) {
        if (c.key)
            app.SetRegistryKey(c.key);
        else
            app.SetRegistryKey(7401u);
        EXPECT_STREQ(app.GetAppRegistryKeyPath(), c.path);
        EXPECT_STREQ(app.m_pszProfileName, "Pellix");
    }
    app.LoadStdProfileSettings(0);
    EXPECT_EQ(app.m_nMaxMRU, 0u);
    app.LoadStdProfileSettings();
    EXPECT_EQ(app.m_nMaxMRU, 4u);
    EXPECT_TRUE(AfxInitRichEdit2());
    AfxEnableControlContainer();
}

} // namespace
