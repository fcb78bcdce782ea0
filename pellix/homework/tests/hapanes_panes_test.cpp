// The homework panes in the main window's layout on ".hal" fixtures: the navigation tree finds the
// homework and switches to the overview, which fills its title, instructions, font line and task
// rows; a double-click selects a task, closing goes through the tree's commands 14 and 15, the
// mail goes to a recording stand-in of xdg-email, the attachment hint shows for a homework in a
// mail program's folder, and the search, damaged and not usable pages do their part.
#include "boxtree/BoxtreeDoc.h"
#include "core/classes/controls/MessageBoxDontShow.h"
#include "core/tests/Screenshot.h"
#include "core/tests/TestDir.h"
#include "outside/diagnose/Einstellungen.h"
#include "outside/postlet/IMapi.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/app/PellixApp.h"
#include "pellix/app/Splitter.h"
#include "pellix/homework/HaHomeView.h"
#include "pellix/homework/HausaufgabeDammagedView.h"
#include "pellix/homework/HausaufgabeView.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/homework/InvalidHausaufgabe.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pellix::literals;
namespace hw = pellix::homework;

namespace {

// Global because the tree's message handlers fill it while tests read it. SetUp clears it and
// g_refreshes.
std::vector<WPARAM> g_commands; // tree commands in the order they came
int g_refreshes = 0;            // WM_TREEREFRESH

// The real tree, noting its commands. Searches of the media stay out: the test hands the tree its
// homework as the file dialog would.
class CNotingLeftView : public CLeftView {
    DECLARE_DYNCREATE(CNotingLeftView)
public:
    // Every code is recorded. Codes 0 and 1 stop here and return 0, so the tests can see they were
    // asked for without the tree acting on them. All other codes run as usual.
    afx_msg LRESULT OnNotedCommand(WPARAM code, LPARAM l)
    {
        g_commands.push_back(code);
        return code == 0 || code == 1 ? 0 : OnTreeCommand(code, l);
    }
    // Counts each refresh, then lets the tree refresh as usual.
    afx_msg LRESULT OnNotedRefresh(WPARAM w, LPARAM l)
    {
        ++g_refreshes;
        return OnTreeRefresh(w, l);
    }
    // Clears the folder list and returns FALSE, so the tree has no folders of its own to search.
    BOOL RefreshSearchFolders() override
    {
        m_strSearchFolders.Empty();
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNotingLeftView, CLeftView)
BEGIN_MESSAGE_MAP(CNotingLeftView, CLeftView)
    ON_MESSAGE(WM_TREECOMMAND, OnNotedCommand)
    ON_MESSAGE(WM_TREEREFRESH, OnNotedRefresh)
END_MESSAGE_MAP()

class CStripStandIn : public CView {
    // An empty-drawing view that fills the lower pane of the left column.
    DECLARE_DYNCREATE(CStripStandIn)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CStripStandIn, CView)

class CLayout : public CFrameWnd {
public:
    // Builds a 1x2 splitter whose left column is split again: the noting tree on top, the empty
    // view below. The right pane is created from the runtime class named "CHome". Any failed step
    // returns FALSE, which makes Create fail and the test's ASSERT catch it.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        if (!outer.CreateStatic(this, 1, 2) ||
            !inner.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 0)) ||
            !inner.CreateView(0, 0, RUNTIME_CLASS(CNotingLeftView), CSize(220, 300), ctx) ||
            !inner.CreateView(1, 0, RUNTIME_CLASS(CStripStandIn), CSize(220, 40), ctx) ||
            !outer.CreateView(0, 1, CRuntimeClass::FromName("CHome"), CSize(10, 10), ctx))
            return FALSE;
        // Left column: 220 pixels ideal, 100 minimum; both splitters are then laid out again.
        outer.SetColumnInfo(0, 220, 100);
        outer.RecalcLayout();
        inner.RecalcLayout();
        return TRUE;
    }
    CSplitter outer, inner;
};

