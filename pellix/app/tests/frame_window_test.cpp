// The main frame with its real panes: the column width, the menu it shows (also after a
// language change), the commands' enabling, restoring defaults on a homework, Enter on the
// questions that wipe, the homework a second start hands over, and device notices reaching the
// tree's one search.
#include "FrameTestSupport.h"

#include "boxtree/BoxtreeDoc.h"
#include "outside/diagnose/Einstellungen.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/panes/Home.h"
#include "pellix/panes/SprachSelectorView.h"
#include "pellix/tree/LeftView.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ContextHelp.h"
#include "platform/ui/Menu.h"
#include "platform/ui/VirtualClock.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The frame as the program makes it, with the screen width and the tree's homework cache
// answered by the test.
class CTestFrame : public CMainFrame {
public:
    int m_nScreenWidth = 1024;
    std::shared_ptr<CBoxtreeDoc> m_pHomework;
    using CMainFrame::OnCmdMsg;

protected:
    int GetScreenWidth() const override { return m_nScreenWidth; }
    std::shared_ptr<CBoxtreeDoc> GetHomeworkDocumentOf(HTREEITEM) override { return m_pHomework; }
};

// A tree that counts its homework searches instead of looking at drives.
class CCountingTree : public CLeftView {
    DECLARE_DYNCREATE(CCountingTree)
public:
    int m_nSearches = 0;
    BOOL RefreshSearchFolders() override { return TRUE; }
    BOOL SearchHomework(BOOL& bFound) override
    {
        ++m_nSearches;
        bFound = FALSE;
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CCountingTree, CLeftView)

// A right-hand view of its own class, for the pane replacement. Each one made is counted: a new
// view may take the address of the one it replaced, a count is never reused.
class CTestPane : public CView {
    DECLARE_DYNCREATE(CTestPane)
public:
    static inline int s_nMade = 0;
    CTestPane() { ++s_nMade; }
};
IMPLEMENT_DYNCREATE(CTestPane, CView)

// The ids of every command item of a menu, submenus included.
void CollectIds(CMenu* menu, std::set<UINT>& ids, std::set<std::string>& texts)
{
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i) {
        CString text;
        menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        if (!text.IsEmpty())
            texts.insert(text.GetString());
        if (CMenu* sub = menu->GetSubMenu(i))
            CollectIds(sub, ids, texts);
        else if (menu->GetMenuItemID(i) != 0)
            ids.insert(menu->GetMenuItemID(i));
    }
}

// Whether the frame enables a command (as a menu opening would ask).
class EnableProbe : public CCmdUI {
public:
    BOOL enabled = -1;
    void Enable(BOOL bOn = TRUE) override { enabled = bOn; }
};

