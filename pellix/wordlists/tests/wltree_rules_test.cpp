// The word-list tree's window-free rules: the order of items, what may be dragged and dropped
// where, the drag's scroll bands, names the learner types, tool tips, the export text, and the
// file effects of renaming a list and deleting one into the recycle bin.
#include "core/tests/TestDir.h"
#include "outside/diagnose/WortListMap.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/ProfileLists.h"
#include "pellix/wordlists/WordListRules.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace pellix::wordlists;
namespace fs = std::filesystem;

namespace {

CString Path(const fs::path& p)
{
    return CString(p.string().c_str());
}

void WriteList(const fs::path& file, std::initializer_list<const char*> words, const char* instruction = "",
               int protectedList = 0)
{
    CWortListeDlg list;
    for (const char* w : words)
        list.AddWort(pellix::FromUtf8(w));
    list.m_strAnweisung = pellix::FromUtf8(instruction);
    list.m_bGeschuetzt = protectedList;
    ASSERT_TRUE(list.OnSaveDocument(Path(file), FALSE));
}

} // namespace

// Each case is checked in both orders, so CompareItems must give exactly the negated result when
// its arguments swap, and must return -1, 0 or 1 rather than any sign. Within a rank the texts
// compare by bytes: "Zug" before "apfel" because 'Z' (0x5A) is below 'a' (0x61). The list,
// practised and last-list icons share one rank, so two "Hund" items of those kinds compare equal.
TEST(WordListRules, FoldersComeFirstThenListsByExactText)
{
    const struct {
        SortKey a, b;
        int sign;
    } cases[] = {
        // A list after any folder, whatever the texts.
        {{kIconList, "A"}, {kIconFolder, "Z"}, 1},
        {{kIconPractised, "A"}, {kIconCardBoxFolder, "Z"}, 1},
        {{kIconPlaceholder, "A"}, {kIconHomeworkFolder, "Z"}, 1},
        // Homework folder, card-box folder, then the learner's folders.
        {{kIconHomeworkFolder, "Z"}, {kIconCardBoxFolder, "A"}, -1},
        {{kIconCardBoxFolder, "Z"}, {kIconFolder, "A"}, -1},
        {{kIconHomeworkFolder, "Z"}, {kIconFolder, "A"}, -1},
        // Within a rank: byte order, so case counts ("Z" before "a") and marks do not.
        {{kIconFolder, "Tiere"}, {kIconFolder, "Obst"}, 1},
        {{kIconList, "Zug"}, {kIconLastList, "apfel"}, -1},
        {{kIconList, "Hund"}, {kIconPractised, "Hund"}, 0},
        {{kIconList, "hund"}, {kIconList, "Hund"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a.text) + " vs " + std::string(c.b.text));
        EXPECT_EQ(CompareItems(c.a, c.b), c.sign);
        EXPECT_EQ(CompareItems(c.b, c.a), -c.sign);
    }
}