// Points the base folder into the test folder and reports every language as installed, so
// SetLanguageInterface can switch to English on the test's own translation table.
class CHomeworkTestApp : public CPellixApp {
public:
    CFileName m_base;
    CFileName GetBaseDir() override { return m_base; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

// Returns a frame holding count empty frames, all under the same name. For example, Frames(3,
// kKeyReadingResult) gives the three results behind "3 mal bearbeitet".
CBoxtreeFrame Frames(int count, const char* name)
{
    CBoxtreeFrame frame;
    for (int i = 0; i < count; ++i)
        frame.AddData(CBoxtreeFrame(), name);
    return frame;
}

// The defaults give a mail address, the placeholder instructions and no font. Writing {nullptr}
// leaves the mail address out.
struct HomeworkFixture {
    const char* answerMail = "lehrerin@schule.example";
    const char* instructions = "<Tragen Sie hier allgemeine Hinweise ein>";
    const char* fontFace = nullptr;
};

// A homework as the teachers' edition writes it: a reading task with two books of 2 and 1 texts,
// practised three times; a word-list task with two lists; a new reading task.
void WriteHomework(const fs::path& file, const HomeworkFixture& fixture)
{
    CBoxtreeDoc doc;
    doc.m_bAutoDelete = FALSE;
    CBoxtreeFrame& root = doc.m_RootFrame;
    root.AddData(CString("5.2"), hw::kKeyVersionCorvane);
    if (fixture.answerMail)
        root.AddData(CString(fixture.answerMail), hw::kKeyAnswerMail);
    if (fixture.fontFace) {
        LOGFONTA font{};
        font.lfHeight = -20;
        std::strncpy(font.lfFaceName, fixture.fontFace, LF_FACESIZE - 1);
        root.AddData(font, hw::kKeyFont);
    }
    CBoxtreeFrame reading;
    reading.AddData(CBoxtreeFrame(), hw::kKeyReadingSettings);
    CBoxtreeFrame texts;
    // Two books holding 2 and 1 chapter texts: 3 texts in all, shown as "3 Lesetexte enthalten".
    for (int n : {2, 1}) {
        CBoxtreeFrame book;
        book.AddData(Frames(n, "{00000000-0000-0000-0000-000000000000}"), hw::kKeyChapterTexts);
        texts.AddData(book, hw::kKeyBookComplete);
    }
    reading.AddData(texts, hw::kKeyTexts);
    reading.AddData(Frames(3, hw::kKeyReadingResult), hw::kKeyResults);
    root.AddData(reading, "Tiere lesen");
    CBoxtreeFrame lists;
    lists.AddData(CBoxtreeFrame(), hw::kKeyDiagSettings);
    lists.AddData(Frames(2, "Liste"), hw::kKeyWordLists);
    root.AddData(lists, "Silben");
    CBoxtreeFrame fresh;
    fresh.AddData(CBoxtreeFrame(), hw::kKeyReadingSettings);
    root.AddData(fresh, "Neu");
    // The instructions are written as UTF-8 literals and converted to CP1252 before they go into
    // the document.
    doc.m_strInfo1 = pellix::Utf8ToCp1252(fixture.instructions).c_str();
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(doc.OnSaveDocument(pellix::FromNativePath(file.string()), TRUE, FALSE));
}

class HomeworkPanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("hapanes");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "base");
        fs::create_directories(m_dir / "tmp");
        // Remembers each variable, or nullopt when it is unset, so TearDown can put it back or
        // unset it.
        for (const char* name : {"PATH", "TMPDIR", "XDG_CACHE_HOME", "PELLIX_EXTRA_VOLUMES"})
            m_saved.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
        // Homework in a scratch folder is not one a mail program left behind.
        setenv("TMPDIR", (m_dir / "tmp").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_dir / "cache").c_str(), 1);
        unsetenv("PELLIX_EXTRA_VOLUMES");
        // The registry is kept in files under the test folder, so nothing carries over between
        // tests.
        const auto files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 1);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<CHomeworkTestApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->m_base = CString((m_dir / "base").c_str());
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        m_doc = std::make_unique<CPellixDoc>();
        m_doc->m_bAutoDelete = FALSE;
        g_commands.clear();
        g_refreshes = 0;
        // Sets the mail hand-over's wait to 120000 ms.
        CIMapi::SetWaitMs(120000);
    }
    void TearDown() override
    {
        // The layout frame deletes itself when its window is destroyed. Settling then runs what
        // the destruction posted, while document and app still exist. m_pLeftView is cleared
        // because the tree is gone.
        if (m_frame)
            m_frame->DestroyWindow();
        m_clock.Settle();
        m_app->m_pLeftView = nullptr;
        m_doc.reset();
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        for (const auto& [name, value] : m_saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        fs::remove_all(m_dir);
    }
    void Open()
    {
        m_frame = new CLayout; // deletes itself with its window
        CCreateContext ctx;
        // Handing the document to the creation context attaches every pane created to m_doc.
        ctx.m_pCurrentDoc = m_doc.get();
        ASSERT_TRUE(m_frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700), nullptr, nullptr, 0, &ctx));
        m_tree = dynamic_cast<CLeftView*>(m_frame->inner.GetPane(0, 0));
        ASSERT_NE(m_tree, nullptr);
        // The app is told which tree it has before the first update reaches the panes.
        m_app->m_pLeftView = m_tree;
        m_frame->InitialUpdateFrame(m_doc.get(), TRUE);
        // Runs what creation and the initial update posted.
        m_clock.Settle();
    }
    // The tree takes the file as the file dialog hands it over and shows it.
    HTREEITEM Load(const fs::path& file)
    {
        // Gives the tree the chosen file and has it search, as the file dialog would. The first
        // top-level item with the homework-file icon is then selected, which puts the overview in
        // the right pane. Returns null if the tree shows no homework.
        m_tree->m_strChosenHomework = pellix::FromNativePath(file.string());
        m_tree->m_bShowChosenHomework = 1; // as the file dialog's choice is shown
        BOOL found = FALSE;
        m_tree->SearchHomework(found);
        m_clock.Settle();
        HTREEITEM node = Tree().GetRootItem();
        for (; node; node = Tree().GetNextSiblingItem(node))
            if (m_tree->GetItemIconId(node) == pellix::tree::kHomeworkFile)
                break;
        if (node) {
            Tree().SelectItem(node);
            m_clock.Settle();
        }
        return node;
    }
    CTreeCtrl& Tree() { return m_tree->GetTreeCtrl(); }
    CWnd* Right() { return m_frame->outer.GetPane(0, 1); }
    CHaHomeView* Overview() { return dynamic_cast<CHaHomeView*>(Right()); }
    // Reads a control's text by its ID in the given window.
    CString Text(CWnd* parent, UINT id)
    {
        CString text;
        parent->GetDlgItemText(static_cast<int>(id), text);
        return text;
    }
    // The fake mail program: one argument per line into the log, then the exit code.
    fs::path InstallMailProgram(int exitCode)
    {
        // The script prints each argument on its own line into the log and exits with exitCode.
        // Its folder goes first on PATH so it is found before any real mail program. The old log
        // is removed, so a send that never runs the script leaves no log.
        const fs::path bin = m_dir / "bin", log = m_dir / "mail.log";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-email") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                         << log.string() << "'\nexit " << exitCode << "\n";
        fs::permissions(bin / "xdg-email", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        setenv("PATH", (bin.string() + ":" + (path ? path : "")).c_str(), 1);
        fs::remove(log);
        return log;
    }
    // Returns the file's lines; a missing file gives none.
    static std::vector<std::string> Lines(const fs::path& file)
    {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CHomeworkTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
    pellix::ui::VirtualClock m_clock;
    CLayout* m_frame = nullptr;
    CLeftView* m_tree = nullptr;
};

} // namespace

