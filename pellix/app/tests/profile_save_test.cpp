// The learner profile's saves as the program makes them: at a delete into the recycle bin (the
// bin is on disk before a file goes) and at the end of the run, also when the profile is kept
// through a link, cannot be saved at all or was not read.
#include "pellix/app/tests/AppTestFixture.h"

#include "outside/diagnose/WortListe.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/tree/LeftView.h"
#include "pellix/tree/TreeNodes.h"
#include "pellix/wordlists/ListEditorView.h"
#include "pellix/wordlists/TreeWortListCtrl.h"
#include "platform/ui/FileCommandIds.h"

#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ProfileSaveTest : public AppFixture {
protected:
    fs::path ListFile() const { return m_dir / "home/Documents/Morvath/Pellix/Vorlagen/de_DE/Tiere.wrdlst"; }

    void MakeList()
    {
        fs::create_directories(ListFile().parent_path());
        CWortListeDlg list;
        list.AddWort("Hase");
        list.AddWort("Igel");
        ASSERT_TRUE(list.OnSaveDocument(pellix::FromNativePath(ListFile().string()), FALSE));
    }

    // Deletes the list "Tiere" in the list editor, answering the question with OK.
    void DeleteList()
    {
        CLeftView* tree = m_app->GetLeftView();
        const auto own = static_cast<HTREEITEM>(Profile()->m_hTreeItems[pellix::tree::kSlotOwnMaterialRoot]);
        HTREEITEM editorNode = nullptr;
        for (HTREEITEM n = tree->GetTreeCtrl().GetChildItem(own); n && !editorNode; n = tree->GetTreeCtrl().GetNextSiblingItem(n))
            if (tree->GetItemIconId(n) == pellix::tree::kListEditor)
                editorNode = n;
        ASSERT_TRUE(tree->GetTreeCtrl().SelectItem(editorNode));
        pellix::ui::PumpMessages();
        auto* editor = dynamic_cast<CListEditorView*>(tree->GetRightPane());
        ASSERT_NE(editor, nullptr);
        HTREEITEM item = editor->GetTree().FindItem(nullptr, "Tiere");
        ASSERT_NE(item, nullptr);
        m_messages.QueueAnswer(IDOK);
        editor->DeleteList(item);
    }

    static bool BinHolds(CPellixDoc& doc, const char* name)
    {
        for (POSITION pos = doc.m_TrashList.GetHeadPosition(); pos;)
            if (const CDeletedObj* record = doc.m_TrashList.GetNextInfo(pos); record && record->m_strName == name)
                return true;
        return false;
    }

    // The profile as stored now, read by a document of its own.
    bool StoredBinHolds(const fs::path& file, const char* name)
    {
        CPellixDoc stored;
        stored.m_bAutoDelete = FALSE;
        return stored.OnOpenDocument(Native(file)) && BinHolds(stored, name);
    }

    bool MainWindowOpen() const { return m_app->m_pMainWnd && m_app->m_pMainWnd->GetSafeHwnd(); }

    void Restart()
    {
        Close();
        m_app.reset();
        m_exited = false;
    }
};

} // namespace