// The four flags follow the icon in DragSource's field order. The expected results show that the
// editor cases and the exercise-view cases turn on different flags. The index is traced because a
// DragSource has no text to print.
TEST(WordListRules, DragsStartFromListsTheViewAllows)
{
    const struct {
        DragSource source;
        bool may;
    } cases[] = {
        // The editor: every list, never a folder or the placeholder.
        {{kIconList, true, false, true, false}, true},
        {{kIconPractised, true, false, false, false}, true},
        {{kIconFolder, true, false, true, false}, false},
        {{kIconPlaceholder, true, false, false, false}, false},
        // The exercise view: card-box lists only; a profile list stays, and so does a root item.
        {{kIconList, false, true, false, true}, true},
        {{kIconLastList, false, true, false, true}, true},
        {{kIconList, false, false, false, true}, false},
        {{kIconList, false, false, true, true}, false},
        {{kIconList, false, true, true, true}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(MayStartDrag(cases[i].source), cases[i].may);
    }
}

// PlaceOfDrop and TakesDrop must agree on every case: TakesDrop is true exactly when the place is
// not Refused. With no target the icon, 0 here, plays no part and the drop goes into the parent,
// which is the tree's root.
TEST(WordListRules, DropsGoIntoPlainFoldersOrBesidePlainLists)
{
    const struct {
        bool hasTarget;
        int icon;
        DropPlace place;
    } cases[] = {
        {true, kIconFolder, DropPlace::IntoTarget},
        {true, kIconList, DropPlace::IntoTargetsParent},
        {false, 0, DropPlace::IntoTargetsParent},
        // The program's own folders and marked lists take nothing.
        {true, kIconHomeworkFolder, DropPlace::Refused},
        {true, kIconCardBoxFolder, DropPlace::Refused},
        {true, kIconPractised, DropPlace::Refused},
        {true, kIconLastList, DropPlace::Refused},
        {true, kIconPlaceholder, DropPlace::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(PlaceOfDrop(c.hasTarget, c.icon), c.place);
        EXPECT_EQ(TakesDrop(c.hasTarget, c.icon), c.place != DropPlace::Refused);
    }
}

// The tree spans y 200 to 500. The cases place the upper band from 10 pixels above the top to 20
// inside it (190..219, step -1). They place the lower band from 20 inside the bottom to 10 below
// it (480..509, step 1). Both upper limits are exclusive, so 220 and 510 give 0, as does every y
// between the bands.
TEST(WordListRules, ScrollBandsLieAcrossTheTreesEdges)
{
    const CRect tree(100, 200, 300, 500);
    const struct {
        int y;
        int step;
    } cases[] = {
        {189, 0}, {190, -1}, {200, -1}, {219, -1}, {220, 0},
        {350, 0},
        {479, 0}, {480, 1}, {500, 1}, {509, 1}, {510, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(ScrollStep(tree, CPoint(150, c.y)), c.step);
    }
    // x 90 lies left of the tree's left edge at 100, so even a y inside the lower band gives no
    // step.
    EXPECT_EQ(ScrollStep(tree, CPoint(90, 490)), 0) << "beside the tree nothing scrolls";
}

// Surrounding spaces are trimmed first, so " .. " is refused like "..". A name made only of dots,
// or one holding a forward or back slash anywhere, becomes empty. A leading dot in a longer name
// is kept.
TEST(WordListRules, TypedNamesArePlainFileNameComponents)
{
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {
        {"Tiere", "Tiere"},     {"  Obst und Gemüse ", "Obst und Gemüse"},
        {"", ""},               {"   ", ""},
        {".", ""},              {"..", ""},
        {" .. ", ""},           {"a/b", ""},
        {"../Tiere", ""},       {"a\\b", ""},
        {".versteckt", ".versteckt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(PlainListName(pellix::FromUtf8(c.typed)), pellix::FromUtf8(c.name));
    }
}

// The description, when there is one, takes its own line above the count. The singular "Wort"
// appears only for a card-box list of exactly one word. Other lists say "1 Wörter", and zero is
// plural either way.
TEST(WordListRules, ToolTipsCountTheWords)
{
    const struct {
        const char* description;
        int words;
        bool cardBox;
        const char* tip;
    } cases[] = {
        {"Tiere im Zoo", 12, false, "Tiere im Zoo\n12 Wörter"},
        {"", 12, false, "12 Wörter"},
        {"", 1, false, "1 Wörter"},
        {"", 1, true, "1 Wort"},
        {"", 0, true, "0 Wörter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        EXPECT_EQ(ListTipText(pellix::FromUtf8(c.description), c.words, c.cardBox), pellix::FromUtf8(c.tip));
    }
}

// Each entry is a folder flag, a name and its lists. A folder entry wraps its lists in an opening
// and a closing folder line, even when it holds no lists. A root entry writes its lists with no
// folder lines. Every list writes its header, an instruction line even when that is empty, one
// line per word and a closing line, all ending in CR LF. "Bär" comes out with its umlaut as a
// single byte.
TEST(WordListRules, ExportWritesFolderBlocksAroundTheirListsAndRootListsAlone)
{
    const ExportList tiere{"Tiere", "Lies laut", {"Hund", pellix::FromUtf8("Bär")}};
    const ExportList obst{"Obst", "", {"Apfel"}};
    const ExportList leer{"Leer", "", {}};
    const struct {
        const char* what;
        std::vector<ExportEntry> entries;
        std::string text;
    } cases[] = {
        {"a folder and a root list",
         {{true, "Zoo", {tiere, leer}}, {false, "", {obst}}},
         "<Ordner>Zoo>\r\n"
         "<Wortliste>Tiere>\r\n<Anweisung>Lies laut\r\nHund\r\nB\xE4r\r\n</Wortliste>\r\n"
         "<Wortliste>Leer>\r\n<Anweisung>\r\n</Wortliste>\r\n"
         "</Ordner>\r\n"
         "<Wortliste>Obst>\r\n<Anweisung>\r\nApfel\r\n</Wortliste>\r\n"},
        {"root lists only: no folder lines",
         {{false, "", {obst}}, {false, "", {leer}}},
         "<Wortliste>Obst>\r\n<Anweisung>\r\nApfel\r\n</Wortliste>\r\n"
         "<Wortliste>Leer>\r\n<Anweisung>\r\n</Wortliste>\r\n"},
        {"an empty folder", {{true, "Neu", {}}}, "<Ordner>Neu>\r\n</Ordner>\r\n"},
        {"nothing", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(std::string(ExportText(c.entries).View()), c.text);
    }
}

// Every test gets a fresh directory named by UniqueTestDir and emptied first. TearDown gives the
// owner full rights back before removing the directory. It uses the error_code overloads, so a
// failed cleanup does not throw.
class WordListFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("wltree-files");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_folder = Path(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    // Each list lives in m_dir as its name plus ".wrdlst", the same file ListFilePath(m_folder,
    // name) is expected to give.
    fs::path List(const char* name) const { return m_dir / (std::string(name) + ".wrdlst"); }
    // RenameListFile writes the folder map to this file. The tests read it back from here, or
    // block it by putting a directory at this path.
    fs::path Map() const { return m_dir / "Wortlistenordner.map"; }

    fs::path m_dir;
    // A CFileName copy of m_dir, the form the rename and delete functions take for the list
    // folder.
    CFileName m_folder;
};

TEST_F(WordListFiles, RenamingMovesFileFolderEntryAndProfileEntryTogether)
{
    WriteList(List("Tiere"), {"Hund", "Katze"});
    WriteList(List("Obst"), {"Apfel"});
    CWortListMap map;
    map.SetAt("Tiere", "Zoo");
    map.SetAt("Obst", "Essen");
    // The profile gets one entry per list by pointing the same source's path at each file in turn
    // before AddFromWordList.
    CWrdListList profile;
    CWortListeDlg source;
    source.m_strPfad = Path(List("Tiere"));
    profile.AddFromWordList(source);
    source.m_strPfad = Path(List("Obst"));
    profile.AddFromWordList(source);

    bool profileChanged = false;
    // A successful rename must move four things at once. The file is renamed, the map entry is
    // renamed with its folder "Zoo" kept, the profile entry is renamed, and profileChanged is set.
    EXPECT_EQ(RenameListFile({m_folder, "Tiere", "Haustiere"}, map, &profile, profileChanged),
              RenameOutcome::Renamed);
    EXPECT_TRUE(profileChanged);
    EXPECT_FALSE(fs::exists(List("Tiere")));
    EXPECT_TRUE(fs::exists(List("Haustiere")));
    CString folder;
    EXPECT_FALSE(map.Lookup("Tiere", folder));
    ASSERT_TRUE(map.Lookup("Haustiere", folder));
    EXPECT_EQ(folder, "Zoo");
    EXPECT_TRUE(profile.FindByName("Haustiere", TRUE));
    EXPECT_FALSE(profile.FindByName("Tiere", TRUE));
    // The map on disk says the same.
    CWortListMap saved;
    // The map is read back from disk into a separate object. This proves the rename saved it, with
    // both entries and nothing else (count 2).
    ASSERT_TRUE(saved.OnOpenDocument(Path(Map()), FALSE));
    ASSERT_TRUE(saved.Lookup("Haustiere", folder));
    EXPECT_EQ(folder, "Zoo");
    EXPECT_EQ(saved.GetCount(), 2);
}

// Every failing rename must leave both files byte for byte as they were. The map entry and the
// profile entry must keep the old name, and profileChanged must read false.
TEST_F(WordListFiles, ARenameThatCannotCompleteChangesNothing)
{
    WriteList(List("Tiere"), {"Hund"});
    WriteList(List("Obst"), {"Apfel", "Birne"});
    WriteBytes(List("Kaputt"), "no list in here");
    const struct {
        const char* what;
        const char* oldName;
        const char* newName;
        bool mapIsFolder; // the map cannot be written: a folder stands in its place
        RenameOutcome outcome;
    } cases[] = {
        {"the new name is taken", "Tiere", "Obst", false, RenameOutcome::Clash},
        {"the old list does not read", "Kaputt", "Heil", false, RenameOutcome::Unreadable},
        {"the old list is missing", "Fehlt", "Da", false, RenameOutcome::Unreadable},
        {"the folder map cannot be written", "Tiere", "Haustiere", true, RenameOutcome::MapNotSaved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A directory where the map file belongs makes saving the map fail, after the other checks
        // could already have passed.
        if (c.mapIsFolder)
            fs::create_directories(Map());
        CWortListMap map;
        map.SetAt(c.oldName, "Ordner");
        CWrdListList profile;
        CWortListeDlg source;
        source.m_strPfad = Path(List(c.oldName));
        profile.AddFromWordList(source);
        const std::string before = ReadBytes(List(c.oldName));
        const std::string target = ReadBytes(List(c.newName));

        // profileChanged starts true, so the check below proves RenameListFile writes false on
        // failure instead of leaving the flag alone.
        bool profileChanged = true;
        EXPECT_EQ(RenameListFile({m_folder, c.oldName, c.newName}, map, &profile, profileChanged),
                  c.outcome);
        EXPECT_FALSE(profileChanged);
        EXPECT_EQ(ReadBytes(List(c.oldName)), before);
        EXPECT_EQ(ReadBytes(List(c.newName)), target);
        CString folder;
        EXPECT_TRUE(map.Lookup(c.oldName, folder));
        EXPECT_FALSE(map.Lookup(c.newName, folder));
        EXPECT_TRUE(profile.FindByName(c.oldName, TRUE));
        // The map path is cleared after each case, so a directory made for one case never reaches
        // the next.
        fs::remove_all(Map());
    }
}

// The "Morvath" list is saved with its protected flag set, so it must stay on disk with an empty
// bin. "Fehlt" never existed, so fileStays is false for it although nothing was deleted.
TEST_F(WordListFiles, OnlyAListThatReadsGoesIntoTheBin)
{
    WriteList(List("Tiere"), {"Hund", "Katze"}, "Lies");
    WriteList(List("Morvath"), {"Ball"}, "", 1);
    WriteBytes(List("Kaputt"), "no list in here");
    const struct {
        const char* name;
        DeleteOutcome outcome;
        bool fileStays;
    } cases[] = {
        {"Tiere", DeleteOutcome::Deleted, false},
        // A list that does not read stays on disk: the bin would only get an empty list.
        {"Kaputt", DeleteOutcome::Unreadable, true},
        {"Fehlt", DeleteOutcome::Unreadable, false},
        {"Morvath", DeleteOutcome::Protected, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTrashList bin;
        CWortListeDlg deleted;
        // The ListDelete fields are, in order, the file, the origin, the tree path and the name,
        // matching the bin info checked below.
        const ListDelete what{ListFilePath(m_folder, c.name), "/lists", "Wortlisten erstellen", c.name};
        EXPECT_EQ(DeleteListIntoBin(what, bin, &deleted), c.outcome);
        EXPECT_EQ(fs::exists(List(c.name)), c.fileStays);
        if (c.outcome != DeleteOutcome::Deleted) {
            EXPECT_EQ(bin.GetEntryCount(), 0);
            continue;
        }
        ASSERT_EQ(bin.GetEntryCount(), 1);
        // The bin hands back its head entry as a base pointer, so the cast proves the entry kept
        // is a word list.
        auto* kept = dynamic_cast<CWortListeDlg*>(bin.GetHead());
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetWortAnzahl(), 2);
        EXPECT_EQ(kept->m_strAnweisung, "Lies");
        const CDeletedObj* info = bin.GetInfo(bin.GetHeadPosition());
        EXPECT_EQ(info->m_strName, c.name);
        EXPECT_EQ(info->m_strOrigin, "/lists");
        EXPECT_EQ(info->m_strTreePath, "Wortlisten erstellen");
        // The optional third argument receives a copy of the list taken out of the file, with its
        // two words.
        EXPECT_EQ(deleted.GetWortAnzahl(), 2);
    }
}

// The bin lives in the profile: it is stored with the list in it before the file goes, and a
// bin that cannot be stored keeps the file. A list shown in a folder records the folder.
TEST_F(WordListFiles, TheBinIsStoredBeforeTheFileGoes)
{
    // The storeBin callback records, at the moment it runs, whether the file still exists and how
    // many entries the bin holds. Both runs expect the file present and one entry. So the list
    // enters the bin before the store, and the file goes only after a store that returns true. A
    // failed store gives NotDeleted, keeps the file and takes the entry back out.
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        WriteList(List("Tiere"), {"Hund", "Katze"}, "Lies");
        CTrashList bin;
        bool fileThereAtStore = false;
        int binEntriesAtStore = 0;
        ListDelete what{ListFilePath(m_folder, "Tiere"), "/lists", "Eigenes Material\\Wortlisten", "Tiere"};
        // Setting a folder appends it to the tree path with a backslash, as the stored entry
        // shows.
        what.folder = "Zoo";
        what.storeBin = [&] {
            fileThereAtStore = fs::exists(List("Tiere"));
            binEntriesAtStore = static_cast<int>(bin.GetEntryCount());
            return stored;
        };
        EXPECT_EQ(DeleteListIntoBin(what, bin), stored ? DeleteOutcome::Deleted : DeleteOutcome::NotDeleted);
        EXPECT_TRUE(fileThereAtStore);
        EXPECT_EQ(binEntriesAtStore, 1);
        EXPECT_EQ(fs::exists(List("Tiere")), !stored);
        ASSERT_EQ(bin.GetEntryCount(), stored ? 1 : 0);
        if (stored)
            EXPECT_EQ(bin.GetInfo(bin.GetHeadPosition())->m_strTreePath, "Eigenes Material\\Wortlisten\\Zoo");
    }
    // The folder comes back out of the tree path; an entry without one is a root list.
    const struct {
        const char* path;
        const char* folder;
    } paths[] = {{"Eigenes Material\\Wortlisten\\Zoo", "Zoo"},
                 {"Eigenes Material\\Wortlisten\\Zoo\\Affen", "Zoo\\Affen"},
                 {"Eigenes Material\\Wortlisten", ""},
                 {"", ""}};
    // In these cases, everything after the first two backslash-separated components of the tree
    // path is the list's folder, nested folders included. Two components or fewer give a root
    // list.
    for (const auto& p : paths)
        EXPECT_EQ(ListFolderOfBinPath(p.path), p.folder) << p.path;
    // An empty folder leaves the base path unchanged, with no trailing backslash.
    EXPECT_EQ(ListBinPath("E\\W", ""), "E\\W");
}

// A failed read still sets the name and clears the words that the earlier read of "Tiere" left in
// the same ExportList.
TEST_F(WordListFiles, ExportReadsTheListsFromTheirFiles)
{
    WriteList(List("Tiere"), {"Hund", "Bär"}, "Lies laut");
    ExportList list;
    EXPECT_TRUE(ReadExportList(ListFilePath(m_folder, "Tiere"), "Tiere", list));
    EXPECT_EQ(list.name, "Tiere");
    EXPECT_EQ(list.instruction, "Lies laut");
    ASSERT_EQ(list.words.size(), 2u);
    EXPECT_EQ(list.words[1], pellix::FromUtf8("Bär"));
    EXPECT_FALSE(ReadExportList(ListFilePath(m_folder, "Fehlt"), "Fehlt", list));
    EXPECT_EQ(list.name, "Fehlt");
    EXPECT_TRUE(list.words.empty());
}