class MainFrameTest : public FrameTestBase {
protected:
    void TearDown() override
    {
        if (m_pFrame && ::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
        if (m_app)
            m_app->m_pMainWnd = nullptr;
        FrameTestBase::TearDown();
    }

    CTestFrame& MakeFrame(int screenWidth, CRuntimeClass* treeClass = RUNTIME_CLASS(CLeftView))
    {
        m_pFrame = new CTestFrame; // deletes itself with its window
        m_pFrame->m_nScreenWidth = screenWidth;
        CCreateContext context;
        context.m_pCurrentDoc = m_doc.get();
        context.m_pNewViewClass = treeClass;
        EXPECT_TRUE(m_pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
        m_app->m_pMainWnd = m_pFrame;
        return *m_pFrame;
    }

    BOOL Enabled(UINT id)
    {
        EnableProbe probe;
        probe.m_nID = id;
        m_pFrame->OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &probe, nullptr);
        return probe.enabled;
    }

    CTestFrame* m_pFrame = nullptr;
};

TEST(MainFrameColumn, FifthOfTheScreenAtLeast200)
{
    const std::pair<int, int> cases[] = {{800, 200}, {1920, 384}, {1000, 200}, {1005, 201}, {640, 200}, {2560, 512}};
    for (const auto& [screen, column] : cases)
        EXPECT_EQ(MainFrameColumnWidth(screen), column) << screen;
}

TEST_F(MainFrameTest, PanesAndColumnsAsCreated)
{
    for (const auto& [screen, column] : {std::pair{800, 200}, std::pair{1920, 384}}) {
        CTestFrame& frame = MakeFrame(screen);
        ASSERT_NE(frame.GetLeftView(), nullptr);
        EXPECT_TRUE(frame.GetSprachSelectorView()->IsKindOf(RUNTIME_CLASS(CSprachSelectorView)));
        EXPECT_TRUE(frame.GetRightView()->IsKindOf(RUNTIME_CLASS(CHome)));
        // The tree is the active view: print and preview reach the right pane through it.
        EXPECT_EQ(frame.GetActiveView(), frame.GetLeftView());
        frame.MoveWindow(0, 0, 2400, 900);
        frame.RecalcLayout();
        frame.m_wndSplitter.RecalcLayout();
        int current = 0, minimum = 0;
        frame.m_wndSplitter.GetColumnInfo(0, current, minimum);
        EXPECT_EQ(current, column) << screen;
        EXPECT_EQ(minimum, 100);
        frame.m_wndLeftSplitter.GetColumnInfo(0, current, minimum);
        EXPECT_EQ(minimum, 100);
        frame.DestroyWindow();
        m_pFrame = nullptr;
    }
}

// The tree as the learner sees it, level by level: each row's picture right of its icon. Two
// names that look alike once cut to the column give the same picture.
std::map<int, std::vector<QImage>> NamePictures(CLeftView& tree)
{
    auto* view = qobject_cast<QTreeWidget*>(tree.GetTreeCtrl().GetWidget());
    std::map<int, std::vector<QImage>> levels;
    if (!view)
        return levels;
    view->expandAll();
    QCoreApplication::processEvents();
    const QImage shown = view->viewport()->grab().toImage();
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            const QRect row = view->visualItemRect(child);
            const int textLeft = row.left() + view->iconSize().width() + 2;
            if (!child->isSelected() && row.height() > 0)
                levels[depth].push_back(shown.copy(textLeft, row.top(), shown.width() - textLeft, row.height()));
            walk(child, depth + 1);
        }
    };
    walk(view->invisibleRootItem(), 0);
    return levels;
}

// At 1024 pixels a fifth of the screen cut the reading types and exercises named alike to the
// same text ("Halbseitenbli…" twice): the column grows until every name of a level looks like
// itself, and never past a third of the screen.
TEST_F(MainFrameTest, NoTwoNamesOfOneLevelLookAlike)
{
    const struct {
        const char* language;
        std::vector<std::string> readings, exercises;
    } languages[] = {
        {"Deutsch", {"Halbseitenblindheit links", "Halbseitenblindheit rechts"},
         {"Blicksprung zu Wörtern", "Blicksprung zu Wörtern, große Sprünge"}},
        {"English", {"Hemianopia left", "Hemianopia right"}, {"Eye jumps to words", "Eye jumps to words, large jumps"}},
    };
    for (const int screen : {1024, 1280})
        for (const auto& language : languages) {
            SCOPED_TRACE(std::string(language.language) + " at " + std::to_string(screen));
            m_doc->m_TextProps.RemoveAllAndDelete();
            m_doc->m_DiagSettings.RemoveAllAndDelete();
            for (const std::string& name : language.readings) {
                auto* props = new CTextProp;
                props->m_Name = pellix::FromUtf8(name);
                m_doc->m_TextProps.AddTail(props);
            }
            for (const std::string& name : language.exercises)
                m_doc->m_DiagSettings.AddTail(new CEinstellungenDialog(nullptr, pellix::FromUtf8(name)));
            CTestFrame& frame = MakeFrame(screen);
            frame.MoveWindow(0, 0, screen, 768);
            frame.ShowWindow(SW_SHOW);
            frame.GetLeftView()->BuildTree();
            frame.RecalcLayout();
            int column = 0, minimum = 0;
            frame.m_wndSplitter.GetColumnInfo(0, column, minimum);
            EXPECT_GE(column, MainFrameColumnWidth(screen));
            EXPECT_LE(column, screen / 3);
            for (const auto& [depth, pictures] : NamePictures(*frame.GetLeftView()))
                for (size_t a = 0; a < pictures.size(); ++a)
                    for (size_t b = a + 1; b < pictures.size(); ++b)
                        EXPECT_NE(pictures[a], pictures[b]) << "two names of level " << depth << " look alike";
            frame.DestroyWindow();
            m_pFrame = nullptr;
        }
}

