// The word-list tree as the word-list exercise view fills it, offscreen: profile lists in their
// folders, homework lists from files and frames, the placeholder, the card box from its files,
// practised marks, tool tips, where each list's file lies, and the defaults it selects.
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/imaging/ImageListEx.h"
#include "core/tests/TestDir.h"
#include "outside/diagnose/WortListMap.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/PellixDoc.h"
#include "pellix/tree/TreeNodes.h"
#include "pellix/wordlists/TreeWortListCtrl.h"
#include "pellix/wordlists/WordListRules.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/IconResource.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using namespace pellix::wordlists;

namespace {

// The tree and list classes take CString paths, so the path goes through its narrow string form.
CString Path(const fs::path& p)
{
    return CString(p.string().c_str());
}

// Reports every language as installed, whatever the machine has.
class CTreeTestApp : public CWinAppEx {
public:
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

// The tree with the program's folders pointed at the test's own.
class CTestTree : public CTreeWortListCtrl {
public:
    // The overrides return these two paths. SetUp points them into the test directory before the
    // window is created, so homework and card-box files are looked up there.
    CFileName homework, userData;

protected:
    CFileName GetHomeworkFolder() override { return homework; }
    CFileName GetUserDataFolder() override { return userData; }
};

// The parent directories are created first because the lists here go into subfolders such as the
// card-box folder. The optional text goes into the description that the tool tips show.
void WriteList(const fs::path& file, std::initializer_list<const char*> words, const char* description = "")
{
    CWortListeDlg list;
    for (const char* w : words)
        list.AddWort(w);
    list.m_strBeschreibung = description;
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(list.OnSaveDocument(Path(file), FALSE));
}

class WordListTreeTest : public ::testing::Test {
protected:
    // The registry default store is backed by hive files in the test directory. The message sink
    // routes messages to m_messages for the fixture's lifetime.
    void SetUp() override
    {
        m_dir = UniqueTestDir("wltree-tree");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const auto files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 1);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<CTreeTestApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        m_doc = std::make_unique<CPellixDoc>();
        // The unique_ptr owns the document, so the framework's auto-delete is turned off to keep
        // it from being freed a second time.
        m_doc->m_bAutoDelete = FALSE;

        // The exercise view's images, in its order.
        m_images.Create(20, 20, ILC_COLOR32 | ILC_MASK, 7, 1);
        for (int icon : {kIconList, kIconPractised, kIconLastList, kIconFolder, kIconHomeworkFolder, kIconCardBoxFolder,
                         kIconPlaceholder})
            m_images.AddIcon(icon, "", 0);
        m_parent = new CFrameWnd; // deletes itself with its window
        ASSERT_TRUE(m_parent->Create(nullptr, "Wortlisten", WS_OVERLAPPEDWINDOW, CRect(0, 0, 420, 540)));
        m_tree.homework = Path(m_dir / "Hausaufgabe");
        m_tree.userData = Path(m_dir / "Benutzer");
        // The tree is created as child 1017 of the frame, after its two folders are set.
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 400, 500),
                                  m_parent, 1017));
    }
    // The windows go first, tree before frame, then the document, app and sink. The default
    // registry store is cleared last, before its files are removed.
    void TearDown() override
    {
        m_tree.DestroyWindow();
        m_parent->DestroyWindow();
        m_doc.reset();
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        fs::remove_all(m_dir);
    }
    // Gives the empty string for a root item, the parent that the cases give to root lists.
    std::string ParentText(HTREEITEM item) const
    {
        HTREEITEM parent = m_tree.GetParentItem(item);
        return parent ? m_tree.GetItemText(parent).GetString() : "";
    }

    fs::path m_dir;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CTreeTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
    CImageListEx m_images;
    CFrameWnd* m_parent = nullptr;
    CTestTree m_tree;
};

} // namespace

// Every picture the word-list trees put in their image lists is the program's own (a missing
// one shows the image list's grey stand-in), no two kinds look alike, and none is a picture the
// navigation tree shows for a node kind of its own (icons are known by their resource id).
TEST(WordListTreeIcons, EveryKindHasItsOwnPicture)
{
    const int icons[] = {kIconEditor, kIconList, kIconPractised, kIconLastList, kIconFolder, kIconHomeworkFolder,
                         kIconCardBoxFolder, kIconPlaceholder};
    std::vector<QImage> seen;
    for (int icon : icons) {
        const std::vector<QImage> sizes = pellix::ui::FindIconImages(nullptr, static_cast<UINT>(icon));
        ASSERT_FALSE(sizes.empty()) << icon;
        const QImage small = sizes.front();
        for (const QImage& other : seen)
            EXPECT_NE(small, other) << icon;
        seen.push_back(small);
        for (const auto& node : pellix::tree::kNodeIcons)
            EXPECT_NE(node.kind, icon) << "the navigation tree shows icon " << icon << " too";
    }
}

