#pragma once
// The application class the tests run against: it overrides the virtual slots of CWinAppEx the
// way the main program's application class does. Each fixture builds one with the registry in a
// scratch folder and the installation folder set to `base`.
#include "core/classes/app/WinAppEx.h"
#include "core/tests/TestDir.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Paths.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class CTestPellixApp : public CWinAppEx {
public:
    CFileName m_strProfile;

    CFileName GetBaseDir() override { return CWinAppEx::GetBaseDir(); }
    LANGUAGES_TYPE GetKontentDefaultLanguageID() override { return LANGUAGE_GERMAN; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE lang) override
    {
        switch (lang) {
        case LANGUAGE_GERMAN:
        case LANGUAGE_ENGLISH:
        case LANGUAGE_SPANISH:
        case LANGUAGE_PORTUGUESE:
        case LANGUAGE_SWISS_GERMAN: return TRUE;
        default: return FALSE;
        }
    }
    // The main program would also set the runtime locale from "Codepage"; the numeric locale stays
    // "C" for the whole run, so there is nothing to apply here.
    BOOL SetLanguageInterface(LANGUAGES_TYPE lang) override { return CWinAppEx::SetLanguageInterface(lang); }
    void LoadBasePaths() override
    {
        CFileName root;
        CRegKey key;
        char buffer[260] = {};
        ULONG chars = sizeof buffer;
        if (key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ) == ERROR_SUCCESS &&
            key.QueryStringValue("DocumentPath", buffer, &chars) == ERROR_SUCCESS)
            root = CString(buffer);
        else
            root = CString(pellix::paths::DocumentsDir());
        m_PathTexte = root ^ "Texte";
        m_PathVorlagen = root ^ "Vorlagen";
        m_PathWortlisten = root ^ "Wortlisten";
    }
    CFileName GetPathTexte(LANGUAGES_TYPE lang) override
    {
        return CWinAppEx::GetPathTexte(lang) ^ GetLanguageKontentDIC(lang, FALSE);
    }
    CFileName GetPathVorlagen(LANGUAGES_TYPE lang) override
    {
        return CWinAppEx::GetPathVorlagen(lang) ^ GetLanguageKontentDIC(lang, FALSE);
    }
    CFileName GetProfileName() override { return m_strProfile; }
    CString GetAppGroupName() override { return "Lesen"; }
    // The main program also broadcasts a reported activity once network mode exists.
    BOOL SetUserActivity(CString activity) override { return CWinAppEx::SetUserActivity(activity); }

    using CWinAppEx::CheckAndTransferOptions;
    using CWinAppEx::LoadNetworkDriver;
    using CWinAppEx::LogonNetwork;
    using CWinAppEx::UnloadNetworkDriver;
    using CWinAppEx::LoadBasePaths;
    using CWinAppEx::QueryIntFromReg;
    using CWinAppEx::QueryStringFromReg;
};

// The fixture tables of the translation tests.
inline std::filesystem::path LanguageFixtureDir()
{
    return std::filesystem::path(CORE_TEST_DATA) / "lang";
}

// A scratch registry, a scripted message sink and a test application named "PellixTest".
class WinAppExFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("winappex");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        UseRegistry(1);
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        ASSERT_EQ(m_appKey.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications\\PellixTest"), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        m_app.reset();
        m_appKey.Close();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    // The scratch registry's hives; without machine write access a normal user's writes go to
    // the overlay.
    void UseRegistry(int machineWritable)
    {
        const pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder(m_dir.string(), machineWritable);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
    }
    // The application with its installation folder (registry "Path") at base.
    CTestPellixApp& MakeApp(const std::filesystem::path& base)
    {
        m_appKey.SetStringValue("Path", base.string().c_str());
        m_app = std::make_unique<CTestPellixApp>();
        m_app->m_pszAppName = "PellixTest";
        return *m_app;
    }

    std::filesystem::path m_dir;
    CRegKey m_appKey;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CTestPellixApp> m_app;
};