// At 1024 and 1280 pixels a fifth of the screen cut the longer names of the open levels (tooltips
// showed them whole): the column grows to show the longest whole, up to a third of the screen,
// and cuts a name longer than that there.
TEST_F(MainFrameTest, TheColumnShowsTheNamesOfTheOpenLevelsWhole)
{
    const struct {
        const char* name;
        bool whole;
    } readings[] = {
        {"Lesen mit farbigen Silbenbögen", true},
        {"Lesen mit Silbenbögen, farbigen Silben, großem Zeilenabstand und Wortlücken im ganzen Text", false},
    };
    for (const int screen : {1024, 1280})
        for (const auto& reading : readings) {
            SCOPED_TRACE(std::string(reading.name) + " at " + std::to_string(screen));
            m_doc->m_TextProps.RemoveAllAndDelete();
            auto* props = new CTextProp;
            props->m_Name = pellix::FromUtf8(reading.name);
            m_doc->m_TextProps.AddTail(props);
            CTestFrame& frame = MakeFrame(screen);
            frame.MoveWindow(0, 0, screen, 768);
            frame.ShowWindow(SW_SHOW);
            frame.GetLeftView()->BuildTree();
            frame.RecalcLayout();
            QCoreApplication::processEvents();
            int column = 0, minimum = 0;
            frame.m_wndSplitter.GetColumnInfo(0, column, minimum);
            auto* view = qobject_cast<QTreeWidget*>(frame.GetLeftView()->GetTreeCtrl().GetWidget());
            ASSERT_NE(view, nullptr);
            EXPECT_GE(column, MainFrameColumnWidth(screen));
            if (reading.whole) {
                // What the rows shown need, as the view itself measures them.
                EXPECT_GE(view->viewport()->width(), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(0));
                EXPECT_LT(column, screen / 3);
            } else {
                EXPECT_EQ(column, screen / 3);
            }
            frame.DestroyWindow();
            m_pFrame = nullptr;
        }
}

