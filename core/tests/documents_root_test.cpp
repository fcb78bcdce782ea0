// The documents root: the registry's "DocumentPath" when set, else the user's documents folder.
#include "core/classes/app/DocumentsRoot.h"
#include "core/tests/WinAppExTestApp.h"

#include <cstdlib>
#include <fstream>

namespace {

class DocumentsRootTest : public WinAppExFixture {
protected:
    void SetUp() override
    {
        WinAppExFixture::SetUp();
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        m_savedConfig = saved ? saved : "";
        m_hadConfig = saved != nullptr;
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        std::filesystem::create_directories(m_dir / "config");
        std::ofstream(m_dir / "config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << (m_dir / "docs").string() << "\"\n";
    }
    void TearDown() override
    {
        if (m_hadConfig)
            ::setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        WinAppExFixture::TearDown();
    }
    std::string m_savedConfig;
    bool m_hadConfig = false;
};

class BasePathsApp : public CWinAppEx {
public:
    using CWinAppEx::LoadBasePaths;
};

TEST_F(DocumentsRootTest, RegistryFirstElseTheDocumentsFolder)
{
    const CString key = "SOFTWARE\\Morvath Applications\\PellixTest";
    const std::string docs = (m_dir / "docs").string();
    struct Case {
        const char* value;   // nullptr: no value
        std::string root;
    };
    const Case cases[] = {
        {nullptr, docs + "/Morvath/Pellix"},
        {"", docs + "/Morvath/Pellix"},
        {"D:\\Lesen\\", "D:/Lesen"},
        {"/srv/lesen/", "/srv/lesen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "<none>");
        m_appKey.DeleteValue("DocumentPath");
        if (c.value)
            m_appKey.SetStringValue("DocumentPath", c.value);
        EXPECT_EQ(std::string(pellix::core::DocumentsRoot(key).View()), c.root);
    }
}

TEST_F(DocumentsRootTest, BasePathsFollowTheRoot)
{
    m_appKey.SetStringValue("DocumentPath", "/srv/lesen");
    BasePathsApp app;
    app.m_pszAppName = "PellixTest";
    app.LoadBasePaths();
    EXPECT_EQ(std::string(app.GetPathDocuments().View()), "/srv/lesen");
    EXPECT_EQ(std::string(app.GetPathTexte(LANGUAGE_ALL).View()), "/srv/lesen/Texte");
    EXPECT_EQ(std::string(app.GetPathVorlagen(LANGUAGE_ALL).View()), "/srv/lesen/Vorlagen/Lesetexte.book");
    EXPECT_EQ(std::string(app.GetPathWortlisten(LANGUAGE_ALL).View()), "/srv/lesen/Vorlagen");
}

} // namespace
