// One interface language: the whole program offscreen, walked as a learner opens it (every node
// of the tree with its pane, the menus, the options, the print station with Qt's print and
// preview dialogs, a homework with its panes, the reading pane, the reading window with its bar,
// the question and reward dialogs and the picture, the about box), collecting every text a
// person can see: window titles, labels and buttons, list, tree, table, tab and combo entries,
// read-only text fields, tool tips and message boxes. In English none may be a German text of the translation table whose
// English differs, nor hold a German phrase of it; in German none may be an English text of the
// table, and Qt's own dialogs speak German too.
#include "pellix/reading/tests/ReadingRoadFixture.h"

#include "core/classes/app/Languages.h"
#include "core/classes/app/Translation.h"
#include "pagewell/LeisteSettings.h"
#include "pagewell/LesenLeiste.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "platform/base/Paths.h"
#include "platform/ui/FileCommandIds.h"
#include "platform/ui/ToolTipCtrl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>

#include <fstream>
#include <map>
#include <sstream>

namespace reading_road {
namespace {

// The English table as the program reads it: German -> English where they differ.
struct Table {
    std::map<std::string, std::string> english;
    std::set<std::string> german;       // every German text of the table
    std::set<std::string> translations; // every English text that differs from its German
    // Languages are named in their own language wherever they are offered ("Deutsch", "English").
    std::set<std::string> languageNames;
};

Table ReadTable()
{
    Table table;
    std::ifstream in(fs::path(pellix::paths::ProgramDir()) / "en_US.csv", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    pellix::core::ParseTranslationTable(text, [&](const CString& g, const CString& t) {
        const std::string german(pellix::core::UnescapeTranslationText(g).View());
        const std::string english(pellix::core::UnescapeTranslationText(t).View());
        table.german.insert(german);
        if (english.empty() || english == german || english == pellix::core::kTranslationKeepGerman ||
            english == pellix::core::kTranslationSilent)
            return;
        table.english[german] = english;
        table.translations.insert(english);
    });
    for (LANGUAGES_TYPE lang = LANGUAGE_GERMAN; lang < LANGUAGE_ALL; lang++)
        table.languageNames.insert(std::string(pellix::core::LanguageDisplayName(lang).View()));
    return table;
}

std::string Trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A shown text and the window it was seen in.
struct Shown {
    std::string where;
    std::string text; // Windows-1252, as the program's texts are
};

class Collector {
public:
    void Add(const std::string& where, const QString& text)
    {
        if (!text.trimmed().isEmpty())
            m_shown.push_back({where, std::string(pellix::FromUtf8(text.toStdString()).View())});
    }

    void AddModel(const std::string& where, QAbstractItemModel* model, const QModelIndex& parent = {})
    {
        if (!model)
            return;
        for (int row = 0; row < model->rowCount(parent); ++row)
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                Add(where, model->data(index, Qt::DisplayRole).toString());
                Add(where, model->data(index, Qt::ToolTipRole).toString());
                if (column == 0)
                    AddModel(where, model, index);
            }
    }

    void AddActions(const std::string& where, const QList<QAction*>& actions)
    {
        for (QAction* action : actions) {
            Add(where, action->text());
            if (action->toolTip() != QString(action->text()).remove('&'))
                Add(where, action->toolTip());
            if (action->menu())
                AddActions(where, action->menu()->actions());
        }
    }

    // A top-level window with every visible widget in it; the program's dialogs and views also
    // answer their controls' tool tips.
    void AddWindow(QWidget* top)
    {
        Add(Where(top), top->windowTitle());
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.prepend(top);
        for (QWidget* w : widgets) {
            if (!w->isVisible())
                continue;
            const std::string where = Where(w);
            Add(where, w->toolTip());
            if (auto* label = qobject_cast<QLabel*>(w))
                Add(where, label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                Add(where, button->text());
            if (auto* group = qobject_cast<QGroupBox*>(w))
                Add(where, group->title());
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < combo->count(); ++i)
                    Add(where, combo->itemText(i));
                if (combo->isEditable())
                    Add(where, combo->currentText());
            }
            if (auto* tabs = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < tabs->count(); ++i) {
                    Add(where, tabs->tabText(i));
                    Add(where, tabs->tabToolTip(i));
                }
            if (auto* header = qobject_cast<QHeaderView*>(w)) {
                if (header->model())
                    for (int i = 0; i < header->count(); ++i)
                        Add(where, header->model()->headerData(i, header->orientation()).toString());
            } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
                AddModel(where, view->model());
            }
            if (auto* bar = qobject_cast<QMenuBar*>(w))
                AddActions(where, bar->actions());
            if (auto* tools = qobject_cast<QToolBar*>(w))
                AddActions(where, tools->actions());
            if (auto* edit = qobject_cast<QTextEdit*>(w); edit && edit->isReadOnly())
                Add(where, edit->toPlainText());
            if (auto* edit = qobject_cast<QPlainTextEdit*>(w); edit && edit->isReadOnly())
                Add(where, edit->toPlainText());
            if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isReadOnly())
                Add(where, edit->text());
            AddToolTips(where, CWnd::FromWidget(w));
        }
    }

    void AddText(const std::string& where, const CString& text)
    {
        if (!text.IsEmpty())
            m_shown.push_back({where, std::string(text.View())});
    }

    const std::vector<Shown>& shown() const { return m_shown; }
    std::set<std::string> windows() const
    {
        std::set<std::string> names;
        for (const Shown& s : m_shown)
            names.insert(s.where);
        return names;
    }