// The bin lives in the profile: a list's file goes only once the profile holding it in the bin is
// saved, so an end of the run that cannot save loses nothing.
TEST_F(ProfileSaveTest, AListGoesOnlyOnceTheBinHoldingItIsSaved)
{
    MakeList();
    ASSERT_TRUE(Start());
    DeleteList();
    EXPECT_FALSE(fs::exists(ListFile()));
    EXPECT_TRUE(StoredBinHolds(DefaultProfile(), "Tiere")) << "the bin was not saved at the delete";
    Restart();

    // A read-only profile (a write-protected stick, a copy handed out): the delete cannot store
    // the bin, so the list stays where it is.
    MakeList();
    fs::permissions(DefaultProfile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    ASSERT_TRUE(Start());
    m_messages.Clear();
    DeleteList();
    EXPECT_TRUE(fs::exists(ListFile()));
    EXPECT_EQ(Profile()->m_TrashList.GetEntryCount(), 1) << "only the earlier entry";
    ASSERT_FALSE(m_messages.shown().empty()) << "the failed save is told";
    EXPECT_GE(m_messages.shown().back().text.Find("gespeichert"), 0) << m_messages.shown().back().text.GetString();
    fs::permissions(DefaultProfile(), fs::perms::owner_write, fs::perm_options::add);
}

// An end of the run whose save fails says so and keeps the program open unless the learner ends it
// anyway; a profile whose place cannot hold it any more (a file where its folder was) fails at
// once instead of hanging.
TEST_F(ProfileSaveTest, AFailedExitSaveKeepsTheProgramOpenUntilTheLearnerEndsIt)
{
    const fs::path profile = m_dir / "stick/Anna.pdt";
    fs::create_directories(profile.parent_path());
    ASSERT_TRUE(Start({profile.string()}));
    ASSERT_EQ(Profile()->GetPathName(), Native(profile));
    // The stick's folder went; a file of its name is there now.
    fs::remove_all(profile.parent_path());
    std::ofstream(profile.parent_path()) << "x";
    m_messages.Clear();
    CWnd* main = m_app->m_pMainWnd;
    main->SendMessage(WM_CLOSE, 0, 0);
    pellix::ui::PumpMessages();
    ASSERT_EQ(m_messages.shown().size(), 2u);
    EXPECT_GE(m_messages.shown()[0].text.Find("Anna.pdt"), 0) << m_messages.shown()[0].text.GetString();
    const auto& question = m_messages.shown()[1];
    EXPECT_EQ(question.type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(question.answer, IDNO) << "ending anyway is not the default";
    EXPECT_TRUE(MainWindowOpen());

    m_messages.Clear();
    m_messages.QueueAnswer(IDOK);
    m_messages.QueueAnswer(IDYES);
    Close();
    EXPECT_EQ(m_messages.shown().size(), 2u);
    EXPECT_FALSE(fs::exists(profile));
}

// A profile kept elsewhere through a link (a synced folder) gets the session; the link stays.
TEST_F(ProfileSaveTest, TheExitSaveWritesThroughALinkedProfile)
{
    ASSERT_TRUE(Start());
    Restart();
    const fs::path real = m_dir / "stick/Anna.pdt";
    fs::create_directories(real.parent_path());
    fs::rename(DefaultProfile(), real);
    fs::create_symlink(real, DefaultProfile());

    ASSERT_TRUE(Start());
    Profile()->m_nPoints = 5;
    Profile()->SetModifiedFlag();
    Restart();

    EXPECT_TRUE(fs::is_symlink(DefaultProfile())) << "the link became a plain file";
    MakeApp();
    m_exited = true; // never started: nothing to end
    CPellixDoc linked;
    linked.m_bAutoDelete = FALSE;
    ASSERT_TRUE(linked.OnOpenDocument(Native(real)));
    EXPECT_EQ(linked.m_nPoints, 5);
}

// A profile the program could not read, and of which no copy could be kept, is the learner's only
// one: the run goes on with a new profile, and no road of the run writes it over.
TEST_F(ProfileSaveTest, AProfileThatWasNotReadIsNeverWrittenOver)
{
    struct Unread {
        const char* name;
        fs::path file;
        bool unreadable; // mode 0200: what a failing stick or share does; root reads it anyway
    };
    std::vector<Unread> profiles = {
        // Broken bytes under a name so long that no copy's name beside it or in the data folder
        // can exist.
        {"broken, no copy possible", m_dir / "stick" / (std::string(240, 'p') + ".pdt"), false},
    };
    if (::geteuid() != 0)
        profiles.push_back({"not readable", m_dir / "stick/lea.pdt", true});

    std::string bytes; // a readable profile's
    using Road = std::function<void(const fs::path&)>;
    const Road startNew = [&](const fs::path&) {
        m_app->GetLeftView()->PostMessage(WM_TREECOMMAND, 13, 0);
        pellix::ui::PumpMessages();
        EXPECT_TRUE(Profile()->GetPathName().IsEmpty()) << Profile()->GetPathName().GetString();
        Profile()->m_nPoints = 4;
        Profile()->SetModifiedFlag();
        Close();
    };
    const std::pair<const char*, Road> roads[] = {
        {"the window is closed", [&](const fs::path&) { Close(); }},
        {"a lost server ends the program",
         [&](const fs::path&) {
             pellix::ui::PostMessageOwned(m_app->m_pMainWnd->GetSafeHwnd(), WM_NETWORKQUIT, 0,
                                          std::make_unique<CString>("Die Verbindung zum Server ist abgebrochen."));
             for (int i = 0; i < 5 && MainWindowOpen(); ++i)
                 pellix::ui::PumpMessages();
             EXPECT_FALSE(MainWindowOpen());
             EXPECT_TRUE(m_dialogs.fileRequests.empty()) << "no other place was offered for a new profile";
             // The frame's end asked Qt to quit; one turn of the application loop takes that back.
             QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
             QCoreApplication::exec();
         }},
        {"a delete into the bin stores the profile",
         [&](const fs::path&) {
             EXPECT_FALSE(Profile()->SaveNow());
             ASSERT_FALSE(m_messages.shown().empty());
             EXPECT_GE(m_messages.shown().back().text.Find("nicht gespeichert"), 0);
         }},
        {"the learner starts a new profile", startNew},
        {"another profile is opened, then a new one started",
         [&](const fs::path& file) {
             const fs::path other = m_dir / "other.pdt";
             std::ofstream(other, std::ios::binary) << bytes;
             m_dialogs.fileAnswers.push_back(std::optional<CString>(Native(other)));
             m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_OPEN);
             pellix::ui::PumpMessages();
             ASSERT_EQ(Profile()->GetPathName(), Native(other));
             startNew(file);
             fs::remove(other);
         }},
        {"a save names the file another way",
         [&](const fs::path& file) {
             const fs::path link = m_dir / "link.pdt";
             fs::create_symlink(file, link);
             for (const fs::path& other : {file.parent_path() / "." / file.filename(), link}) {
                 EXPECT_FALSE(Profile()->DoSave(Native(other), FALSE)) << other;
                 EXPECT_FALSE(Profile()->DoSave(Native(other), TRUE)) << other;
             }
             EXPECT_TRUE(Profile()->GetPathName().IsEmpty());
             fs::remove(link);
         }},
    };

    {
        ASSERT_TRUE(Start());
        Restart();
        std::ifstream in(DefaultProfile(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const Unread& profile : profiles) {
        for (const auto& [road, go] : roads) {
            SCOPED_TRACE(std::string(profile.name) + ": " + road);
            fs::create_directories(profile.file.parent_path());
            const std::string stored = profile.unreadable ? bytes : "kaputt";
            std::ofstream(profile.file, std::ios::binary) << stored;
            if (profile.unreadable)
                fs::permissions(profile.file, fs::perms::owner_write, fs::perm_options::replace);
            struct stat before {};
            ASSERT_EQ(::stat(profile.file.c_str(), &before), 0);

            m_messages.Clear();
            m_dialogs.fileRequests.clear();
            ASSERT_TRUE(Start({profile.file.string()}));
            ASSERT_EQ(m_messages.shown().size(), 1u) << "the failed read is told";
            EXPECT_GE(m_messages.shown()[0].text.Find("nicht gespeichert"), 0) << m_messages.shown()[0].text.GetString();
            EXPECT_TRUE(Profile()->GetPathName().IsEmpty()) << Profile()->GetPathName().GetString();
            Profile()->m_nPoints = 3;
            Profile()->SetModifiedFlag();
            m_messages.Clear();
            go(profile.file);
            Restart();

            for (const auto& box : m_messages.shown())
                EXPECT_NE(box.type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO)) << "nothing to ask: " << box.text.GetString();
            struct stat after {};
            ASSERT_EQ(::stat(profile.file.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
            EXPECT_EQ(after.st_size, before.st_size);
            fs::permissions(profile.file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
            std::ifstream in(profile.file, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), stored);
            fs::remove_all(profile.file.parent_path());
        }
    }
}
