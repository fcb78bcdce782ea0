// The recycle bin's folder in a profiles folder several accounts share (a school's server): any
// account that may write the profile puts a book's questions into the bin and reads them back,
// whichever account made the folder; a folder planted by an account that may not, or with rights
// looser than the profile's, is never used. Runs as root, acting as the system's "daemon" and
// "bin" accounts in turn (the account database decides who is in which group).
#include "boxtree/BoxtreeDoc.h"
#include "core/classes/text/Lesenbase.h"
#include "core/classes/text/TextContents.h"
#include "core/classes/text/TextFrage.h"
#include "core/classes/text/TextFragenMap.h"
#include "core/classes/values/StringEx.h"
#include "core/tests/TestDir.h"
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/EditorDoc.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/BinFolder.h"
#include "pellix/books/BookRules.h"
#include "pellix/books/TrashRules.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pellix::books;

namespace {

// The umask a desktop session sets, for the scope.
struct DesktopUmask {
    mode_t old = ::umask(022);
    ~DesktopUmask() { ::umask(old); }
};

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<Account> Lookup(const char* name)
{
    const passwd* pw = ::getpwnam(name);
    if (!pw)
        return std::nullopt;
    return Account{pw->pw_uid, pw->pw_gid};
}

// The process acts as the account (its own group and the shared one) until the end of the scope.
class ActingAs {
public:
    ActingAs(const Account& account, gid_t shared)
    {
        const int n = ::getgroups(0, nullptr);
        m_groups.resize(static_cast<size_t>(std::max(n, 0)));
        m_groups.resize(static_cast<size_t>(std::max(::getgroups(n, m_groups.data()), 0)));
        const gid_t groups[] = {account.gid, shared};
        EXPECT_EQ(::setgroups(2, groups), 0);
        EXPECT_EQ(::setegid(account.gid), 0);
        EXPECT_EQ(::seteuid(account.uid), 0);
    }
    ~ActingAs()
    {
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
        EXPECT_EQ(::setgroups(m_groups.size(), m_groups.data()), 0);
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

private:
    std::vector<gid_t> m_groups;
};

class BinAccountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "acting as other accounts needs root";
        const auto daemon = Lookup("daemon"), bin = Lookup("bin"), nobody = Lookup("nobody");
        if (!daemon || !bin || !nobody)
            GTEST_SKIP() << "the accounts daemon, bin and nobody are not there";
        m_first = *daemon;
        m_second = *bin;
        m_outsider = *nobody;
        // The shared group is the first account's own: the second is in it by the process's
        // groups only, which is all the kernel asks of the account that acts.
        m_group = m_first.gid;
        m_dir = UniqueTestDir("bin-accounts");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Vorlagen");
        // The profiles and the templates lie in folders the group may write.
        for (const fs::path& shared : {m_dir, m_dir / "Vorlagen"}) {
            ASSERT_EQ(::chown(shared.c_str(), 0, m_group), 0);
            fs::permissions(shared, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read
                                        | fs::perms::others_exec);
        }
        // The second account stored the profile last: it owns it, the group may write it.
        m_profile = m_dir / "Anna.pdt";
        WriteBytes(m_profile, "Profil");
        ASSERT_EQ(::chown(m_profile.c_str(), m_second.uid, m_group), 0);
        fs::permissions(m_profile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                       | fs::perms::group_write);
        m_binFolder = m_dir / "Anna.pdt.bin";
        m_compiled = m_dir / "Vorlagen/Tiere.frg";
        WriteBytes(m_compiled, "Fragen zu Tieren");
        m_book.m_Titel = "Tiere";
        m_book.m_ID.CoCreateGuid();
    }
    void TearDown() override
    {
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }

    static CString Path(const fs::path& p) { return CString(p.string().c_str()); }
    // Where a restore puts things back: the shared texts and templates, the profile's bin.
    RestoreFolders Folders() const
    {
        RestoreFolders folders;
        folders.texts = Path(m_dir / "Texte");
        folders.templates = Path(m_dir / "Vorlagen");
        folders.bookExt = ".book";
        folders.projectExt = ".bsd";
        folders.defaultProject = "Eigene Lesetexte";
        folders.binFolder = BinFolderOf(Path(m_profile));
        return folders;
    }
    fs::path Kept() const { return m_binFolder / pellix::ToNativePath(KeptQuestionsName(&m_book)); }
    // The acting account compiles the project, saves it and deletes its active book into the bin,
    // whose compiled texts then go, as the book list does it.
    void CompileAndDeleteActiveBook(CAbstractTextCreator& creator, CEditorDoc& project, const CString& projectFile,
                                    CTrashList& bin) const
    {
        const RestoreFolders folders = Folders();
        ASSERT_EQ(creator.CreateTexte(&project, folders.texts + "/Eigene Lesetexte",
                                      folders.templates + "/Eigene Lesetexte.book", 0),
                  1);
        ASSERT_TRUE(project.OnSaveDocument(projectFile));
        const CBook book(*project.GetActiveBook());
        BinDelete del;
        del.addEntry = [&] { return bin.AddBook(book, folders.templates, "Eigenes Material\\Eigene Lesetexte"); };
        del.storeBin = [] { return true; };
        del.letGo = [&] {
            project.DeleteActiveBook();
            return project.OnSaveDocument(projectFile) != FALSE;
        };
        del.keep.push_back(KeptBookQuestions(CompiledQuestionsOf(folders.templates, "Eigene Lesetexte", folders.bookExt,
                                                                 book.m_Titel),
                                             folders.binFolder, book));
        del.keep.push_back(KeptBookDivisions(folders.texts, folders.templates, "Eigene Lesetexte", folders.binFolder, book));
        ASSERT_EQ(DeleteIntoBin(&bin, del), BinDeleteOutcome::Deleted);
        ASSERT_EQ(creator.BereinigeTexte(&project, folders.texts, folders.templates), 1);
    }
    // The profiles, templates and texts in set-group-id folders of the shared group, without a
    // compiled book yet.
    void ShareTextFolders() const
    {
        for (const fs::path& shared : {m_dir, m_dir / "Vorlagen", m_dir / "Texte"}) {
            fs::create_directories(shared);
            ASSERT_EQ(::chown(shared.c_str(), 0, m_group), 0);
            ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
        }
        fs::remove(m_compiled);
    }