// The learner drags the tree's column wider: the next start keeps that width, whatever the
// names need; a width that does not fit the screen the program starts on is not used.
TEST_F(MainFrameTest, ADraggedColumnWidthIsKeptForTheNextStart)
{
    CTestFrame& first = MakeFrame(1280);
    first.MoveWindow(0, 0, 1280, 768);
    first.ShowWindow(SW_SHOW);
    first.GetLeftView()->BuildTree();
    first.RecalcLayout();
    int before = 0, minimum = 0;
    first.m_wndSplitter.GetColumnInfo(0, before, minimum);
    auto* splitter = qobject_cast<QSplitter*>(first.m_wndSplitter.GetWidget());
    ASSERT_NE(splitter, nullptr);
    QSplitterHandle* bar = splitter->handle(1);
    const QPoint from = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2));
    const QPoint to = from + QPoint(90, 0);
    for (const auto& [type, at, buttons] : {std::tuple{QEvent::MouseButtonPress, from, Qt::MouseButtons(Qt::LeftButton)},
                                            std::tuple{QEvent::MouseMove, to, Qt::MouseButtons(Qt::LeftButton)},
                                            std::tuple{QEvent::MouseButtonRelease, to, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, bar->mapFromGlobal(at), at, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    }
    first.SendMessage(WM_CLOSE);
    pellix::ui::PumpMessages();
    m_pFrame = nullptr; // gone with its window

    for (const auto& [screen, kept] : {std::pair{1280, true}, std::pair{before + 250, false}}) {
        SCOPED_TRACE(screen);
        CTestFrame& next = MakeFrame(screen);
        next.MoveWindow(0, 0, screen, 768);
        next.GetLeftView()->BuildTree();
        next.RecalcLayout();
        int width = 0;
        next.m_wndSplitter.GetColumnInfo(0, width, minimum);
        if (kept) {
            EXPECT_EQ(width, before + 90);
        } else {
            EXPECT_LT(width, before + 90);
        }
        next.DestroyWindow();
        m_pFrame = nullptr;
    }
}

TEST_F(MainFrameTest, MenuLacksTheHelpAndTranslationItemsAlsoAfterALanguageChange)
{
    // An English table in the installation folder, as the program ships one.
    WriteFile(m_base / "en_US.csv", "&Bearbeiten;&Edit\r\nOptionen;Options\r\nL\xF6schen;Delete\r\n");
    CTestFrame& frame = MakeFrame(1024);
    const std::set<UINT> hidden = {ID_HELP_FINDER, ID_CONTEXT_HELP, ID_UEBERSETZUNG_OEFFNEN, ID_HILFSTEXTE_SPEICHERN};
    auto check = [&](const char* when) -> std::set<std::string> {
        std::set<UINT> ids;
        std::set<std::string> texts;
        EXPECT_NE(frame.GetMenu(), nullptr) << when;
        if (!frame.GetMenu())
            return texts;
        CollectIds(frame.GetMenu(), ids, texts);
        for (UINT id : hidden)
            EXPECT_FALSE(ids.count(id)) << when << " " << id;
        for (UINT id : {ID_OPTIONEN, ID_LOESCHEN, ID_UMBENENNEN, ID_STANDARD_WIEDERHERSTELLEN, ID_NACH_OBEN, ID_NACH_UNTEN,
                        ID_HAUSAUFGABE_OEFFNEN, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW})
            EXPECT_TRUE(ids.count(id)) << when << " " << id;
        return texts;
    };
    EXPECT_TRUE(check("created").count("Optionen"));

    // The interface language changes in the options: the menu comes back translated.
    HangBreaker breaker;
    InModal([this] {
        auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(dialog, nullptr);
        auto* box = static_cast<CComboBox*>(dialog->GetDlgItem(1074));
        ASSERT_NE(box, nullptr);
        const int english = box->FindStringExact(-1, m_app->GetLanguageName(LANGUAGE_ENGLISH));
        ASSERT_GE(english, 0);
        box->SetCurSel(english);
        dialog->SendMessage(WM_COMMAND, IDOK);
    });
    frame.SendMessage(WM_COMMAND, ID_OPTIONEN);
    ASSERT_EQ(m_app->GetLanguageInterface(), LANGUAGE_ENGLISH);
    const std::set<std::string> texts = check("after the change");
    EXPECT_TRUE(texts.count("Options"));
    EXPECT_TRUE(texts.count("&Edit"));
    EXPECT_EQ(frame.m_hMenuDefault, frame.GetMenu()->GetSafeHmenu());
    EXPECT_EQ(m_app->m_bNoModalDialog, 1);
}

TEST_F(MainFrameTest, EveryMenuItemHasSomebodyToCarryItOut)
{
    // A menu item nobody handles is greyed whenever its popup opens.
    CTestFrame& frame = MakeFrame(1024);
    ASSERT_NE(frame.GetMenu(), nullptr);
    std::set<UINT> ids;
    std::set<std::string> texts;
    CollectIds(frame.GetMenu(), ids, texts);
    constexpr UINT kExit = 0xE141; // "&Beenden", the platform's exit command
    ASSERT_TRUE(ids.count(kExit));
    for (UINT id : ids) {
        AFX_CMDHANDLERINFO who{nullptr, nullptr};
        EXPECT_TRUE(frame.OnCmdMsg(id, static_cast<int>(CN_COMMAND), nullptr, &who)) << id;
    }

    // "Beenden" ends the program the way closing its window does: the profile is saved.
    const std::filesystem::path profile = m_dir / "Lea.pdt";
    m_doc->SetPathName(profile.string().c_str(), FALSE);
    frame.SendMessage(WM_COMMAND, kExit);
    pellix::ui::PumpMessages();
    m_pFrame = nullptr; // gone with its window
    EXPECT_TRUE(std::filesystem::exists(profile));
}

TEST_F(MainFrameTest, ReplacePaneSwapsOnlyForAnotherClassOrWhenForced)
{
    CTestFrame& frame = MakeFrame(1024);
    CSplitter& splitter = frame.m_wndSplitter;
    struct Step {
        CRuntimeClass* cls;
        BOOL force;
        const char* title;
        BOOL made;
        const char* expectedTitle;
    };
    const Step steps[] = {
        {RUNTIME_CLASS(CHome), FALSE, "Lea", FALSE, "Lea"},           // the same class stays
        {RUNTIME_CLASS(CTestPane), FALSE, "Max", TRUE, "Max"},        // another class comes
        {RUNTIME_CLASS(CTestPane), TRUE, "", TRUE, "PellixTest"},     // forced; no title: the program's
    };
    for (const Step& s : steps) {
        CWnd* before = splitter.GetPane(0, 1);
        const int madeBefore = CTestPane::s_nMade;
        EXPECT_EQ(splitter.ReplacePane(0, 1, s.cls, CSize(10, 10), s.title, s.force), s.made) << s.title;
        auto* view = dynamic_cast<CView*>(splitter.GetPane(0, 1));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetRuntimeClass(), s.cls);
        if (s.made)
            EXPECT_EQ(CTestPane::s_nMade, madeBefore + 1) << s.title; // every step that makes one makes a CTestPane
        else
            EXPECT_EQ(view, before) << s.title;
        EXPECT_EQ(view->GetDocument(), m_doc.get()); // the profile goes on in the new view
        EXPECT_EQ(std::string(m_doc->GetTitle().GetString()), s.expectedTitle);
        // The tree was active and stays so: the switch does not take the focus of commands.
        EXPECT_EQ(frame.GetActiveView(), frame.GetLeftView());
    }

    // When the replaced view was the active one, the new view takes its place.
    frame.SetActiveView(static_cast<CView*>(splitter.GetPane(0, 1)), FALSE);
    ASSERT_TRUE(splitter.ReplacePane(0, 1, RUNTIME_CLASS(CHome), CSize(10, 10), "Lea", FALSE));
    EXPECT_EQ(frame.GetActiveView(), splitter.GetPane(0, 1));
    EXPECT_EQ(splitter.m_bLock, 0);
}

