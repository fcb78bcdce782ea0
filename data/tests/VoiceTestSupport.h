#pragma once
// Shared by the voice tests: an application whose program folder is the build's (where the voice
// is copied), a registry of its own, and the shipped words of a language as the exercises and
// the library read them.
#include "core/classes/app/WinAppEx.h"
#include "outside/diagnose/WortListe.h"
#include "talkora/tests/TalkoraTestSupport.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace voice_test {

class VoiceApp : public CWinAppEx {
public:
    CFileName m_base{CString(PROGRAM_DIR)};
    CFileName GetBaseDir() override { return m_base; }
};

// The registry is the test's own: a voice folder written here reaches no other test program.
class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* shared = std::getenv("PELLIX_REGISTRY_DIR");
        m_hadShared = shared != nullptr;
        m_shared = shared ? shared : "";
        setenv("PELLIX_REGISTRY_DIR", m_registry.Path().c_str(), 1);
        pellix::registry::SetDefaultStore(nullptr);
        ASSERT_EQ(m_key.Create(HKEY_LOCAL_MACHINE, AppKey()), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        m_key.Close();
        if (m_hadShared)
            setenv("PELLIX_REGISTRY_DIR", m_shared.c_str(), 1);
        else
            unsetenv("PELLIX_REGISTRY_DIR");
        pellix::registry::SetDefaultStore(nullptr);
    }
    static CString AppKey() { return CTTS::GetKeyName().Left(CTTS::GetKeyName().GetLength() - 4); }

    VoiceApp m_app;
    CRegKey m_key;

private:
    talkora_test::TempDir m_registry;
    bool m_hadShared = false;
    std::string m_shared;
};

inline std::string VoiceFolder(const std::string& lang)
{
    return std::string(PROGRAM_DIR) + "/TTSWave/" + lang;
}

// Every word of the language's default lists, read as the exercises read them.
inline std::vector<CString> ListWords(const std::string& lang)
{
    std::vector<CString> words;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(WORDLISTS_IMAGE) + "/Vorlagen/" + lang)) {
        if (entry.path().extension() != ".wrdlst")
            continue;
        CWortListeDlg list;
        EXPECT_TRUE(list.OnOpenDocument(pellix::FromNativePath(entry.path().string()), FALSE)) << entry.path();
        for (const CWortObj& word : list.m_Woerter)
            words.push_back(word.GetWort());
    }
    return words;
}

} // namespace voice_test