TEST_F(HomeworkPanesTest, OverviewShowsTheHomeworkAndItsTasks)
{
    struct Case {
        const char* what;
        HomeworkFixture fixture;
        const char* instructions;
        const char* fontLine;
        bool sendBack;
    } const cases[] = {
        {"placeholder instructions, a mail address", {}, "", "Standard", true},
        {"own instructions and font, no mail address",
         {nullptr, "Bitte jeden Tag lesen.", "DejaVu Sans"},
         "Bitte jeden Tag lesen.",
         "DejaVu Sans aus Hausaufgabe",
         false},
    };
    // One layout serves both cases; each case loads another homework into the same tree.
    Open();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes into its own folder. n is already counted up here, so the screenshots
        // are numbered 1 and 2.
        const fs::path file = m_dir / ("stick" + std::to_string(n++)) / "Lea 12.03.2023.hal";
        WriteHomework(file, c.fixture);
        HTREEITEM node = Load(file);
        ASSERT_NE(node, nullptr);
        CHaHomeView* view = Overview();
        ASSERT_NE(view, nullptr) << Right()->GetRuntimeClass()->m_lpszClassName;
        EXPECT_EQ(Text(view, CHaHomeView::kTitle), CString("Hausaufgabe vom 12.03.2023"));
        EXPECT_EQ(Text(view, CHaHomeView::kFile), CString("Datei: Lea 12.03.2023.hal"));
        SaveScreenshot(*view, ("homework_overview_" + std::to_string(n)).c_str());
        EXPECT_EQ(Text(view, CHaHomeView::kPrompt),
                  "Die Hausaufgabe vom 12.03.2023 enthält folgende Aufgaben:\nWählen Sie eine Aufgabe per Doppelklick aus."_cp1252);
        EXPECT_EQ(Text(view, CHaHomeView::kFontLine), "Diese Hausaufgabe verwendet die Schrift:\n"_cp1252 + c.fontLine);
        EXPECT_EQ(Text(view, CHaHomeView::kInstructions), CString(c.instructions));
        // The send-back button shows only when the homework names a mail address.
        EXPECT_EQ(view->m_btnSendBack.IsWindowVisible() != FALSE, c.sendBack);
        EXPECT_FALSE(view->m_treeViewer.IsWindowVisible());

        // One row per task node, in tree order, naming its node and showing its icon.
        CListCtrlEx& list = view->m_listTasks;
        ASSERT_EQ(list.GetColumnCount(), 3);
        const std::vector<std::vector<CString>> rows = {
            {"Tiere lesen", "3 Lesetexte enthalten", "3 mal bearbeitet"},
            {"Silben", "2 Wortlisten enthalten", ""},
            {"Neu", "", ""},
        };
        ASSERT_EQ(list.GetItemCount(), static_cast<int>(rows.size()));
        HTREEITEM task = Tree().GetChildItem(node);
        // Walks the list rows and the homework's tree children side by side. Each row's item data
        // must be that child's HTREEITEM, and its image the list index of the child's icon.
        for (int r = 0; r < list.GetItemCount(); ++r, task = Tree().GetNextSiblingItem(task)) {
            ASSERT_NE(task, nullptr);
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(list.GetItemText(r, col), rows[r][col]) << r << "," << col;
            EXPECT_EQ(list.GetItemData(r), reinterpret_cast<DWORD_PTR>(task)) << r;
            EXPECT_EQ(list.GetItemImage(r), m_tree->m_ImageList.GetNItemFromRessID(m_tree->GetItemIconId(task))) << r;
        }
        // A second update refills rather than adds.
        m_doc->UpdateViews(nullptr, 0);
        EXPECT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetColumnCount(), 3);
    }
    // Neither case may raise a message box.
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(HomeworkPanesTest, DoubleClickOpensATaskAndClosingGoesThroughTheTree)
{
    const fs::path file = m_dir / "stick" / "Lea 12.03.2023.hal";
    WriteHomework(file, {});
    Open();
    HTREEITEM node = Load(file);
    ASSERT_NE(Overview(), nullptr);
    const HTREEITEM second = Tree().GetNextSiblingItem(Tree().GetChildItem(node));

    NMLISTVIEW nm{};
    nm.hdr.code = NM_DBLCLK;
    // Row 1 is the second task, so the double-click must select the second child of the homework
    // node.
    nm.iItem = 1;
    Overview()->m_listTasks.NotifyParentNm(&nm.hdr);
    m_clock.Settle();
    EXPECT_EQ(Tree().GetSelectedItem(), second);
    EXPECT_EQ(m_tree->GetCurrentItem(), second);
    // A task has its own pane, so the overview is no longer on the right.
    EXPECT_EQ(Overview(), nullptr); // the task's own pane replaced the overview

    Tree().SelectItem(node);
    m_clock.Settle();
    ASSERT_NE(Overview(), nullptr);
    g_commands.clear();
    // Any non-empty value works; closing must empty it.
    m_tree->m_strChosenHomework = "kept";
    Overview()->SendMessage(WM_COMMAND, MAKEWPARAM(CHaHomeView::kClose, BN_CLICKED), 0);
    m_clock.Settle(); // 14, which posts 15
    m_clock.Settle();
    // Closing sends code 14, and its handling posts 15, so each settled pass delivers one of them.
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{14, 15}));
    EXPECT_TRUE(m_tree->m_strChosenHomework.IsEmpty());
    // After closing, the right pane is the search page and the tree's homework cache is empty.
    EXPECT_NE(dynamic_cast<CHausaufgabeView*>(Right()), nullptr) << Right()->GetRuntimeClass()->m_lpszClassName;
    EXPECT_EQ(m_tree->GetHomeworkCache().GetCount(), 0u);
}