    // The bin's folder as some account made it.
    void MakeFolder(uid_t owner, gid_t group, fs::perms rights, bool setGroup = false) const
    {
        ASSERT_TRUE(fs::create_directory(m_binFolder));
        ASSERT_EQ(::chown(m_binFolder.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(m_binFolder.c_str(), static_cast<mode_t>(rights) | (setGroup ? S_ISGID : 0)), 0);
    }

    // The three ways a file is saved over another (each beside and renamed over it): a
    // document's archive, a word list, a text written whole.
    struct SaveRoad {
        const char* name;
        fs::path file;
        std::function<bool(const CString& path)> save;
    };
    std::vector<SaveRoad> SaveRoads() const
    {
        return {
            {"the profile", m_profile,
             [](const CString& path) {
                 CBoxtreeDoc doc;
                 doc.m_bAutoDelete = FALSE;
                 return doc.OnSaveDocument(path, FALSE, FALSE) != FALSE;
             }},
            {"a word list", m_dir / "Zoo.wrdlst",
             [](const CString& path) {
                 CWortListeDlg list;
                 list.AddWort("Hund");
                 return list.OnSaveDocument(path, FALSE) != FALSE;
             }},
            {"a text", m_dir / "Tiere.txt",
             [](const CString& path) { return CStringEx("Tiere").WriteToFile(path, FALSE) != FALSE; }},
        };
    }

    // The book deleted into the bin by the account acting now; the outcome, with the box shown.
    BinDeleteOutcome DeleteBook(CTrashList& bin, std::vector<CString>& shown)
    {
        BinDelete del;
        del.addEntry = [&] { return bin.AddBook(m_book, Path(m_dir / "Vorlagen"), "Eigenes Material\\Eigene Lesetexte"); };
        del.storeBin = [] { return true; };
        del.letGo = [] { return true; };
        del.keep.push_back(KeptBookQuestions(Path(m_compiled), BinFolderOf(Path(m_profile)), m_book));
        pellix::ScriptedSink boxes;
        pellix::ScopedMessageSink scoped(&boxes);
        const BinDeleteOutcome outcome = DeleteIntoBin(&bin, del);
        for (const auto& box : boxes.shown())
            shown.push_back(box.text);
        return outcome;
    }

    Account m_first, m_second, m_outsider;
    gid_t m_group = 0;
    fs::path m_dir, m_profile, m_binFolder, m_compiled;
    CBook m_book;
};

} // namespace

// The first account made the folder; the second puts the questions in, the first reads them back
// and, once the profile is stored without the entry, sweeps them. A folder an older version made
// for its account alone takes the profile's rights with that account's next store.
TEST_F(BinAccountsTest, WhoeverMayWriteTheProfileUsesItsBinFolder)
{
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "a folder made for one account alone" : "a folder made with the profile's rights");
        fs::remove_all(m_binFolder);
        WriteBytes(m_compiled, "Fragen zu Tieren");
        if (older) {
            MakeFolder(m_first.uid, m_first.gid, fs::perms::owner_all);
            CTrashList bin;
            ActingAs first(m_first, m_group);
            SweepKeptFiles(bin, Path(m_profile));
        } else {
            ActingAs first(m_first, m_group);
            EXPECT_TRUE(CBinFolder(BinFolderOf(Path(m_profile)), true).IsOpen());
        }
        CTrashList bin;
        std::vector<CString> shown;
        {
            ActingAs second(m_second, m_group);
            EXPECT_EQ(DeleteBook(bin, shown), BinDeleteOutcome::Deleted);
        }
        EXPECT_TRUE(shown.empty()) << shown.front().GetString();
        EXPECT_FALSE(fs::exists(m_compiled)) << "the questions stayed beside the compiled book";
        ASSERT_EQ(ReadBytes(Kept()), "Fragen zu Tieren");
        struct stat st {};
        ASSERT_EQ(::stat(m_binFolder.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, m_first.uid);
        ActingAs first(m_first, m_group);
        const CBinFolder folder(BinFolderOf(Path(m_profile)), false);
        ASSERT_TRUE(folder.IsOpen());
        EXPECT_EQ(ReadBytes(pellix::ToNativePath(folder.PathOf(KeptQuestionsName(&m_book)))), "Fragen zu Tieren")
            << "the first account cannot read what the second kept";
        bin.LetGoOfKept(KeptQuestionsName(&m_book));
        bin.RemoveAllAndDelete();
        SweepKeptFiles(bin, Path(m_profile));
        EXPECT_FALSE(fs::exists(Kept())) << "the first account cannot sweep what the second kept";
    }
}

// Planted under the folder's name by someone the profile keeps out, or open to such accounts: the
// delete is refused and told, the questions stay where they were, nothing goes into the folder.
TEST_F(BinAccountsTest, AFolderPlantedByAnotherIsNeverUsed)
{
    const auto shared = fs::perms::owner_all | fs::perms::group_all;
    const struct {
        const char* name;
        bool link;
        uid_t owner;
        gid_t group;
        fs::perms rights;
    } cases[] = {
        {"made by an account that may not write the profile", false, m_outsider.uid, m_group, shared},
        {"its group not the profile's", false, m_first.uid, m_outsider.gid, shared},
        {"open to everyone", false, m_first.uid, m_group, fs::perms::all},
        {"a link to a folder of the first account's", true, m_first.uid, m_group, shared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_binFolder);
        fs::remove_all(m_dir / "elsewhere");
        WriteBytes(m_compiled, "Fragen zu Tieren");
        const fs::path files = c.link ? m_dir / "elsewhere" : m_binFolder;
        if (c.link) {
            fs::create_directory(files);
            ASSERT_EQ(::chown(files.c_str(), c.owner, c.group), 0);
            fs::permissions(files, c.rights);
            fs::create_directory_symlink(files, m_binFolder);
        } else {
            MakeFolder(c.owner, c.group, c.rights);
        }
        CTrashList bin;
        std::vector<CString> shown;
        {
            ActingAs second(m_second, m_group);
            EXPECT_EQ(DeleteBook(bin, shown), BinDeleteOutcome::NotKept);
        }
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(bin.GetEntryCount(), 0);
        EXPECT_EQ(ReadBytes(m_compiled), "Fragen zu Tieren");
        EXPECT_TRUE(fs::is_empty(files)) << "a copy went into the planted folder";
    }
}