private:
    // The pane or dialog a widget belongs to (the top window's class when none).
    static std::string Where(QWidget* w)
    {
        for (QWidget* at = w; at; at = at->parentWidget()) {
            CWnd* wnd = CWnd::FromWidget(at);
            if (wnd && wnd->GetWidget() != at)
                wnd = nullptr; // a toolkit widget inside a window of the program
            if (wnd && (wnd->IsKindOf(RUNTIME_CLASS(CView)) || wnd->IsKindOf(RUNTIME_CLASS(CDialog)) || at->isWindow()))
                return wnd->GetRuntimeClass()->m_lpszClassName;
            if (!wnd && at->isWindow())
                return at->metaObject()->className();
        }
        return "?";
    }

    // The tips a dialog or view gives its controls when the mouse rests on them.
    void AddToolTips(const std::string& where, CWnd* owner)
    {
        if (!owner || !owner->m_hWnd || !(owner->IsKindOf(RUNTIME_CLASS(CDialog)) || owner->IsKindOf(RUNTIME_CLASS(CView))))
            return;
        for (CWnd* child = owner->GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT)) {
            if (!child->IsWindowVisible())
                continue;
            TOOLINFO tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = owner->m_hWnd;
            tool.uId = reinterpret_cast<UINT_PTR>(child->m_hWnd);
            tool.uFlags = TTF_IDISHWND;
            const CString tip = pellix::ui::AskToolTipText(nullptr, tool);
            AddText(where, tip);
        }
    }

    std::vector<Shown> m_shown;
};

// The texts a shown text offers for comparison: itself and each of its lines.
std::vector<std::string> Candidates(const std::string& text)
{
    std::vector<std::string> out{text, Trimmed(text)};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        out.push_back(Trimmed(line));
    return out;
}

// A German phrase of the table inside a longer English text ("The Hausaufgabe vom ...").
bool IsPhrase(const std::string& german)
{
    return german.size() >= 12 && german.find(' ') != std::string::npos;
}

class InterfaceLanguageTest : public ReadingRoadTest {
protected:
    void SetUp() override
    {
        ReadingRoadTest::SetUp();
        m_table = ReadTable();
        ASSERT_GT(m_table.english.size(), 100u) << "the English table beside the program";
    }

