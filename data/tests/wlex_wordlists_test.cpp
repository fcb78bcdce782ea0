// The default word lists as the build made them, read back by the program's own readers: a fresh
// profile of each content language lists them, every list opens with its words and is marked as
// the maker's own, the folder map puts every list into a folder and names no list that is not
// there, and the folder the tree opens first is one of them. The word-list pane's help topics
// lead to the word-list page.
#include "core/classes/app/WinAppEx.h"
#include "core/classes/controls/MyHelpDlg.h"
#include "core/tests/TestDir.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/WortListMap.h"
#include "pellix/PellixDoc.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The base folder and the profile path are served from the two fields SetUp fills, so both can
// point into the build and the test folder.
class ListsApp : public CWinAppEx {
public:
    CFileName m_base;
    CFileName m_profile;
    CFileName GetBaseDir() override { return m_base; }
    CFileName GetProfileName() override { return m_profile; }
};

class DefaultWordListsTest : public ::testing::Test {
protected:
    // Qt is started only when no application object exists yet, and on the offscreen platform so
    // no display is needed. Each test then gets a fresh empty folder that holds the registry hives
    // and the profile.
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            m_qt = std::make_unique<QApplication>(m_argc, m_argv);
        }
        m_dir = UniqueTestDir("wordlists");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        pellix::registry::SetDefaultStore(
            std::make_unique<pellix::registry::RegistryStore>(pellix::registry::HiveFiles::InFolder(m_dir.string(), 1)));
        // The scoped sink routes every message box into m_messages, which the first test checks at
        // its end.
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<ListsApp>();
        m_app->m_pszAppName = "PellixWordListsTest";
        m_app->m_base = pellix::FromNativePath(DATA_DIR);
        // The config-file path names a folder called none, which SetUp never creates.
        m_app->m_PathConfigFiles = pellix::FromNativePath((m_dir / "none").string());
        // The word lists are read from the Vorlagen folder of the image the build produced.
        m_app->m_PathWortlisten = pellix::FromNativePath((fs::path(WORDLISTS_IMAGE) / "Vorlagen").string());
        m_app->m_profile = pellix::FromNativePath((m_dir / "Profil.pdt").string());
    }
    void TearDown() override
    {
        // TearDown undoes SetUp in reverse order: the app goes first, while the sink and the
        // registry store are still in place, and the folder is removed last.
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        fs::remove_all(m_dir);
    }

    // QApplication keeps argc by reference and keeps argv, so both live in the fixture and, being
    // declared before m_qt, are destroyed after it. m_name holds 14 characters plus the
    // terminator.
    int m_argc = 1;
    char m_name[15] = "wordlist_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_qt;
    fs::path m_dir;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<ListsApp> m_app;
};

} // namespace

TEST_F(DefaultWordListsTest, EveryContentLanguageHasItsListsInFolders)
{
    // Each case names a language, its folder, one list that must hold one given word, and the
    // folder the tree opens first; the strings are UTF-8 and are converted before comparing.
    struct Case {
        LANGUAGES_TYPE language;
        const char* folder;
        const char* someList; // UTF-8
        const char* someWord;
        const char* firstFolder;
    };
    const Case cases[] = {
        {LANGUAGE_GERMAN, "de_DE", "Wörter mit M", "Möhre", "Erste Wörter"},
        {LANGUAGE_ENGLISH, "en_US", "Animals", "rabbit", "First words"},
    };
    const CString extension = diagnose::Str(diagnose::kIdListExtension);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        m_app->m_nLanguageKontent = c.language;
        CPellixDoc doc;
        // A new document must list at least ten word lists for the current content language.
        ASSERT_TRUE(doc.OnNewDocument());
        EXPECT_GE(doc.m_WordLists.GetCount(), 10);

        const CFileName folder = m_app->m_PathWortlisten ^ c.folder;
        CWortListMap map;
        ASSERT_TRUE(map.OnOpenDocument(folder ^ diagnose::Str(diagnose::kIdFolderMapFile), FALSE));
        // Equal counts, together with every list being found in the map below, mean the map names
        // no list the document lacks, provided the names are unique.
        EXPECT_EQ(map.GetCount(), doc.m_WordLists.GetCount());
        std::set<CString> folders;
        bool found = false;
        for (POSITION p = doc.m_WordLists.GetHeadPosition(); p;) {
            const CWordListItem& item = *doc.m_WordLists.GetItem(p);
            // GetItem reads at p before GetNext moves it on, so each list is visited once.
            doc.m_WordLists.GetNext(p);
            SCOPED_TRACE(item.m_strName.GetString());
            CString listFolder;
            EXPECT_TRUE(map.Lookup(item.m_strName, listFolder));
            folders.insert(listFolder);
            CWortListeDlg list;
            // Each list file is the list's name plus the list extension in the language folder.
            // m_bGeschuetzt must be 1, there must be at least eight words, and the Beschreibung
            // and Anweisung strings must not be empty.
            ASSERT_TRUE(list.OnOpenDocument(folder ^ (item.m_strName + extension), FALSE));
            EXPECT_EQ(list.m_bGeschuetzt, 1);
            EXPECT_GE(list.GetWortAnzahl(), 8);
            EXPECT_FALSE(list.m_strBeschreibung.IsEmpty());
            EXPECT_FALSE(list.m_strAnweisung.IsEmpty());
            if (item.m_strName == pellix::FromUtf8(c.someList)) {
                found = true;
                bool hasWord = false;
                for (const CWortObj& w : list.m_Woerter)
                    hasWord = hasWord || w.GetWort() == pellix::FromUtf8(c.someWord);
                EXPECT_TRUE(hasWord);
            }
        }
        EXPECT_TRUE(found);
        // The lists of one language must use at least three distinct folders.
        EXPECT_GE(folders.size(), 3u);

        // The ini is read as raw bytes, and the default tag must stand at offset 0, the very start
        // of the file; the folder it names must be one that some list uses.
        std::ifstream ini(pellix::ToNativePath(folder ^ "Wortliste.ini"), std::ios::binary);
        std::stringstream text;
        text << ini.rdbuf();
        const CString expected = "<default>" + pellix::FromUtf8(c.firstFolder) + "</default>";
        EXPECT_EQ(text.str().find(expected.GetString()), 0u);
        EXPECT_TRUE(folders.count(pellix::FromUtf8(c.firstFolder)));
    }
    // Any message box shown for either language fails the test with its text.
    for (const auto& box : m_messages.shown())
        ADD_FAILURE() << "unexpected message: " << box.text.GetString();
}

TEST_F(DefaultWordListsTest, TheWordListPanesHelpLeadsToTheWordListPage)
{
    CMyHelpDlg::TopicMap topics;
    CMyHelpDlg::LoadTopicMap(m_app->m_base, topics);
    // Both help topic numbers must be in the topic map loaded from the base folder and must lead
    // to the page Wortlisten.
    for (UINT_PTR topic : {262273u, 262393u}) {
        CString page;
        ASSERT_TRUE(topics.Lookup(topic, page)) << topic;
        EXPECT_EQ(page, "Wortlisten") << topic;
    }
}