// Root (an administrator's session) deletes a book of a learner's own profile: the folder and the
// copy it makes are the profile owner's, who reads the questions back and sweeps them later.
TEST_F(BinAccountsTest, WhatRootPutsInTheFolderStaysTheProfileOwners)
{
    fs::permissions(m_profile, fs::perms::owner_read | fs::perms::owner_write);
    CTrashList bin;
    std::vector<CString> shown;
    EXPECT_EQ(DeleteBook(bin, shown), BinDeleteOutcome::Deleted);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(ReadBytes(Kept()), "Fragen zu Tieren");

    ActingAs owner(m_second, m_second.gid);
    const CBinFolder folder(BinFolderOf(Path(m_profile)), false);
    ASSERT_TRUE(folder.IsOpen()) << "the profile's owner is shut out of its bin's folder";
    EXPECT_EQ(ReadBytes(pellix::ToNativePath(folder.PathOf(KeptQuestionsName(&m_book)))), "Fragen zu Tieren");
    bin.LetGoOfKept(KeptQuestionsName(&m_book));
    bin.RemoveAllAndDelete();
    SweepKeptFiles(bin, Path(m_profile));
    EXPECT_FALSE(fs::exists(Kept())) << "the profile's owner cannot sweep what root kept";
}

// The profiles' folder lets the group write but gives new files no group of its own (no setgid
// bit): the second account stores files the first one owns, each saved beside and renamed over
// it. Each stays the group's, so the first account still reads and writes it, and still uses the
// bin's folder of a profile the second stored.
TEST_F(BinAccountsTest, AStoreByTheSecondAccountLeavesTheFileTheGroups)
{
    CTrashList bin;
    std::vector<CString> shown;
    {
        ActingAs second(m_second, m_group);
        ASSERT_EQ(DeleteBook(bin, shown), BinDeleteOutcome::Deleted);
    }
    for (const auto& c : SaveRoads()) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.file, "alt");
        ASSERT_EQ(::chown(c.file.c_str(), m_first.uid, m_group), 0);
        fs::permissions(c.file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                    | fs::perms::group_write);
        {
            ActingAs second(m_second, m_group);
            ASSERT_TRUE(c.save(Path(c.file)));
        }
        ActingAs first(m_first, m_group);
        const int fd = ::open(c.file.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0) << "the first account lost its own file";
        if (fd >= 0)
            ::close(fd);
    }
    ActingAs first(m_first, m_group);
    const CBinFolder folder(BinFolderOf(Path(m_profile)), false);
    ASSERT_TRUE(folder.IsOpen()) << "the first account is shut out of the bin's folder";
    EXPECT_EQ(ReadBytes(pellix::ToNativePath(folder.PathOf(KeptQuestionsName(&m_book)))), "Fragen zu Tieren");
}

// The owner saves a file whose group it is not in (the group the file was given to by an
// administrator): the new file cannot take that group, and the rights the old one gave its group
// go to no other group, such as the owner's own.
TEST_F(BinAccountsTest, AFileWhoseGroupTheSaverIsNotInGivesItsRightsToNoOtherGroup)
{
    const gid_t theirs = m_second.gid; // the first account is not in it
    for (const auto& c : SaveRoads()) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.file, "alt");
        ASSERT_EQ(::chown(c.file.c_str(), m_first.uid, theirs), 0);
        fs::permissions(c.file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                    | fs::perms::group_write);
        {
            ActingAs first(m_first, m_first.gid);
            ASSERT_TRUE(c.save(Path(c.file)));
        }
        struct stat st {};
        ASSERT_EQ(::stat(c.file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, m_first.uid);
        EXPECT_TRUE(st.st_gid == theirs || !(st.st_mode & S_IRWXG))
            << "group " << st.st_gid << " may now " << std::oct << (st.st_mode & S_IRWXG);
        EXPECT_EQ(st.st_mode & S_IRWXU, static_cast<mode_t>(S_IRUSR | S_IWUSR));
    }
}

namespace {

// The restore as the bin's pane runs it: the compiler's own texts, no questions asked.
class CompilingRestorer : public CTrashRestorer {
public:
    using CTrashRestorer::CTrashRestorer;
    CAbstractTextCreator creator;
    std::vector<CString> told;
    // The compile refuses, as it does a text it cannot write.
    bool refuseCompile = false;

protected:
    int Ask(const CString&, const CString&) override { return IDOK; }
    void Tell(const CString& text, const CString&) override { told.push_back(text); }
    BOOL MayRestore(CObject*) override { return TRUE; }
    int CreateTexte(CEditorDoc* project, const CString& texts, const CString& templates, int onlyChanged) override
    {
        return refuseCompile ? 0 : creator.CreateTexte(project, texts, templates, onlyChanged);
    }
    int BereinigeTexte(CEditorDoc* project, const CString& texts, const CString& templates) override
    {
        return creator.BereinigeTexte(project, texts, templates);
    }
    int LoadSegmentierungenFromTexts(CEditorDoc* project, const CString& texts, const CString& templates) override
    {
        return creator.LoadSegmentierungenFromTexts(project, texts, templates);
    }
    CMapStringToString* OwnDivisions() override { return creator.m_pUserSegmentMap; }
    void ProjectChanged(const CString&) override {}
};

} // namespace