    // Closes every modal dialog that shows up while the walk goes on, after taking its texts.
    void CloseDialogsAsTheyShow(bool on)
    {
        if (!on) {
            m_closer.reset();
            return;
        }
        m_closer = std::make_unique<QTimer>();
        QObject::connect(m_closer.get(), &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            m_collector.AddWindow(modal);
            ShotNow("dialog-" + std::to_string(++m_shotCount));
            if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(modal)))
                dialog->EndDialog(IDCANCEL);
            else if (auto* qt = qobject_cast<QDialog*>(modal))
                qt->reject();
        });
        m_closer->start(0);
    }

    void CollectMain() { m_collector.AddWindow(m_app->m_pMainWnd->GetWidget()); }

    void SelectEveryNode(HTREEITEM parent)
    {
        for (HTREEITEM node = parent ? Tree().GetChildItem(parent) : Tree().GetRootItem(); node;
             node = Tree().GetNextSiblingItem(node)) {
            Tree().Expand(node, TVE_EXPAND);
            Select(node);
            CollectMain();
            if (!parent)
                ShotNow("pane-" + std::to_string(++m_shotCount));
            SelectEveryNode(node);
        }
    }

    // A reading from "Jetzt üben" with the bar open at the start: every window of the run is
    // looked at once it is painted and answered as a learner answers it.
    void Read()
    {
        Watcher watcher;
        ASSERT_TRUE(watcher.CreateEx(0, nullptr, "watcher", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        std::set<std::string> seen, looked;
        int ticks = 0;
        watcher.onTick = [&] {
            ++ticks;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                CWnd* wnd = CWnd::FromWidget(top);
                if (!wnd || !wnd->GetRuntimeClass())
                    continue;
                // The picture dialog has no run-time class of its own.
                const std::string name = dynamic_cast<CShowPictureDialog*>(wnd) ? "CShowPictureDialog"
                                                                                 : wnd->GetRuntimeClass()->m_lpszClassName;
                // Looked at on the second tick it shows, when its texts are set.
                if (seen.insert(name + "-first").second)
                    continue;
                if (seen.insert(name).second) {
                    m_collector.AddWindow(top);
                    looked.insert(name);
                    ShotNow("reading-" + name);
                }
                if (auto* bar = dynamic_cast<CLesenLeiste*>(wnd)) {
                    bar->SendMessage(WM_COMMAND, MAKEWPARAM(CLesenLeiste::kIdStart, BN_CLICKED),
                                     reinterpret_cast<LPARAM>(bar->GetDlgItem(CLesenLeiste::kIdStart)->GetSafeHwnd()));
                } else if (auto* question = dynamic_cast<CFragenDialog*>(wnd)) {
                    const UINT id = CFragenDialog::kFirstAnswer;
                    if (CWnd* answer = question->GetDlgItem(static_cast<int>(id)); answer && answer->IsWindowVisible())
                        question->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(answer->GetSafeHwnd()));
                    seen.erase(name);
                    seen.erase(name + "-first");
                } else if (auto* picture = dynamic_cast<CShowPictureDialog*>(wnd)) {
                    picture->EndDialog(IDCANCEL);
                } else if (auto* reading = dynamic_cast<CLesenReadOnly2*>(wnd); reading && reading->GetNWort() == 0) {
                    reading->PostMessage(WM_COMMAND, IDCANCEL, 0);
                }
            }
            if (ticks > 6000)
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(top)); dialog && top->isVisible())
                        dialog->EndDialog(-7);
        };
        watcher.SetTimer(1, 100, nullptr);
        m_clock->RunWhenIdle(true);
        CWnd* start = View()->GetDlgItem(CLesenView::kStart);
        View()->SendMessage(WM_COMMAND, MAKEWPARAM(CLesenView::kStart, BN_CLICKED), reinterpret_cast<LPARAM>(start->GetSafeHwnd()));
        m_clock->RunWhenIdle(false);
        watcher.KillTimer(1);
        watcher.DestroyWindow();
        for (const char* shown : {"CLesenReadOnly2", "CLesenLeiste", "CFragenDialog", "CLesenBelohnung", "CShowPictureDialog"})
            EXPECT_TRUE(looked.count(shown)) << shown << " was not seen";
    }

    // Starts the program in that interface language and opens every part of it.
    void Walk(LANGUAGES_TYPE language)
    {
        const fs::path stick = m_dir / "stick";
        fs::create_directories(stick);
        SetEnv("PELLIX_EXTRA_VOLUMES", stick);
        MachineKey().SetDWORDValue("SpracheInterface", static_cast<DWORD>(language));
        MachineKey().SetDWORDValue("SpracheKontent", static_cast<DWORD>(language));
        const fs::path library = fs::path(pellix::paths::ProgramDir()).parent_path() / "library/image";
        ASSERT_TRUE(fs::is_directory(library)) << "the demo library is built with the program";
        const fs::path documents = m_dir / "home/Documents/Morvath/Pellix";
        fs::create_directories(documents);
        fs::copy(library, documents, fs::copy_options::recursive);
        std::vector<ChapterFixture> chapters;
        CBook book = MakeBook(chapters);
        // The book's answers are its own words, in no table.
        if (CTextFragenMap* questions = book.GetFrage(INT_PTR{0}))
            for (const char* key : {"1", "2"})
                if (CTextFrage* question = nullptr; questions->Lookup(key, question) && question) {
                    question->antworten.RemoveAll();
                    question->antworten.AddTail("Wuff");
                    question->antworten.AddTail("Miau");
                    question->m_strAntwortRichtig = "Wuff";
                }
        ASSERT_TRUE(Start());
        ::reading::SetOpenAtStartup(1);
        ASSERT_EQ(m_app->GetLanguageInterface(), language);
        InstallBook(book, chapters);
        WriteTextsIni();
        Profile()->m_nPoints = 6;

        // The reading first: a homework task opened later keeps the learner at the homework.
        const HTREEITEM readingNode = ReadingNode();
        ASSERT_NE(readingNode, nullptr) << "a reading type in the tree";
        ASSERT_TRUE(Select(readingNode)) << pellix::ToUtf8(Tree().GetItemText(readingNode));
        const HTREEITEM chapter = ChapterItem("Tiere", "Der Hund");
        ASSERT_NE(chapter, nullptr);
        ASSERT_TRUE(View()->GetBookTree().SelectItem(chapter));
        CollectMain();
        Read();
        ::reading::SetOpenAtStartup(0);

        // A homework on the stick, found by the search the learner starts.
        WriteHomework(stick / "Hausaufgabe.hal", book, chapters, false);
        CloseDialogsAsTheyShow(true);
        Left().SendMessage(WM_TREECOMMAND, 0, 0);
        pellix::ui::PumpMessages();
        EXPECT_NE(HomeworkNode(stick / "Hausaufgabe.hal"), nullptr);
        // Qt's own print dialogs, as the print station and the reading pane open them.
        {
            QPrinter printer;
            QPrintPreviewDialog preview(&printer, m_app->m_pMainWnd->GetWidget());
            preview.exec();
            QPrintDialog print(&printer, m_app->m_pMainWnd->GetWidget());
            print.exec();
        }
        m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_OPTIONEN);
        // The about box with the machine's report (its rows are the system's own labels).
        m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_APP_ABOUT);
        SelectEveryNode(nullptr);
        CloseDialogsAsTheyShow(false);
        // A session whose profile is not stored says so when something should go into the bin.
        {
            const CString profile = Profile()->m_strPathName;
            Profile()->m_strPathName.Empty();
            EXPECT_FALSE(Profile()->SaveNow());
            Profile()->m_strPathName = profile;
        }

        // The message boxes the walk brought up.
        for (const auto& box : m_messages.shown()) {
            m_collector.AddText("MessageBox", box.text);
            m_collector.AddText("MessageBox", box.caption);
        }

        // For a person to read through: PELLIX_TEST_TEXTS names a file that gets every text seen.
        if (const char* file = std::getenv("PELLIX_TEST_TEXTS"); file && *file) {
            std::ofstream out(file, std::ios::app);
            for (const Shown& shown : m_collector.shown())
                out << shown.where << "\t" << pellix::ToUtf8(CString(shown.text.c_str())) << "\n";
        }

        const std::set<std::string> windows = m_collector.windows();
        for (const char* pane : {"CMainFrame", "CHome", "CLesenRootView", "CLesenView", "CDruckstationView", "CHaHomeView",
                                 "CListEditorView", "CTrashFormView", "COptionDialog", "CAboutDlg", "QPrintPreviewDialog",
                                 "QPrintDialog"})
            EXPECT_TRUE(windows.count(pane)) << pane << " was not walked";
    }

    // Under Xvfb with PELLIX_TEST_SHOTS set, the screen as it is (see Shot).
    void ShotNow(const std::string& name)
    {
        if (!std::getenv("PELLIX_TEST_SHOTS"))
            return;
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        Shot(name.c_str());
    }

    Table m_table;
    Collector m_collector;
    int m_shotCount = 0;
    std::unique_ptr<QTimer> m_closer;
};

