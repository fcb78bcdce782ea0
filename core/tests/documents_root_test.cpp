// The documents root: the registry's "DocumentPath" when set, else the user's documents folder.
#include "core/classes/app/DocumentsRoot.h"
#include "core/tests/TestDir.h"
#include "core/tests/WinAppExTestApp.h"

#include <sys/stat.h>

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

TEST_F(DocumentsRootTest, LibraryCopiesAreTheUsersNewFiles)
{
    // The image is the installation's, read-only. A copy is made as any new file of this user,
    // with the umask a desktop session sets: in a root the stations share (set-group-id, the group's to add to)
    // the folder's group may change it and add to the folders made; elsewhere it is the user's.
    // It is never written through a link someone put beside it.
    namespace fs = std::filesystem;
    const fs::path image = m_dir / "image";
    fs::create_directories(image / "Texte");
    fs::create_directories(image / "Vorlagen/Neu");
    std::ofstream(image / "Texte/a.qby") << "text";
    std::ofstream(image / "Vorlagen/Neu/b.qby") << "list";
    for (const char* file : {"Texte/a.qby", "Vorlagen/Neu/b.qby"})
        fs::permissions(image / file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::ofstream(m_dir / "victim") << "mine";
    struct Case {
        const char* root;
        ::mode_t mode;
        ::mode_t file, folder;
    };
    // A set-group-id folder the group may not add to is no shared folder: a home made so (a
    // school's common primary group) keeps what is made in it the user's.
    for (const Case& c : {Case{"shared", 02775, 0664, 02775}, Case{"own", 0755, 0644, 0755},
                          Case{"home", 02755, 0644, 02755}}) {
        SCOPED_TRACE(c.root);
        const fs::path root = m_dir / c.root;
        fs::create_directories(root / "Texte");
        ASSERT_EQ(::chmod(root.c_str(), c.mode), 0);
        ASSERT_EQ(::chmod((root / "Texte").c_str(), c.mode), 0);
        fs::create_symlink(m_dir / "victim", root / "Texte/a.qby.part");

        const ::mode_t previous = ::umask(022);
        int added = 0;
        CString error;
        const bool copied = pellix::core::AddMissingLibraryFiles(CFileName(pellix::FromUtf8(image.string())),
                                                                 CFileName(pellix::FromUtf8(root.string())), added, error);
        ::umask(previous);
        ASSERT_TRUE(copied) << error.GetString();
        EXPECT_EQ(added, 2);
        EXPECT_EQ(ReadBytes(root / "Texte/a.qby"), "text");
        struct stat st {};
        for (const char* file : {"Texte/a.qby", "Vorlagen/Neu/b.qby"}) {
            ASSERT_EQ(::stat((root / file).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.file) << file;
        }
        for (const char* folder : {"Vorlagen", "Vorlagen/Neu"}) {
            ASSERT_EQ(::stat((root / folder).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.folder) << folder;
        }
    }
    EXPECT_EQ(ReadBytes(m_dir / "victim"), "mine");
}

} // namespace