TEST_F(MainFrameTest, CommandsFollowTheirFlagsAndTheRightView)
{
    CTestFrame& frame = MakeFrame(1024);
    const std::pair<UINT, int CMainFrame::*> flagged[] = {{ID_UMBENENNEN, &CMainFrame::m_bCanRename},
                                                          {ID_LOESCHEN, &CMainFrame::m_bCanDelete},
                                                          {ID_NACH_OBEN, &CMainFrame::m_bCanMoveUp},
                                                          {ID_NACH_UNTEN, &CMainFrame::m_bCanMoveDown}};
    for (const auto& [id, flag] : flagged) {
        frame.*flag = 0;
        EXPECT_FALSE(Enabled(id)) << id;
        frame.*flag = 1;
        EXPECT_TRUE(Enabled(id)) << id;
        frame.*flag = 0;
    }
    // The welcome pane neither prints nor previews.
    EXPECT_FALSE(Enabled(ID_FILE_PRINT));
    EXPECT_FALSE(Enabled(ID_FILE_PRINT_PREVIEW));
}

TEST(FramePrintRoute, EnablingAndRoutingFromOneTable)
{
    struct Case {
        const char* view;
        PrintRoute print;
        PrintRoute preview;
    };
    const Case cases[] = {
        {"CLesenRootView", PrintRoute::Request, PrintRoute::Request},
        {"CDruckstationView", PrintRoute::Request, PrintRoute::Request},
        {"CLesenView", PrintRoute::Command, PrintRoute::None},
        {"CHome", PrintRoute::None, PrintRoute::None},
        {"CBookView", PrintRoute::None, PrintRoute::None},
        {nullptr, PrintRoute::None, PrintRoute::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FramePrintRoute(c.view, ID_FILE_PRINT), c.print) << (c.view ? c.view : "none");
        EXPECT_EQ(FramePrintRoute(c.view, ID_FILE_PRINT_PREVIEW), c.preview) << (c.view ? c.view : "none");
        EXPECT_EQ(FramePrintRoute(c.view, ID_LOESCHEN), PrintRoute::None);
    }
}