// Both accounts work in set-group-id folders of their shared group, with the umask a desktop
// session sets. The first compiles a book and deletes it into the bin; the second restores it,
// which compiles it again into the folders the first made. Every folder and file either of them
// made there is the group's to change.
TEST_F(BinAccountsTest, TheSecondAccountRestoresABookTheFirstMade)
{
    const DesktopUmask umask;
    ShareTextFolders();
    const RestoreFolders folders = Folders();
    const CString projectFile = Path(m_dir / "Vorlagen/Eigene Lesetexte.bsd");
    const fs::path chapter = m_dir / "Texte/Eigene Lesetexte/Tiere/8B/Hund.qby";
    CTrashList bin;
    // Loaded as this process's own user: the syllable library lies where the accounts may not look.
    CAbstractTextCreator creator;
    ASSERT_EQ(creator.LoadAPI(), 1) << "the syllable library is built beside the tests";
    {
        ActingAs first(m_first, m_group);
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        project.OnNewDocument();
        project.SetTitle("Eigene Lesetexte");
        project.SetActiveBook(project.AddBook("Tiere", "Vom Bauernhof"));
        project.AddText("Hund", "Der Hund bellt.", "", -1);
        project.GetActiveBook()->m_bModified = 1;
        CompileAndDeleteActiveBook(creator, project, projectFile, bin);
    }
    {
        ActingAs second(m_second, m_group);
        std::vector<POSITION> entries{bin.GetHeadPosition()};
        CompilingRestorer restorer(folders);
        CWrdListList lists;
        pellix::ScriptedSink boxes;
        pellix::ScopedMessageSink scoped(&boxes);
        EXPECT_EQ(restorer.Restore(bin, entries, lists), CTrashRestorer::Outcome::Done);
        for (const auto& box : boxes.shown())
            ADD_FAILURE() << box.text.GetString();
        EXPECT_EQ(restorer.GetRestored(), 1);
    }
    EXPECT_TRUE(fs::exists(chapter));
    CEditorDoc project;
    project.m_bAutoDelete = FALSE;
    ASSERT_TRUE(project.OnOpenDocument(projectFile));
    ASSERT_NE(project.GetBookByTitlePos("Tiere"), nullptr);
    for (const auto& entry : fs::recursive_directory_iterator(m_dir)) {
        struct stat st {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        const mode_t group = S_ISDIR(st.st_mode) ? S_IRWXG | S_ISGID : S_IRGRP | S_IWGRP;
        EXPECT_EQ(st.st_mode & group, group) << entry.path() << " " << std::oct << (st.st_mode & 07777);
    }
}

namespace {

// The words of every syllable text compiled below the folder, as "Lö|wen|zahn", one text a line.
std::string SyllableTexts(const fs::path& texts)
{
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(texts))
        if (entry.path().parent_path().filename() == "8B") {
            const std::string bytes = ReadBytes(entry.path());
            CLesenbase text(nullptr);
            std::string words = entry.path().filename().string() + ":";
            if (text.LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), 0, 0) != 0)
                words += " <unreadable>";
            for (UINT i = 0; i < text.m_nWort; ++i)
                words += " " + pellix::ToUtf8(text.m_pWort[i].GetWortText(2));
            lines.push_back(words);
        }
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

} // namespace

// The first account corrects a word's division and compiles the project, both of whose books
// hold the word, then deletes one book into the bin. The second account, whose own corrections
// still divide the word as the syllable library did, restores it: every text reads the
// correction, as the shared texts had it, while the second account's own corrections stay its
// own; so they do after a restore whose compile is refused.
TEST_F(BinAccountsTest, AnotherAccountsRestoreKeepsASyllableCorrection)
{
    const DesktopUmask umask;
    ShareTextFolders();
    const RestoreFolders folders = Folders();
    const CString projectFile = Path(m_dir / "Vorlagen/Eigene Lesetexte.bsd");
    const CString word = pellix::FromUtf8("löwenzahn");
    // Bound as this process's own user: the syllable library lies where the accounts may not look.
    // Both accounts' corrections are the one store of this process, each filled in its turn.
    CAbstractTextCreator creator;
    ASSERT_EQ(creator.LoadAPI(), 1) << "the syllable library is built beside the tests";
    CompilingRestorer restorer(folders);
    ASSERT_EQ(restorer.creator.LoadAPI(), 1);
    CMapStringToString& corrections = *creator.m_pUserSegmentMap;
    const struct Forget {
        CMapStringToString& map;
        ~Forget() { map.RemoveAll(); }
    } forget{corrections};
    CTrashList bin;
    {
        ActingAs first(m_first, m_group);
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        project.OnNewDocument();
        project.SetTitle("Eigene Lesetexte");
        project.SetActiveBook(project.AddBook("Pflanzen", ""));
        project.AddText(pellix::FromUtf8("Die Schildkröte"), pellix::FromUtf8("Sie frisst Löwenzahn."), "", -1);
        project.SetActiveBook(project.AddBook("Tiere", ""));
        project.AddText("Hund", pellix::FromUtf8("Der Hund liegt im Löwenzahn."), "", -1);
        corrections.SetAt(word, pellix::FromUtf8("löwen|zahn"));
        CompileAndDeleteActiveBook(creator, project, projectFile, bin);
    }
    const fs::path texts = m_dir / "Texte/Eigene Lesetexte";
    const std::string plants = "Die Schildkr\xC3\xB6te.qby: Sie frisst L\xC3\xB6wen|zahn\n";
    ASSERT_EQ(SyllableTexts(texts), plants);
    corrections.RemoveAll();
    const CString own = pellix::FromUtf8("lö|wen|zahn");
    corrections.SetAt(word, own);
    {
        ActingAs second(m_second, m_group);
        std::vector<POSITION> entries{bin.GetHeadPosition()};
        CWrdListList lists;
        // The shared texts' divisions serve the restore's compile only, failed or not.
        const auto ownStands = [&] {
            CString kept;
            EXPECT_EQ(corrections.GetCount(), 1);
            EXPECT_TRUE(corrections.Lookup(word, kept) && kept == own) << kept.GetString();
        };
        restorer.refuseCompile = true;
        EXPECT_EQ(restorer.Restore(bin, entries, lists), CTrashRestorer::Outcome::Failed);
        ownStands();
        EXPECT_EQ(SyllableTexts(texts), plants);

        restorer.refuseCompile = false;
        restorer.told.clear();
        entries = {bin.GetHeadPosition()};
        EXPECT_EQ(restorer.Restore(bin, entries, lists), CTrashRestorer::Outcome::Done);
        for (const CString& text : restorer.told)
            ADD_FAILURE() << text.GetString();
        ownStands();
    }
    EXPECT_EQ(SyllableTexts(texts), plants + "Hund.qby: Der Hund liegt im L\xC3\xB6wen|zahn\n");
}

namespace {

// One word corrected by the first account ("löwen|zahn") and divided otherwise by the second's own
// corrections ("lö|wen|zahn"), in the shared folders, with the compiler each uses: both accounts'
// corrections are the one store of this process, each filled in its turn.
class KeptDivisionsTest : public BinAccountsTest {
protected:
    void SetUp() override
    {
        BinAccountsTest::SetUp();
        if (IsSkipped())
            return;
        m_umask.emplace();
        ShareTextFolders();
        // Bound as this process's own user: the syllable library lies where the accounts may not look.
        ASSERT_EQ(m_creator.LoadAPI(), 1) << "the syllable library is built beside the tests";
        m_restorer = std::make_unique<CompilingRestorer>(Folders());
        ASSERT_EQ(m_restorer->creator.LoadAPI(), 1);
    }
    void TearDown() override
    {
        if (m_creator.m_pUserSegmentMap)
            m_creator.m_pUserSegmentMap->RemoveAll();
        BinAccountsTest::TearDown();
    }