TEST_F(HomeworkPanesTest, MailBackHandsTheHomeworkToTheMailProgram)
{
    const fs::path file = m_dir / "stick" / "Lea 12.03.2023.hal";
    WriteHomework(file, {});
    Open();
    ASSERT_NE(Load(file), nullptr);
    ASSERT_NE(Overview(), nullptr);
    // LC_TIME is forced to "C" so the subject's date reads 03/12/26. The earlier locale is put
    // back after the English check.
    const char* oldLocale = std::setlocale(LC_TIME, nullptr);
    const std::string savedLocale = oldLocale ? oldLocale : "C";
    std::setlocale(LC_TIME, "C");

    // What the learner is told when the mail program takes nothing: 3, none is set up.
    struct Case {
        int exitCode;
        bool success;
        const char* why;
    } const cases[] = {{0, true, nullptr},
                       {3, false, "Auf diesem Rechner ist kein E-Mail-Programm eingerichtet."},
                       {1, false, "konnte keinem E-Mail-Programm übergeben werden"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        const fs::path log = InstallMailProgram(c.exitCode);
        m_messages.Clear();
        // A failed hand-over asks a yes/no question; the queued IDNO answers it.
        m_messages.QueueAnswer(IDNO); // a failed mail offers to save the file instead: not now
        Overview()->SendHomeworkBack(COleDateTime(2026, 3, 12, 9, 15, 0));
        const std::vector<std::string> args = Lines(log);
        // Eight arguments: --utf8, the subject, the body and the attachment, each after its
        // option, then the address. The attachment's name has an underscore for the space, but its
        // bytes are the homework's.
        ASSERT_EQ(args.size(), 8u);
        EXPECT_EQ(args[0], "--utf8");
        EXPECT_EQ(args[1], "--subject");
        EXPECT_EQ(args[2], "Morvath - Hausaufgabe vom 03/12/26");
        EXPECT_EQ(args[3], "--body");
        EXPECT_EQ(args[4], "Bearbeitete Hausaufgabe als Anhang angefügt.");
        EXPECT_EQ(args[5], "--attach");
        EXPECT_EQ(fs::path(args[6]).filename(), "Lea_12.03.2023.hal");
        EXPECT_EQ(ReadBytes(args[6]), ReadBytes(file)); // the homework itself
        EXPECT_EQ(args[7], "lehrerin@schule.example");
        // Exit code 0 gives one success box captioned "Hausaufgabe". Any other code gives one
        // yes/no box naming the reason and the homework's path.
        if (c.success) {
            ASSERT_EQ(m_messages.shown().size(), 1u);
            EXPECT_EQ(m_messages.shown()[0].text,
                      "Bearbeitete Hausaufgabe erfolgreich an das E-Mail-System übertragen."_cp1252);
            EXPECT_EQ(m_messages.shown()[0].caption, CString("Hausaufgabe"));
        } else {
            ASSERT_EQ(m_messages.shown().size(), 1u);
            EXPECT_EQ(m_messages.shown()[0].type & MB_TYPEMASK, MB_YESNO);
            const CString& text = m_messages.shown()[0].text;
            EXPECT_GE(text.Find(pellix::FromUtf8(c.why)), 0) << text.GetString();
            EXPECT_GE(text.Find(pellix::FromUtf8(file.string())), 0) << "where the homework is: " << text.GetString();
        }
    }
    // The button sends with today's date.
    const fs::path log = InstallMailProgram(0);
    // The button uses today's date, formatted as a date without time; only the subject is checked.
    Overview()->SendMessage(WM_COMMAND, MAKEWPARAM(CHaHomeView::kSendBack, BN_CLICKED), 0);
    const std::vector<std::string> args = Lines(log);
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[2], "Morvath - Hausaufgabe vom " +
                           std::string(COleDateTime::GetCurrentTime().Format(VAR_DATEVALUEONLY).View()));

    // In English the mail is English too.
    std::ofstream(m_dir / "base" / "en_US.csv", std::ios::binary)
        << "Wert;Value\r\nMorvath - Hausaufgabe vom;Morvath - homework of\r\n"
           "Bearbeitete Hausaufgabe als Anhang angef\xFCgt.;The worked homework is attached.\r\n";
    ASSERT_TRUE(m_app->SetLanguageInterface(LANGUAGE_ENGLISH));
    m_doc->UpdateViews(nullptr, 0);
    SaveScreenshot(*Overview(), "homework_overview_english");
    Overview()->SendHomeworkBack(COleDateTime(2026, 3, 12, 9, 15, 0));
    const std::vector<std::string> english = Lines(log);
    ASSERT_EQ(english.size(), 8u);
    // Only the prefix is checked, because how the English date ends depends on the language's
    // format.
    EXPECT_EQ(english[2].rfind("Morvath - homework of 03/12/", 0), 0u) << english[2];
    EXPECT_EQ(english[4], "The worked homework is attached.");
    ASSERT_TRUE(m_app->SetLanguageInterface(LANGUAGE_GERMAN));
    std::setlocale(LC_TIME, savedLocale.c_str());

    // Without "AntwortMail" nothing is sent.
    const fs::path other = m_dir / "stick2" / "Ben 13.03.2023.hal";
    // {nullptr} leaves out the mail address, so sending neither runs the script nor shows a box.
    WriteHomework(other, {nullptr});
    ASSERT_NE(Load(other), nullptr);
    ASSERT_NE(Overview(), nullptr);
    fs::remove(log);
    m_messages.Clear();
    Overview()->SendHomeworkBack(COleDateTime(2026, 3, 12, 9, 15, 0));
    EXPECT_FALSE(fs::exists(log));
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(HomeworkPanesTest, AttachmentHintAndAVanishedFile)
{
    Open();
    // The first two folders sit under XDG_CACHE_HOME and TMPDIR as SetUp set them; the third is
    // matched by its name. Only a homework opened from such a folder gets the hint box.
    struct Case {
        fs::path folder;
        bool hint;
    } const cases[] = {
        {m_dir / "cache" / "thunderbird", true},
        {m_dir / "tmp" / "mail-1", true},
        {m_dir / "Temporary Internet Files" / "Content", true},
        {m_dir / "stick", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path file = c.folder / "Lea 12.03.2023.hal";
        WriteHomework(file, {});
        CString shown;
        int boxes = 0;
        // The box's modal loop runs this timer.
        QTimer poll;
        // The timer fires at each pass of the box's modal loop. On finding a CMessageBoxDontShow
        // as the active modal widget, it counts the box, keeps its message and closes it with
        // IDOK.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = dynamic_cast<CMessageBoxDontShow*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            if (!box)
                return;
            ++boxes;
            shown = box->m_strMessage;
            box->EndDialog(IDOK);
        });
        poll.start(0);
        Load(file);
        poll.stop();
        ASSERT_NE(Overview(), nullptr);
        EXPECT_EQ(boxes, c.hint ? 1 : 0);
        if (c.hint) {
            EXPECT_NE(shown.Find("direkt aus einer E-Mail"), -1) << shown.GetString();
        }
        // Removing the folder keeps each case's file apart from the next.
        fs::remove_all(c.folder);
    }

    // The file went away while the overview shows it: the tree is asked to search again.
    const fs::path file = m_dir / "stick" / "Lea 12.03.2023.hal";
    WriteHomework(file, {});
    Load(file);
    ASSERT_NE(Overview(), nullptr);
    fs::remove(file);
    g_commands.clear();
    // The update notices the missing file, and the only tree command it raises is 0.
    m_doc->UpdateViews(nullptr, 0);
    m_clock.Settle();
    EXPECT_EQ(g_commands, std::vector<WPARAM>{0});
}