TEST_F(MainFrameTest, RestoreDefaultsOnAHomeworkKeepsTheProfilesOptions)
{
    CTestFrame& frame = MakeFrame(1024);
    CLeftView* tree = frame.GetLeftView();
    ASSERT_NE(tree, nullptr);
    tree->BuildTree();
    tree->SelectHomeworkRoot();
    ASSERT_EQ(tree->GetItemIconId(tree->GetTopLevelItem(tree->GetTreeCtrl().GetSelectedItem())), kHomeworkNodeKind);

    // A homework of two tasks, each with the settings the learner changed since.
    auto homework = std::make_shared<CBoxtreeDoc>();
    for (const char* name : {"Aufgabe 1", "Aufgabe 2"}) {
        CBoxtreeFrame task;
        task.AddData(CString("Lesen"), "Typ");
        task.AddData(CString("geändert"), "LeseEinstellungenAktuell");
        task.AddData(CString("geändert"), "DiagEinstellungAktuell");
        task.AddData(CString("gegeben"), "LeseEinstellungen");
        homework->m_RootFrame.AddData(task, name);
    }
    homework->m_RootFrame.AddData(CString("Lea"), "PatientID");
    frame.m_pHomework = homework;
    m_doc->m_nPasses = 44;
    m_doc->m_nFontSize = 160;
    m_doc->SetModifiedFlag(FALSE);

    m_messages.QueueAnswer(IDOK);
    frame.SendMessage(WM_COMMAND, ID_STANDARD_WIEDERHERSTELLEN);

    ASSERT_EQ(m_messages.shown().size(), 1u);
    const std::string text = m_messages.shown()[0].text.GetString();
    EXPECT_NE(text.find("\r\nWollen Sie alle Einstellungen auf die Standardwerte zur"), std::string::npos) << text;
    EXPECT_EQ(std::string(m_messages.shown()[0].caption.GetString()), "Hinweis");
    for (POSITION pos = homework->m_RootFrame.GetHeadPosition(); pos;) {
        auto* task = dynamic_cast<CBoxtreeFrame*>(homework->m_RootFrame.GetNext(pos));
        if (!task)
            continue;
        EXPECT_EQ(task->GetAt("LeseEinstellungenAktuell"), nullptr);
        EXPECT_EQ(task->GetAt("DiagEinstellungAktuell"), nullptr);
        EXPECT_NE(task->GetAt("LeseEinstellungen"), nullptr); // what the task was given with stays
    }
    EXPECT_EQ(m_doc->m_nPasses, 44);
    EXPECT_EQ(m_doc->m_nFontSize, 160);
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(MainFrameTest, RestoreDefaultsOnTheProfileAsksAndResets)
{
    CTestFrame& frame = MakeFrame(1024);
    CLeftView* tree = frame.GetLeftView();
    tree->BuildTree();
    m_doc->m_nPasses = 44;
    for (const int answer : {IDCANCEL, IDOK}) {
        m_messages.Clear();
        m_messages.QueueAnswer(answer);
        frame.SendMessage(WM_COMMAND, ID_STANDARD_WIEDERHERSTELLEN);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(std::string(m_messages.shown()[0].text.GetString()),
                  "Wollen Sie alle Einstellungen auf die Standardwerte zur\xFC" "cksetzen?");
        MSG msg{};
        const BOOL refresh = PeekMessage(&msg, tree->m_hWnd, WM_TREEREFRESH, WM_TREEREFRESH, PM_REMOVE);
        if (answer == IDCANCEL) {
            EXPECT_EQ(m_doc->m_nPasses, 44);
            EXPECT_FALSE(refresh);
        } else {
            EXPECT_NE(m_doc->m_nPasses, 44);
            EXPECT_TRUE(m_doc->IsModified());
            EXPECT_TRUE(refresh);
            EXPECT_EQ(msg.wParam, 0u);
        }
    }
}

// Enter on a question that would wipe the learner's progress or settings answers Cancel: the
// real box, the key sent to the widget that has the focus in it.
TEST_F(MainFrameTest, EnterOnAQuestionThatWipesKeepsEverything)
{
    CTestFrame& frame = MakeFrame(1024);
    CLeftView* tree = frame.GetLeftView();
    tree->BuildTree();
    pellix::ui::PumpMessages(); // what the tree posts itself, before real boxes show
    pellix::ui::QtMessageSink boxes;
    pellix::ScopedMessageSink real(&boxes);
    m_doc->m_nPasses = 44;
    const struct {
        const char* what;
        UINT command;
    } cases[] = {{"Standard wiederherstellen", ID_STANDARD_WIEDERHERSTELLEN}, {"Alles zur\xFC" "cksetzen", ID_FILE_NEW}};
    for (const auto& c : cases) {
        bool asked = false;
        HangBreaker breaker;
        InModal([&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr) << c.what;
            asked = true;
            QWidget* focus = QApplication::focusWidget();
            if (!focus || !box->isAncestorOf(focus))
                focus = box->focusWidget() ? box->focusWidget() : box;
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(focus, &key);
            }
            if (box->isVisible()) { // Enter did nothing: closed here so that the test goes on
                ADD_FAILURE() << c.what << ": Enter left the question open";
                box->close();
            }
        });
        frame.SendMessage(WM_COMMAND, c.command);
        EXPECT_TRUE(asked) << c.what;
        EXPECT_EQ(m_doc->m_nPasses, 44) << c.what;
        MSG msg{};
        for (UINT message : {WM_TREEREFRESH, WM_TREECOMMAND})
            EXPECT_FALSE(PeekMessage(&msg, tree->m_hWnd, message, message, PM_REMOVE)) << c.what << " " << message;
    }
}