TEST_F(InterfaceLanguageTest, TheEnglishInterfaceShowsNoGermanTextOfTheTable)
{
    Walk(LANGUAGE_ENGLISH);
    std::set<std::string> reported;
    for (const Shown& shown : m_collector.shown()) {
        for (const std::string& text : Candidates(shown.text)) {
            auto found = m_table.english.find(text);
            if (found != m_table.english.end() && !m_table.translations.count(text) && !m_table.languageNames.count(text) &&
                reported.insert(text).second)
                ADD_FAILURE() << shown.where << " shows \"" << pellix::ToUtf8(CString(text.c_str())) << "\", in English \""
                              << pellix::ToUtf8(CString(found->second.c_str())) << "\"";
        }
        for (const auto& [german, english] : m_table.english)
            if (IsPhrase(german) && !m_table.languageNames.count(german) && shown.text.find(german) != std::string::npos &&
                shown.text.find(english) == std::string::npos && reported.insert(shown.text).second)
                ADD_FAILURE() << shown.where << " shows the German \"" << pellix::ToUtf8(CString(german.c_str()))
                              << "\" in \"" << pellix::ToUtf8(CString(shown.text.c_str())) << "\"";
    }
}

TEST_F(InterfaceLanguageTest, TheGermanInterfaceShowsNoEnglishTextOfTheTableNorOfQt)
{
    Walk(LANGUAGE_GERMAN);
    std::set<std::string> reported;
    for (const Shown& shown : m_collector.shown())
        for (const std::string& text : Candidates(shown.text))
            if (m_table.translations.count(text) && !m_table.german.count(text) && !m_table.languageNames.count(text) &&
                reported.insert(text).second)
                ADD_FAILURE() << shown.where << " shows the English \"" << pellix::ToUtf8(CString(text.c_str())) << "\"";

    // Qt's print preview speaks German when the system has Qt's German catalogue.
    if (!fs::exists(fs::path(QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()) / "qtbase_de.qm"))
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    for (const Shown& shown : m_collector.shown())
        if (shown.where == "QPrintPreviewDialog" || shown.where == "QPrintDialog")
            for (const char* english : {"Print", "Page setup", "Close", "Zoom in", "Zoom out", "Next page", "Previous page",
                                        "First page", "Last page", "Portrait", "Landscape", "Print Preview"})
                EXPECT_NE(shown.text, english) << shown.where << " shows Qt's English";
}

} // namespace
} // namespace reading_road