// The map puts "Tiere" into the folder "Zoo". The card-box files go into "3.wrdlst" under the
// user-data folder, matching the 3 passed to LoadFolders. "Tiere" and "Obst" are marked as used,
// and "Obst" as the last list.
TEST_F(WordListTreeTest, EveryKindFindsItsFolderIconTipAndFile)
{
    const fs::path lists = m_dir / "Wortlisten";
    WriteList(lists / "Tiere.wrdlst", {"Hund", "Katze"}, "Haustiere");
    WriteList(lists / "Obst.wrdlst", {"Apfel"});
    WriteList(lists / "Auto.wrdlst", {"Rad", "Tür", "Dach"});
    CWortListMap map;
    map.SetAt("Tiere", "Zoo");
    ASSERT_TRUE(map.OnSaveDocument(Path(lists / "Wortlistenordner.map"), FALSE));
    WriteList(m_dir / "Hausaufgabe" / "Datei.wrdlst", {"Eins", "Zwei"});
    WriteList(m_dir / "Benutzer" / "3.wrdlst" / "Karteikasten.wrdlst", {"Ei"});
    WriteList(m_dir / "Benutzer" / "3.wrdlst" / "Wiederholen.wrdlst", {"Ei", "Oma"});
    CWortListeDlg framed;
    framed.AddWort("Sonne");
    framed.m_strBeschreibung = "Aus der Aufgabe";
    CBoxtreeFrame frame;
    ASSERT_TRUE(framed.SetToFrame(frame));
    m_doc->m_mapUsedWordLists.SetAt("Tiere", 0);
    m_doc->m_mapUsedWordLists.SetAt("Obst", 0);
    m_doc->m_strLastWordList = "Obst";

    m_tree.Attach(&m_images, m_doc.get(), 0);
    m_tree.LoadFolders(Path(lists), 3);
    EXPECT_EQ(m_tree.GetCardBoxFolder(), Path(m_dir / "Benutzer" / "3.wrdlst"));
    m_tree.Clear();
    CWordListItem entry;
    // The entry added to the document's list gives a position, so GetItemPosition can be checked
    // against it later.
    POSITION tierePos = m_doc->m_WordLists.AddCopy(entry);
    m_tree.InsertList("Tiere", tierePos, CTreeWortListCtrl::kProfileList);
    m_tree.InsertList("Obst", nullptr, CTreeWortListCtrl::kProfileList);
    m_tree.InsertList("Auto", nullptr, CTreeWortListCtrl::kProfileList);
    m_tree.InsertList("Datei", nullptr, CTreeWortListCtrl::kHomeworkFile);
    // The homework frame item keeps the frame pointer that GetHomeworkFrame returns below.
    HTREEITEM framedItem = m_tree.InsertList("Rahmen", nullptr, CTreeWortListCtrl::kHomeworkFrame, &frame);
    m_tree.InsertList("<Keine Wortlisten enthalten>", nullptr, CTreeWortListCtrl::kPlaceholder);
    m_tree.Sort();
    m_tree.Refresh();
    m_tree.ApplyDefaults();

    const CString homeworkFolder = m_tree.GetItemText(m_tree.GetHomeworkRoot());
    const CString cardBoxFolder = m_tree.GetItemText(m_tree.GetCardBoxRoot());
    EXPECT_EQ(homeworkFolder, "Hausaufgabe");
    EXPECT_EQ(cardBoxFolder, pellix::FromUtf8("Zu wiederholende Buchstaben \\ Wörter"));
    // Homework folder first, then the card box, the learner's folders, the root lists.
    std::vector<std::string> roots;
    for (HTREEITEM r = m_tree.GetRootItem(); r; r = m_tree.GetNextSiblingItem(r))
        roots.emplace_back(m_tree.GetItemText(r).GetString());
    // The card-box lists were not inserted here, yet they appear under their root. The learner's
    // folder "Zoo" comes before the root lists "Auto" and "Obst", which are in byte order.
    EXPECT_EQ(roots, (std::vector<std::string>{homeworkFolder.GetString(), cardBoxFolder.GetString(), "Zoo", "Auto", "Obst"}));

    const struct {
        const char* name;
        std::string parent;
        int icon;
        const char* tip;
        fs::path folder;
    } cases[] = {
        {"Tiere", "Zoo", kIconPractised, "Haustiere\n2 Wörter", lists},
        {"Obst", "", kIconLastList, "1 Wörter", lists},
        {"Auto", "", kIconList, "3 Wörter", lists},
        {"Datei", homeworkFolder.GetString(), kIconList, "2 Wörter", m_dir / "Hausaufgabe"},
        {"Rahmen", homeworkFolder.GetString(), kIconList, "Aus der Aufgabe\n1 Wörter", m_dir / "Hausaufgabe"},
        {"<Keine Wortlisten enthalten>", homeworkFolder.GetString(), kIconPlaceholder,
         "Diese Hausaufgabe enthält keine Wortlisten.\nWählen Sie bitte aus den unten angezeigten Wortlisten.",
         m_dir / "Hausaufgabe"},
        {"Karteikasten", cardBoxFolder.GetString(), kIconList, "1 Wort", m_dir / "Benutzer" / "3.wrdlst"},
        {"Wiederholen", cardBoxFolder.GetString(), kIconList, "2 Wörter", m_dir / "Benutzer" / "3.wrdlst"},
    };
    // The card-box list of one word reads "1 Wort" while the profile list "Obst" reads "1 Wörter".
    // The framed list's tip comes from the frame's description.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTREEITEM item = m_tree.FindItem(nullptr, c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(ParentText(item), c.parent);
        EXPECT_EQ(m_tree.GetItemIcon(item), c.icon);
        EXPECT_EQ(m_tree.GetToolTipText(item), pellix::FromUtf8(c.tip));
        EXPECT_EQ(m_tree.GetItemFolder(item), Path(c.folder));
        // The placeholder is the only item of these that is not a list.
        EXPECT_EQ(m_tree.IsListItem(item), c.icon != kIconPlaceholder);
    }
    EXPECT_EQ(m_tree.GetItemPosition(m_tree.FindItem(nullptr, "Tiere")), tierePos);
    EXPECT_EQ(m_tree.GetHomeworkFrame(framedItem), &frame);
    EXPECT_EQ(m_tree.GetLastList(), m_tree.FindItem(nullptr, "Obst"));
    // With a homework folder present, it is selected rather than the last list.
    EXPECT_EQ(m_tree.GetSelectedItem(), m_tree.GetHomeworkRoot()) << "a homework folder is selected first";

    // The last-practised mark moves; removing the card box forgets its folder item.
    HTREEITEM autoItem = m_tree.FindItem(nullptr, "Auto");
    // Moving the mark to "Auto" returns "Obst" to the practised icon.
    m_tree.MarkLastList(autoItem);
    EXPECT_EQ(m_tree.GetItemIcon(autoItem), kIconLastList);
    EXPECT_EQ(m_tree.GetItemIcon(m_tree.FindItem(nullptr, "Obst")), kIconPractised);
    m_tree.RemoveFolder(m_tree.GetCardBoxRoot());
    EXPECT_EQ(m_tree.GetCardBoxRoot(), nullptr);
    EXPECT_EQ(m_tree.FindItem(nullptr, "Karteikasten"), nullptr);
    // A card-box list of a profile list's name takes no folder entry with it.
    EXPECT_EQ(m_tree.GetFolderMap().GetCount(), 1);
}