TEST_F(MainFrameTest, HandedOverHomeworkIsReadAndDeleted)
{
    CTestFrame& frame = MakeFrame(1024);
    const CString key = "SOFTWARE\\Morvath Applications\\PellixTest";
    frame.GetStatusBar()->SetText("alt", 0, 0);
    {
        CRegKey user;
        ASSERT_EQ(user.Create(HKEY_CURRENT_USER, key), ERROR_SUCCESS);
        ASSERT_EQ(user.SetStringValue("HaToOpen", "/media/stick/Lea.hal"), ERROR_SUCCESS);
    }
    frame.SendMessage(WM_FRAMECOMMAND, 0, 0);

    CLeftView* tree = frame.GetLeftView();
    EXPECT_EQ(std::string(tree->m_strChosenHomework.GetString()), "/media/stick/Lea.hal");
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, tree->m_hWnd, WM_TREECOMMAND, WM_TREECOMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    CRegKey user;
    ASSERT_EQ(user.Open(HKEY_CURRENT_USER, key, KEY_READ), ERROR_SUCCESS);
    char buffer[300] = {};
    ULONG chars = sizeof buffer;
    EXPECT_NE(user.QueryStringValue("HaToOpen", buffer, &chars), ERROR_SUCCESS); // gone
    EXPECT_EQ(std::string(frame.GetStatusBar()->GetText(0).GetString()), ""); // status line cleared

    // Without a value nothing reaches the tree.
    tree->m_strChosenHomework = "";
    frame.SendMessage(WM_FRAMECOMMAND, 0, 0);
    EXPECT_TRUE(tree->m_strChosenHomework.IsEmpty());
    EXPECT_FALSE(PeekMessage(&msg, tree->m_hWnd, WM_TREECOMMAND, WM_TREECOMMAND, PM_REMOVE));
}