TEST_F(HomeworkPanesTest, SearchDamagedAndNotUsablePages)
{
    Open();
    // Puts the named page in the right pane, updates it and runs what the update posted.
    auto show = [&](const char* name) {
        m_tree->ReplaceRightPane(CRuntimeClass::FromName(name), "Pellix", TRUE);
        m_doc->UpdateViews(nullptr, 0);
        m_clock.Settle();
        return Right();
    };

    CWnd* search = show("CHausaufgabeView");
    ASSERT_NE(dynamic_cast<CHausaufgabeView*>(search), nullptr);
    g_commands.clear();
    // The search button raises code 1, which the noting tree records without running.
    search->SendMessage(WM_COMMAND, MAKEWPARAM(CHausaufgabeView::kSearch, BN_CLICKED), 0);
    m_clock.Settle();
    EXPECT_EQ(g_commands, std::vector<WPARAM>{1});

    CWnd* damaged = show("CHausaufgabeDammagedView");
    ASSERT_NE(dynamic_cast<CHausaufgabeDammagedView*>(damaged), nullptr);

    // The settings file is looked for on the removable media in their order.
    const fs::path first = m_dir / "stickA", second = m_dir / "stickB";
    fs::create_directories(first);
    fs::create_directories(second);
    // The two folders count as removable volumes, stickA searched before stickB.
    setenv("PELLIX_EXTRA_VOLUMES", (first.string() + ":" + second.string()).c_str(), 1);
    CWnd* invalid = show("CInvalidHausaufgabe");
    ASSERT_NE(dynamic_cast<CInvalidHausaufgabe*>(invalid), nullptr);
    // No settings file on either volume yet, so the error text shows.
    EXPECT_EQ(Text(invalid, CInvalidHausaufgabe::kType), CString("<Fehler>"));
    CEinstellungenDialog settings(nullptr, "Silbenpuzzle");
    // kaputt.txt on the first volume lacks the settings extension and is passed over, so the name
    // comes from the file on the second volume.
    ASSERT_TRUE(settings.OnSaveDocument(pellix::FromNativePath((second / "Aufgabe.dgs").string()), FALSE));
    WriteBytes(first / "kaputt.txt", "keine Einstellungen");
    m_doc->UpdateViews(nullptr, 0);
    EXPECT_EQ(Text(invalid, CInvalidHausaufgabe::kType), CString("Silbenpuzzle"));
    // A damaged settings file leaves the error word.
    WriteBytes(first / "Alt.dgs", "kaputt");
    m_doc->UpdateViews(nullptr, 0);
    EXPECT_EQ(Text(invalid, CInvalidHausaufgabe::kType), CString("<Fehler>"));

    g_refreshes = 0;
    // Reload posts WM_TREEREFRESH; settling delivers it, and it is counted once.
    invalid->SendMessage(WM_COMMAND, MAKEWPARAM(CInvalidHausaufgabe::kReload, BN_CLICKED), 0);
    m_clock.Settle();
    EXPECT_EQ(g_refreshes, 1);
}