// The cases show three things. A default folder named in "Wortliste.ini" is opened, with the
// spaces around its name ignored. Without an ini file or a last list the first root item opens,
// "Essen" sorting before "Zoo". A last list is selected and its folder opened instead of the
// default.
TEST_F(WordListTreeTest, WithoutHomeworkTheDefaultFolderOrTheLastListIsShown)
{
    const fs::path lists = m_dir / "Wortlisten";
    WriteList(lists / "Tiere.wrdlst", {"Hund"});
    WriteList(lists / "Obst.wrdlst", {"Apfel"});
    CWortListMap map;
    map.SetAt("Tiere", "Zoo");
    map.SetAt("Obst", "Essen");
    ASSERT_TRUE(map.OnSaveDocument(Path(lists / "Wortlistenordner.map"), FALSE));
    const struct {
        const char* ini;  // null: no "Wortliste.ini"
        const char* last; // the profile's last list
        const char* selected;
        const char* expanded;
    } cases[] = {
        {"<default> Zoo </default>", nullptr, nullptr, "Zoo"},
        {nullptr, nullptr, nullptr, "Essen"}, // the first root item
        {"<default>Essen</default>", "Tiere", "Tiere", "Zoo"}, // shown, so its folder opens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no ini");
        // Removing a file that is not there returns false without throwing, so each case starts
        // from a known state.
        fs::remove(lists / "Wortliste.ini");
        if (c.ini)
            WriteBytes(lists / "Wortliste.ini", c.ini);
        m_doc->m_mapUsedWordLists.RemoveAll();
        m_doc->m_strLastWordList = c.last ? c.last : "";
        if (c.last)
            m_doc->m_mapUsedWordLists.SetAt(c.last, 0);
        // Each case re-attaches and reloads, so the ini file and the document's last list are read
        // afresh.
        m_tree.Attach(&m_images, m_doc.get(), 0);
        m_tree.LoadFolders(Path(lists), 0);
        m_tree.Clear();
        m_tree.InsertList("Tiere", nullptr, CTreeWortListCtrl::kProfileList);
        m_tree.InsertList("Obst", nullptr, CTreeWortListCtrl::kProfileList);
        m_tree.Sort();
        m_tree.ApplyDefaults();
        if (c.selected) {
            EXPECT_EQ(m_tree.GetItemText(m_tree.GetSelectedItem()), c.selected);
        }
        for (const char* folder : {"Zoo", "Essen"}) {
            // At most one folder may be open: the expected one. Every other folder must stay
            // closed.
            const bool open = (m_tree.GetItemState(m_tree.FindItem(nullptr, folder), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
            EXPECT_EQ(open, c.expanded && std::string(c.expanded) == folder) << folder;
        }
    }
}