TEST_F(MainFrameTest, StatusTextsLanguageChoiceAndNetworkEnd)
{
    CTestFrame& frame = MakeFrame(1024);
    CLeftView* tree = frame.GetLeftView();
    MSG msg{};

    // 100: a status text by string id, as the syllable library posts it while loading.
    frame.SendMessage(WM_FRAMECOMMAND, 100, 61564);
    EXPECT_EQ(std::string(frame.GetStatusBar()->GetText(0).GetString()), "Punkte");
    frame.SendMessage(WM_FRAMECOMMAND, 999, 0); // other codes do nothing
    EXPECT_EQ(std::string(frame.GetStatusBar()->GetText(0).GetString()), "Punkte");

    // 200: the language strip's choice becomes the content language; the tree rebuilds.
    frame.SendMessage(WM_FRAMECOMMAND, 200, LANGUAGE_ENGLISH);
    EXPECT_EQ(m_app->GetLanguageKontent(), LANGUAGE_ENGLISH);
    ASSERT_TRUE(PeekMessage(&msg, tree->m_hWnd, WM_TREECOMMAND, WM_TREECOMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 20u);

    // The network's end request waits while one of our dialogs runs, else says why and closes.
    const CString reason = "Der Server wird beendet.";
    m_app->m_bNoModalDialog = 0;
    frame.SendMessage(WM_NETWORKQUIT, 0, reinterpret_cast<LPARAM>(&reason));
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_FALSE(PeekMessage(&msg, frame.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    m_app->m_bNoModalDialog = 1;
    const HWND hwnd = frame.m_hWnd;
    frame.SendMessage(WM_NETWORKQUIT, 0, reinterpret_cast<LPARAM>(&reason));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(std::string(m_messages.shown()[0].text.GetString()), "Der Server wird beendet.");
    EXPECT_EQ(std::string(m_messages.shown()[0].caption.GetString()), "Fehler");
    EXPECT_FALSE(::IsWindow(hwnd)) << "closed once the box is answered";
    m_pFrame = nullptr; // gone with its window
}

TEST_F(MainFrameTest, NetworkCommandsReachTheTree)
{
    CTestFrame& frame = MakeFrame(1024);
    CLeftView* tree = frame.GetLeftView();
    const std::filesystem::path profile = m_dir / "Lea.pdt";
    m_doc->SetPathName(profile.string().c_str(), FALSE);
    struct Case {
        const char* text;
        bool halExists;
        const char* chosen; // null: untouched
        int treeCommand;    // -1: none
    };
    const std::string hal = (m_dir / "Lea.hal").string();
    const Case cases[] = {
        {"SET_HAUSAUFGABE*/media/stick/Max.hal", false, "/media/stick/Max.hal", 0},
        {"LOAD_HAUSAUFGABE", false, "", 0},
        {"LOAD_HAUSAUFGABE", true, hal.c_str(), 0},
        {"LOAD_TEXTE", false, nullptr, 2},
        {"UNBEKANNT*x", false, nullptr, -1},
    };
    frame.SendMessage(WM_NETWORKCOMMAND, 0, 0); // a null text is ignored
    for (const Case& c : cases) {
        if (c.halExists)
            WriteFile(m_dir / "Lea.hal", "x");
        tree->m_strChosenHomework = "vorher";
        const CString text = c.text;
        frame.SendMessage(WM_NETWORKCOMMAND, 0, reinterpret_cast<LPARAM>(&text));
        EXPECT_EQ(std::string(tree->m_strChosenHomework.GetString()), c.chosen ? c.chosen : "vorher") << c.text;
        MSG msg{};
        const BOOL posted = PeekMessage(&msg, tree->m_hWnd, WM_TREECOMMAND, WM_TREECOMMAND, PM_REMOVE);
        EXPECT_EQ(posted != FALSE, c.treeCommand >= 0) << c.text;
        if (posted) {
            EXPECT_EQ(static_cast<int>(msg.wParam), c.treeCommand) << c.text;
        }
        std::filesystem::remove(m_dir / "Lea.hal");
    }
    // The server asks for the logon broadcast: the frame posts it to itself.
    const CString login = "SEND_LOGIN_NAME";
    frame.SendMessage(WM_NETWORKCOMMAND, 0, reinterpret_cast<LPARAM>(&login));
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, frame.m_hWnd, WM_FRAMECOMMAND, WM_FRAMECOMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 201u);
}

TEST_F(MainFrameTest, ClosingSavesTheProfile)
{
    CTestFrame& frame = MakeFrame(1024);
    const std::filesystem::path profile = m_dir / "Lea.pdt";
    m_doc->SetPathName(profile.string().c_str(), FALSE);
    m_doc->m_nPasses = 41;
    frame.SendMessage(WM_CLOSE);
    pellix::ui::PumpMessages();
    m_pFrame = nullptr; // gone with its window
    ASSERT_TRUE(std::filesystem::exists(profile));
    CPellixDoc reread;
    reread.m_bAutoDelete = FALSE;
    ASSERT_TRUE(reread.OnOpenDocument(profile.string().c_str()));
    EXPECT_EQ(reread.m_nPasses, 41);
}

TEST_F(MainFrameTest, ThreeDeviceNoticesGiveOneSearchAfterTheLast)
{
    pellix::ui::VirtualClock clock;
    CTestFrame& frame = MakeFrame(1024, RUNTIME_CLASS(CCountingTree));
    auto* tree = dynamic_cast<CCountingTree*>(frame.GetLeftView());
    ASSERT_NE(tree, nullptr);
    tree->m_nSearches = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            clock.Advance(50);
        frame.PostMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        clock.Settle();
    }
    EXPECT_EQ(tree->m_nSearches, 0);
    clock.Advance(199);
    EXPECT_EQ(tree->m_nSearches, 0); // 199 ms after the last notice
    clock.Advance(1);
    EXPECT_EQ(tree->m_nSearches, 1);
    clock.Advance(1000);
    EXPECT_EQ(tree->m_nSearches, 1); // one search, not one per notice
}

} // namespace