    CMapStringToString& Corrections() { return *m_creator.m_pUserSegmentMap; }
    CString ProjectFile() const { return Path(m_dir / "Vorlagen/Eigene Lesetexte.bsd"); }
    fs::path Texts() const { return m_dir / "Texte/Eigene Lesetexte"; }
    // The first account's correction, for its compile.
    void CorrectAsFirst()
    {
        Corrections().RemoveAll();
        Corrections().SetAt(m_word, pellix::FromUtf8("löwen|zahn"));
    }
    // The second account restores the bin's first entry; its own corrections stand after it as
    // they were: what the bin kept served that compile only.
    void RestoreAsSecond(CTrashList& bin)
    {
        Corrections().RemoveAll();
        Corrections().SetAt(m_word, m_own);
        {
            ActingAs second(m_second, m_group);
            std::vector<POSITION> entries{bin.GetHeadPosition()};
            CWrdListList lists;
            m_restorer->told.clear();
            EXPECT_EQ(m_restorer->Restore(bin, entries, lists), CTrashRestorer::Outcome::Done);
            for (const CString& text : m_restorer->told)
                ADD_FAILURE() << text.GetString();
            EXPECT_EQ(m_restorer->GetRestored(), 1);
        }
        CString stands;
        EXPECT_EQ(Corrections().GetCount(), 1);
        EXPECT_TRUE(Corrections().Lookup(m_word, stands) && stands == m_own) << stands.GetString();
    }

    // The first account's new project "Eigene Lesetexte", with what `fill` adds, saved.
    void SaveNewProjectAsFirst(const std::function<void(CEditorDoc&)>& fill)
    {
        ActingAs first(m_first, m_group);
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        project.OnNewDocument();
        project.SetTitle("Eigene Lesetexte");
        fill(project);
        ASSERT_TRUE(project.OnSaveDocument(ProjectFile()));
    }
    // The first account corrects the word, compiles the project and deletes its book "Tiere".
    void DeleteTiereAsFirst(CTrashList& bin)
    {
        ActingAs first(m_first, m_group);
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        ASSERT_TRUE(project.OnOpenDocument(ProjectFile()));
        project.SetActiveBook(project.GetBookByTitlePos("Tiere"));
        CorrectAsFirst();
        CompileAndDeleteActiveBook(m_creator, project, ProjectFile(), bin);
    }

    const CString m_word = pellix::FromUtf8("löwenzahn");
    const CString m_own = pellix::FromUtf8("lö|wen|zahn");
    std::optional<DesktopUmask> m_umask;
    CAbstractTextCreator m_creator;
    std::unique_ptr<CompilingRestorer> m_restorer;
};

} // namespace