// Without a mail program the learner is told so and may save the homework elsewhere instead.
TEST_F(HomeworkPanesTest, MailBackWithoutAMailProgramOffersToSaveTheHomework)
{
    // The scripted sink answers the save dialog with each case's fileAnswers, nullopt meaning
    // cancelled.
    pellix::ui::ScriptedDialogSink dialogs;
    pellix::ui::SetDialogSink(&dialogs);
    const fs::path file = m_dir / "stick" / "Lea 12.03.2023.hal";
    WriteHomework(file, {});
    Open();
    ASSERT_NE(Load(file), nullptr);
    ASSERT_NE(Overview(), nullptr);
    fs::create_directories(m_dir / "no-mail-program");
    // PATH is only an empty folder, so no xdg-email is found.
    setenv("PATH", (m_dir / "no-mail-program").c_str(), 1);
    fs::create_directories(m_dir / "Ablage");

    const fs::path saved = m_dir / "Ablage" / "Lea zurück.hal";
    struct Case {
        const char* what;
        int answer;
        std::optional<CString> chosen;
        // Declining or cancelling shows one box. Saving shows a second box, and only answering yes
        // opens the save dialog.
        size_t boxes;
    } const cases[] = {
        {"declined", IDNO, std::nullopt, 1},
        {"file dialog cancelled", IDYES, std::nullopt, 1},
        {"saved", IDYES, pellix::FromNativePath(saved.string()), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.Clear();
        m_messages.QueueAnswer(c.answer);
        dialogs.fileAnswers = {c.chosen};
        dialogs.fileRequests.clear();
        Overview()->SendHomeworkBack(COleDateTime(2026, 3, 12, 9, 15, 0));
        ASSERT_EQ(m_messages.shown().size(), c.boxes);
        EXPECT_EQ(m_messages.shown()[0].type & MB_TYPEMASK, MB_YESNO);
        EXPECT_NE(m_messages.shown()[0].text.Find("E-Mail-Programm"), -1);
        EXPECT_EQ(dialogs.fileRequests.size(), c.answer == IDYES ? 1u : 0u);
        if (!dialogs.fileRequests.empty()) {
            EXPECT_FALSE(dialogs.fileRequests[0].open);
            // The offered name, in a folder of the learner's: never the working folder.
            const fs::path offered = pellix::ToNativePath(dialogs.fileRequests[0].initialPath);
            EXPECT_EQ(offered.filename(), "Lea 12.03.2023.hal");
            EXPECT_TRUE(offered.is_absolute()) << offered;
        }
        // The copy exists only once a path was chosen; the folder starts empty, so earlier cases
        // cannot leave it behind.
        EXPECT_EQ(fs::exists(saved), c.chosen.has_value());
    }
    // The saved file must hold the homework's bytes unchanged, and the box after saving must carry
    // the information icon.
    EXPECT_EQ(ReadBytes(saved), ReadBytes(file));
    EXPECT_EQ(m_messages.shown()[1].type & MB_ICONMASK, MB_ICONINFORMATION);
    // Clears the dialog sink so later tests get the usual dialogs.
    pellix::ui::SetDialogSink(nullptr);
}