// A word only the deleted book held: its compiled texts went with the delete, and the bin kept
// their divisions. The second account's restore divides the word as the first corrected it; a
// kept file others may have written is read line by line, and what is no division of its word,
// or no file the bin wrote, is passed over without stopping the restore.
TEST_F(KeptDivisionsTest, ARestoreKeepsTheCorrectionOfAWordOnlyTheDeletedBookHeld)
{
    SaveNewProjectAsFirst([](CEditorDoc& project) {
        project.SetActiveBook(project.AddBook("Pflanzen", ""));
        project.AddText(pellix::FromUtf8("Die Schildkröte"), "Sie frisst Gras.", "", -1);
        project.SetActiveBook(project.AddBook("Tiere", ""));
        project.AddText("Hund", pellix::FromUtf8("Der Hund liegt im Löwenzahn."), "", -1);
    });
    const std::string plants = "Die Schildkr\xC3\xB6te.qby: Sie frisst Gras\n";
    const std::string corrected = "Hund.qby: Der Hund liegt im L\xC3\xB6wen|zahn\n";
    const std::string asOwn = "Hund.qby: Der Hund liegt im L\xC3\xB6|wen|zahn\n";
    const std::string huge = std::string(1 << 20, 'a') + "\t" + std::string(1 << 20, 'a') + "\n";
    const char junk[] = "\0\xff\xfe\t\x01|\n\xC3\t\xC3|\n\tl\xC3\xB6wen|zahn\n";
    // What the bin's folder holds under the book's name when the second account restores it
    // (nullopt: as the delete left it; "-": nothing), and what the book's text reads then.
    struct Case {
        const char* name;
        std::optional<std::string> kept;
        std::string reads;
    };
    const Case cases[] = {
        {"as the delete kept it", std::nullopt, corrected},
        {"no file, as an older bin has none", std::string("-"), asOwn},
        {"a division of another word", std::string("l\xC3\xB6wenzahn\tl\xC3\xB6wen|z\xC3\xA4hne\n"), asOwn},
        {"divisions with empty syllables",
         std::string("l\xC3\xB6wenzahn\t|l\xC3\xB6wenzahn\nl\xC3\xB6wenzahn\tl\xC3\xB6wen||zahn\n"), asOwn},
        {"a huge line", huge, asOwn},
        {"binary junk", std::string(junk, sizeof junk - 1), asOwn},
        {"junk before a good line", "\xff\xff\tx\n" + huge + "l\xC3\xB6wenzahn\tl\xC3\xB6wen|zahn\r\nl\xC3\xB6wenzahn\tl\xC3\xB6wen|zahn",
         corrected},
        {"a file larger than the bin writes", std::string(9 << 20, 'x') + "\nl\xC3\xB6wenzahn\tl\xC3\xB6wen|zahn\n", asOwn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrashList bin;
        DeleteTiereAsFirst(bin);
        ASSERT_EQ(SyllableTexts(Texts()), plants);
        const fs::path kept = m_binFolder / pellix::ToNativePath(KeptDivisionsName(bin.GetAt(bin.GetHeadPosition())));
        ASSERT_TRUE(fs::is_regular_file(kept));
        if (c.kept == std::string("-"))
            fs::remove(kept);
        else if (c.kept)
            WriteBytes(kept, *c.kept);
        RestoreAsSecond(bin);
        EXPECT_EQ(SyllableTexts(Texts()), plants + c.reads);
        // The profile stored after the restore lets the kept divisions go.
        SweepKeptFiles(bin, Path(m_profile));
        EXPECT_FALSE(fs::exists(kept));
    }
}

// A chapter deleted on its own goes the same road: its text went with the delete, the bin kept
// what it divided, and the second account's restore divides the word as the first corrected it.
TEST_F(KeptDivisionsTest, ARestoreKeepsTheCorrectionOfAWordOnlyTheDeletedChapterHeld)
{
    const RestoreFolders folders = Folders();
    CTrashList bin;
    fs::path kept;
    {
        ActingAs first(m_first, m_group);
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        project.OnNewDocument();
        project.SetTitle("Eigene Lesetexte");
        project.SetActiveBook(project.AddBook("Tiere", ""));
        project.AddText("Bello", "Er bellt laut.", "", -1);
        project.AddText("Hund", pellix::FromUtf8("Der Hund liegt im Löwenzahn."), "", -1);
        CorrectAsFirst();
        ASSERT_EQ(m_creator.CreateTexte(&project, folders.texts + "/Eigene Lesetexte",
                                        folders.templates + "/Eigene Lesetexte.book", 0),
                  1);
        ASSERT_TRUE(project.OnSaveDocument(ProjectFile()));
        ASSERT_TRUE(project.SetActiveKapitel(project.GetKapitelIndexByTitle(project.GetBookByTitlePos("Tiere"), "Hund")));
        const CTextContents chapter(*project.GetActiveKapitel());
        kept = m_binFolder / pellix::ToNativePath(KeptDivisionsName(&chapter));
        BinDelete del;
        del.addEntry = [&] {
            return bin.AddText(chapter, folders.templates, "Eigenes Material\\Eigene Lesetexte\\Tiere");
        };
        del.storeBin = [] { return true; };
        del.letGo = [&] {
            project.DeleteActiveText();
            return project.OnSaveDocument(ProjectFile()) != FALSE;
        };
        del.keep.push_back(KeptChapterDivisions(folders.texts, folders.templates, "Eigene Lesetexte", folders.binFolder,
                                                "Tiere", chapter));
        ASSERT_EQ(DeleteIntoBin(&bin, del), BinDeleteOutcome::Deleted);
        ASSERT_EQ(m_creator.BereinigeTexte(&project, folders.texts, folders.templates), 1);
    }
    const std::string bello = "Bello.qby: Er bellt laut\n";
    ASSERT_EQ(SyllableTexts(Texts()), bello);
    ASSERT_TRUE(fs::is_regular_file(kept));
    RestoreAsSecond(bin);
    EXPECT_EQ(SyllableTexts(Texts()), bello + "Hund.qby: Der Hund liegt im L\xC3\xB6wen|zahn\n");
    SweepKeptFiles(bin, Path(m_profile));
    EXPECT_FALSE(fs::exists(kept));
}

// Another member of the profile's folder puts something of its own under the book's divisions
// name. Before the delete: a folder there neither stops the delete nor stands for the divisions.
// After it, in place of what the bin kept: only a data file of an account that may write the
// profile is read (it could as well change the profile, whose bin holds the book itself); a link,
// a second name, a pipe, a program, a folder or an outsider's file is passed over and the restore
// goes on without blocking.
TEST_F(KeptDivisionsTest, ARestoreReadsNoKeptDivisionsTheBinCouldNotHaveWritten)
{
    fs::path kept;
    SaveNewProjectAsFirst([&](CEditorDoc& project) {
        project.SetActiveBook(project.AddBook("Tiere", ""));
        project.AddText("Hund", pellix::FromUtf8("Der Hund liegt im Löwenzahn."), "", -1);
        // The book comes back under its own id each time.
        kept = m_binFolder / pellix::ToNativePath(KeptDivisionsName(project.GetActiveBook()));
    });
    const std::string corrected = "Hund.qby: Der Hund liegt im L\xC3\xB6wen|zahn\n";
    const std::string asOwn = "Hund.qby: Der Hund liegt im L\xC3\xB6|wen|zahn\n";
    const std::string division = "l\xC3\xB6wenzahn\tl\xC3\xB6wen|zahn\n";
    const fs::path elsewhere = m_dir / "elsewhere";
    // A file of the account's, holding what the first account's correction divides.
    const auto fileOf = [&](const fs::path& at, const Account& owner, mode_t mode) {
        WriteBytes(at, division);
        ASSERT_EQ(::chown(at.c_str(), owner.uid, m_group), 0);
        ASSERT_EQ(::chmod(at.c_str(), mode), 0);
    };
    struct Case {
        const char* name;
        bool beforeDelete;
        std::function<void(const fs::path&)> plant;
        std::string reads;
    };
    const Case cases[] = {
        {"a folder, before the delete", true, [](const fs::path& at) { fs::create_directory(at); }, asOwn},
        {"a link to the first account's file", false,
         [&](const fs::path& at) {
             fileOf(elsewhere, m_first, 0660);
             fs::create_symlink(elsewhere, at);
         },
         asOwn},
        {"a second name of the first account's file", false,
         [&](const fs::path& at) {
             fileOf(elsewhere, m_first, 0660);
             fs::create_hard_link(elsewhere, at);
         },
         asOwn},
        {"a pipe", false, [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0660), 0); }, asOwn},
        {"a program", false, [&](const fs::path& at) { fileOf(at, m_second, 0770); }, asOwn},
        {"a folder", false, [](const fs::path& at) { fs::create_directory(at); }, asOwn},
        {"a file of an account that may not write the profile", false,
         [&](const fs::path& at) { fileOf(at, m_outsider, 0664); }, asOwn},
        {"a data file of an account that may write the profile", false,
         [&](const fs::path& at) { fileOf(at, m_second, 0660); }, corrected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_binFolder);
        CTrashList bin;
        if (c.beforeDelete) {
            // The bin's folder as the second account made it, the group's to write.
            ActingAs second(m_second, m_group);
            ASSERT_TRUE(fs::create_directory(m_binFolder));
            ASSERT_EQ(::chmod(m_binFolder.c_str(), 02770), 0);
            c.plant(kept);
        }
        DeleteTiereAsFirst(bin);
        ASSERT_EQ(bin.GetEntryCount(), 1);
        if (!c.beforeDelete) {
            ASSERT_TRUE(fs::is_regular_file(kept));
            fs::remove(kept);
            c.plant(kept);
        }
        RestoreAsSecond(bin);
        EXPECT_EQ(SyllableTexts(Texts()), c.reads);
        fs::remove_all(kept);
        fs::remove(elsewhere);
    }
}

namespace {

// The practice's shared profiles folder as an administrator makes it (set-group-id, the group's
// to write), with a desktop session's umask; a new learner's profile "Lea.pdt" not stored yet.
class NewSharedProfileTest : public BinAccountsTest {
protected:
    void SetUp() override
    {
        BinAccountsTest::SetUp();
        if (IsSkipped())
            return;
        m_oldMask = ::umask(022);
        ShareTextFolders();
        m_profile = m_dir / "Lea.pdt";
        m_binFolder = m_dir / "Lea.pdt.bin";
        m_folders = Folders();
        // A book never compiled, with one question: the bin keeps the project's questions.
        CTextFrage question;
        question.m_strTextVorher = "Wie heißt der Hund?";
        question.m_strAntwortRichtig = "Bello";
        CTextFragenMap questions;
        questions.SetAt("1", question);
        CTextContents chapter;
        chapter.m_Titel = "Hund";
        chapter.m_Text = "Der Hund bellt.";
        m_book.InsertBefore(-1, chapter);
        m_book.SetFrage(0, questions);
        // Loaded as this process's own user: the syllable library lies where the accounts may not look.
        ASSERT_EQ(m_creator.LoadAPI(), 1) << "the syllable library is built beside the tests";
    }
    void TearDown() override
    {
        if (m_oldMask != static_cast<mode_t>(-1))
            ::umask(m_oldMask);
        BinAccountsTest::TearDown();
    }

    // The profile stored as the program stores it: saved, then the bin's folder swept.
    void StoreProfile(CTrashList& bin) const
    {
        CBoxtreeDoc doc;
        doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc.OnSaveDocument(Path(m_profile), FALSE, FALSE));
        SweepKeptFiles(bin, Path(m_profile));
    }
    // The book with its questions into the bin (the entry holds its profile form, without them).
    void DeleteBookWithQuestions(CTrashList& bin, bool store)
    {
        CBook profileForm(m_book);
        profileForm.m_Fragen.RemoveAll();
        BinDelete del;
        del.addEntry = [&] { return bin.AddBook(profileForm, m_folders.templates, "Eigenes Material\\Eigene Lesetexte"); };
        del.storeBin = [&] {
            if (store)
                StoreProfile(bin);
            return true;
        };
        del.letGo = [] { return true; };
        del.keep.push_back(KeptBookQuestions(CString(), m_folders.binFolder, m_book));
        ASSERT_EQ(DeleteIntoBin(&bin, del), BinDeleteOutcome::Deleted);
    }
    // The bin's entries restored by the account acting now: the outcome, with what was told.
    CTrashRestorer::Outcome Restore(CTrashList& bin, std::vector<CString>& told)
    {
        std::vector<POSITION> entries;
        for (POSITION p = bin.GetHeadPosition(); p; bin.GetNextInfo(p))
            entries.push_back(p);
        CompilingRestorer restorer(m_folders);
        CWrdListList lists;
        const CTrashRestorer::Outcome outcome = restorer.Restore(bin, entries, lists);
        told = restorer.told;
        return outcome;
    }
    // The questions of the project's book "Tiere"; -1 without such a book.
    int QuestionsInProject() const
    {
        CEditorDoc project;
        project.m_bAutoDelete = FALSE;
        if (!project.OnOpenDocument(Path(m_dir / "Vorlagen/Eigene Lesetexte.bsd")))
            return -1;
        const POSITION pos = project.GetBookByTitlePos("Tiere");
        if (!pos)
            return -1;
        project.SetActiveBook(pos);
        const CTextFragenMap* questions = project.GetActiveBook()->GetFrage(0);
        return questions ? static_cast<int>(questions->GetCount()) : 0;
    }

    mode_t m_oldMask = static_cast<mode_t>(-1);
    RestoreFolders m_folders;
    CAbstractTextCreator m_creator;
};

} // namespace

// The first account deletes a book of a new profile into the bin, the second restores it: the
// questions come back with the book. What the first account keeps takes the rights the profile
// will have, whether its store follows the delete or not.
TEST_F(NewSharedProfileTest, TheSecondAccountsRestoreBringsTheQuestionsBack)
{
    for (const bool store : {true, false}) {
        SCOPED_TRACE(store ? "stored with the delete" : "not stored");
        fs::remove_all(m_binFolder);
        fs::remove(m_profile);
        fs::remove_all(m_dir / "Vorlagen/Eigene Lesetexte.bsd");
        CTrashList bin;
        {
            ActingAs first(m_first, m_group);
            DeleteBookWithQuestions(bin, store);
        }
        struct stat st {};
        ASSERT_EQ(::stat(Kept().c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, m_group);
        EXPECT_EQ(st.st_mode & S_IRWXG, static_cast<mode_t>(S_IRGRP | S_IWGRP)) << std::oct << st.st_mode;
        std::vector<CString> told;
        {
            ActingAs second(m_second, m_group);
            EXPECT_EQ(Restore(bin, told), CTrashRestorer::Outcome::Done);
        }
        for (const CString& text : told)
            ADD_FAILURE() << text.GetString();
        EXPECT_EQ(bin.GetEntryCount(), 0);
        EXPECT_EQ(QuestionsInProject(), 1) << "the book came back without its questions";
    }
}

// A copy the second account cannot read (kept by an older version for the first account alone,
// who never stored the profile since; or in a folder it cannot even look into): the restore of
// the book, or of a chapter that brings its book back, says so and stops. Both stay in the bin
// with the copy, and no project is written.
TEST_F(NewSharedProfileTest, AKeptCopyTheSecondAccountCannotReadKeepsTheBookInTheBin)
{
    const struct {
        const char* what;
        mode_t folder;
    } cases[] = {
        {"a file for the first account alone", 02770},
        {"a folder for the first account alone", 0700},
    };
    for (const auto& c : cases) {
        for (const bool chapter : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (chapter ? ", restoring a chapter" : ", restoring the book"));
            fs::remove_all(m_binFolder);
            CTrashList bin;
            {
                ActingAs first(m_first, m_group);
                ASSERT_EQ(::mkdir(m_binFolder.c_str(), 0700), 0);
                ASSERT_EQ(::chown(m_binFolder.c_str(), m_first.uid, m_group), 0);
                ASSERT_EQ(::chmod(m_binFolder.c_str(), c.folder), 0);
                ASSERT_TRUE(KeptBookQuestions(CString(), m_folders.binFolder, m_book).write(Path(Kept())));
                ASSERT_EQ(::chmod(Kept().c_str(), 0600), 0);
                CBook profileForm(m_book);
                profileForm.m_Fragen.RemoveAll();
                if (chapter)
                    bin.AddText(profileForm.m_pTexte[0], m_folders.templates,
                                "Eigenes Material\\Eigene Lesetexte\\Tiere");
                bin.AddBook(profileForm, m_folders.templates, "Eigenes Material\\Eigene Lesetexte");
            }
            const std::string kept = ReadBytes(Kept());
            std::vector<CString> told;
            {
                ActingAs second(m_second, m_group);
                EXPECT_EQ(Restore(bin, told), CTrashRestorer::Outcome::Failed);
            }
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], pellix::FromUtf8("Die Fragen zum Buch „Tiere“ im Papierkorb können nicht gelesen werden. "
                                                "Das Buch bleibt im Papierkorb.\n")
                                   + BookQuestionsInBin(m_folders.binFolder, m_book));
            EXPECT_EQ(bin.GetEntryCount(), chapter ? 2 : 1);
            EXPECT_EQ(ReadBytes(Kept()), kept);
            EXPECT_FALSE(fs::exists(m_dir / "Vorlagen/Eigene Lesetexte.bsd"));
            EXPECT_TRUE(fs::is_empty(m_dir / "Texte"));
        }
    }
}

// A store of the profile gives nothing the bin did not keep just then other rights: a private file
// of its owner's linked into the bin's folder under another name, or a link to one, keeps its
// rights, and a program stays one the bin never takes.
TEST_F(NewSharedProfileTest, OnlyTheOwnersKeptFilesTakeTheProfilesRights)
{
    const fs::path secret = m_dir / "private";
    fs::create_directories(secret);
    ASSERT_EQ(::chown(secret.c_str(), m_first.uid, m_first.gid), 0);
    ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
    const fs::path diary = secret / "Tagebuch.txt";
    WriteBytes(diary, "geheim");
    ASSERT_EQ(::chown(diary.c_str(), m_first.uid, m_first.gid), 0);
    ASSERT_EQ(::chmod(diary.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(m_binFolder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(m_binFolder.c_str(), m_first.uid, m_first.gid), 0);
    fs::create_hard_link(diary, m_binFolder / "linked.frg");
    fs::create_symlink(diary, m_binFolder / "pointing.frg");
    const fs::path program = m_binFolder / Kept().filename();
    WriteBytes(program, "#!/bin/sh\nid\n");
    ASSERT_EQ(::chown(program.c_str(), m_first.uid, m_first.gid), 0);
    ASSERT_EQ(::chmod(program.c_str(), 04700), 0);
    CTrashList bin;
    {
        ActingAs first(m_first, m_group);
        StoreProfile(bin);
    }
    struct stat st {};
    ASSERT_EQ(::stat(diary.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(st.st_gid, m_first.gid);
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 04700u) << std::oct << (st.st_mode & 07777);
}

// A private file of the folder owner's that another member of the group moves into the bin's
// folder from a folder they both may write (no sticky bit there: a rename needs no ownership) is
// no file the bin kept: it keeps its rights when its owner next opens the bin's folder, or the
// member who moved it in reads it.
TEST_F(BinAccountsTest, AFileAnotherMemberMovesInKeepsItsRights)
{
    const fs::path notes = m_dir / "Notizen.txt";
    WriteBytes(notes, "privat");
    ASSERT_EQ(::chown(notes.c_str(), m_first.uid, m_group), 0);
    ASSERT_EQ(::chmod(notes.c_str(), 0600), 0);
    {
        ActingAs first(m_first, m_group);
        const CBinFolder folder(Path(m_binFolder), true);
        ASSERT_TRUE(folder.IsOpen());
    }
    const fs::path moved = m_binFolder / "Notizen.txt";
    {
        ActingAs second(m_second, m_group);
        ASSERT_EQ(::rename(notes.c_str(), moved.c_str()), 0) << "the member may move the file in";
    }
    {
        ActingAs first(m_first, m_group);
        const CBinFolder folder(Path(m_binFolder), false);
        EXPECT_TRUE(folder.IsOpen());
    }
    struct stat st {};
    ASSERT_EQ(::stat(moved.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << (st.st_mode & 07777);
    {
        ActingAs second(m_second, m_group);
        const int fd = ::open(moved.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_LT(fd, 0) << "the member reads the owner's private file";
        if (fd >= 0)
            ::close(fd);
    }
}

// A book file under the new title that the account renaming a book may not write (the first
// account's, or its own marked read-only) in a folder the group writes is not renamed over, nor
// removed when a later step fails: the rename stops before anything changed, as the book's save does.
TEST_F(BinAccountsTest, ARenameReplacesNoBookFileTheAccountMayNotWrite)
{
    const fs::path books = m_dir / "Vorlagen";
    CBook book;
    book.m_Titel = "Tiere";
    book.AllocateTexts(1);
    book.m_pTexte[0].m_Titel = "Hund";
    ASSERT_TRUE(book.OnSaveDocument(Path(books / "Tiere.book"), FALSE, FALSE));
    const CompiledBookRename files{Path(books / "Tiere.book"), Path(books / "Zoo.book"), Path(m_dir / "Texte/Tiere"),
                                   Path(m_dir / "Texte/Zoo")};
    const struct {
        const char* name;
        uid_t owner;
        mode_t rights;
    } cases[] = {{"the first account's", m_first.uid, 0644}, {"its own, marked read-only", m_second.uid, 0444}};
    for (const auto& c : cases) {
        const fs::path zoo = books / "Zoo.book";
        WriteBytes(zoo, "Zoo");
        ASSERT_EQ(::chown(zoo.c_str(), c.owner, m_group), 0);
        ASSERT_EQ(::chmod(zoo.c_str(), c.rights), 0);
        CompiledRename result;
        {
            ActingAs second(m_second, m_group);
            result = RenameCompiledBook(files, "Zoo");
        }
        EXPECT_EQ(result, CompiledRename::NotSaved) << c.name;
        EXPECT_TRUE(fs::exists(zoo) && ReadBytes(zoo) == "Zoo") << c.name;
        EXPECT_TRUE(fs::exists(books / "Tiere.book")) << c.name;
        fs::remove(zoo);
    }
}
