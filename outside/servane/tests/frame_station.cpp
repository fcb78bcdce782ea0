// A workstation running the real program offscreen: the application object, its main frame and
// tree on a scratch home and registry, in network mode with libservane.so. Arguments: the scratch
// home, the server's shared folder ("ServerPath", its "Dokumente" the shared documents), the
// profiles to pick at the logon (see AnswerLogonDialog) and, optionally, the interface language's
// number (German otherwise). The database role comes from PGUSER, the server from
// PELLIX_TEST_PG_HOST; without it, the server and the folders come from the home's
// registry/machine.reg. What the logon dialog shows comes before "ready".
//
// Lines written unasked: "msg frame <number - WM_USER> <text>" once the frame has handled a
// message servane posted, "msg box <caption>|<text>" for each message box (answered with its
// default button), "msg file <title>" for each file dialog (answered with the proposed name in
// the home's folder "elsewhere") and "msg ended" when the program has ended. Commands, one a line, fields
// separated by tabs, each answered by "ok ...":
//   broadcast <message> <target>  the program's own broadcast            -> ok <result>
//   homework <path>               writes a small homework file there     -> ok <1 when written>
//   tree <path>                   once posted messages ran               -> ok <path in the tree 0|1> <chosen homework>
//   options                       opens the options dialog               -> ok <dialog-free flag>, once it shows
//   endmodal                      cancels the dialog that runs           -> ok <boxes shown so far>, at once
//   lock <name>                   the program's lock of a shared resource -> ok <result> <buffer>
//   editlist <name>               the word-list editor's pane shown, the list chosen and "Wortliste
//                                 bearbeiten" clicked -> ok <1 <words shown, |-separated> when its
//                                 editor is up, else 0>, once it is up or a message came instead
//   newlist <name>                the pane's "Neue Wortliste" clicked and the name given -> ok as editlist
//   words <word>...               the words typed after those the editor shows, then OK -> ok <boxes
//                                 shown so far>, once the editor and the save are over
//   chapter <book> <text>         an own book of that title in the shared texts, its pane shown,
//                                 "Kapitel hinzufügen" clicked and the text typed into the chapter
//                                 editor                              -> ok, once typed
//   dialogok                      OK in the dialog that runs          -> ok <its text field>, after OK ran
//   saverequest                   the session manager's request to save   -> ok <1 when all was saved>
//   sessionend                    the desktop session ends, as a logout's signal ends it -> ok, at once
//   lostdisplay                   the display is lost (Qt's words for it) -> ok, at once; the program
//                                 ends there without "msg ended"
#include "boxtree/BoxtreeDoc.h"
#include "core/classes/text/TextProp.h"
#include "outside/diagnose/ListDialogs.h"
#include "outside/diagnose/WortListeEditor.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/EditorIds.h"
#include "craftbay/TextEditorDlg.h"
#include "pellix/books/BookView.h"
#include "outside/servane/tests/StationIo.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/PellixApp.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/tree/LeftView.h"
#include "pellix/tree/TreeNodes.h"
#include "pellix/wordlists/ListEditorView.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using servane_testing::Say;

namespace {

class StationSink : public pellix::MessageSink {
public:
    int MessageBox(HWND, const CString& text, const CString& caption, UINT nType) override
    {
        ++m_shown;
        std::string line = std::string(caption.GetString()) + "|" + text.GetString();
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        Say("msg box " + line);
        return pellix::DefaultButton(nType);
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    int Shown() const { return m_shown; }

private:
    int m_shown = 0;
};

// File dialogs are answered with the proposed file's name in the station's folder "elsewhere";
// at the session's end, as the program's own, with nothing.
class StationFiles : public pellix::ui::ScriptedDialogSink {
public:
    explicit StationFiles(fs::path folder) : m_folder(std::move(folder)) {}
    std::optional<CString> FileDialog(HWND, const pellix::ui::FileDialogRequest& request) override
    {
        Say("msg file " + std::string(request.title.GetString()));
        if (pellix::ui::SessionEnding())
            return std::nullopt;
        const std::string proposed = request.initialPath.GetString();
        const size_t slash = proposed.find_last_of("/\\");
        return CString((m_folder / proposed.substr(slash == std::string::npos ? 0 : slash + 1)).c_str());
    }

private:
    fs::path m_folder;
};

} // namespace

// The program's frame, telling what it was sent once it has handled it.
class CStationFrame : public CMainFrame {
    DECLARE_DYNCREATE(CStationFrame)
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_NETWORKQUIT && message != WM_NETWORKCOMMAND)
            return CMainFrame::WindowProc(message, wParam, lParam);
        const auto* text = reinterpret_cast<const CString*>(lParam);
        const std::string copy = text ? text->GetString() : "";
        const LRESULT result = CMainFrame::WindowProc(message, wParam, lParam);
        Say("msg frame " + std::to_string(message - WM_USER) + " " + copy);
        return result;
    }
};
IMPLEMENT_DYNCREATE(CStationFrame, CMainFrame)

namespace {

class StationApp : public CPellixApp {
public:
    BOOL InitInstance() override
    {
        m_pDocTemplate = new CSingleDocTemplate(128, RUNTIME_CLASS(CPellixDoc), RUNTIME_CLASS(CStationFrame),
                                                RUNTIME_CLASS(CLeftView));
        AddDocTemplate(m_pDocTemplate);
        return CPellixApp::InitInstance();
    }
};

// A homework file with one reading task, as the other edition writes it.
bool WriteHomework(const std::string& path)
{
    namespace hw = pellix::homework;
    CBoxtreeDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.OnNewDocument();
    CBoxtreeFrame& root = doc.m_RootFrame;
    root.AddData(CString("2.7.69"), hw::kKeyVersionCorvane);
    CBoxtreeFrame settings, task;
    CTextProp().SetToFrame(settings);
    task.AddData(settings, hw::kKeyReadingSettings);
    root.AddData(task, "Lesen");
    root.SetCheckSumme();
    return doc.OnSaveDocument(path.c_str(), FALSE, FALSE);
}

// The places of a workstation of its own: home, XDG folders, registry, and an installation
// prefix whose library folder holds servane.
bool MakePlaces(const fs::path& home)
{
    std::error_code ec;
    for (const char* folder : {".config", ".local/share", ".cache", "registry", "prefix/lib", "elsewhere"})
        fs::create_directories(home / folder, ec);
    fs::create_directories(home / "runtime", ec);
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace, ec);
    if (!fs::exists(home / "prefix/lib/pellix"))
        fs::create_directory_symlink(SERVANE_DIR, home / "prefix/lib/pellix", ec);
    const std::pair<const char*, fs::path> places[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home / ".config"},
        {"XDG_DATA_HOME", home / ".local/share"},
        {"XDG_CACHE_HOME", home / ".cache"},
        {"XDG_RUNTIME_DIR", home / "runtime"},
        {"PELLIX_REGISTRY_DIR", home / "registry"},
        {"PELLIX_PREFIX", home / "prefix"},
    };
    for (const auto& [name, value] : places)
        ::setenv(name, value.c_str(), 1);
    return !ec;
}

// Without PELLIX_TEST_PG_HOST the server and the folders are those the home's machine.reg names,
// as an administrator wrote it (the README's test), and the server path argument is not read.
bool SetMachineValues(const std::string& serverPath, DWORD language)
{
    const char* host = std::getenv("PELLIX_TEST_PG_HOST");
    CRegKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications\\Pellix") != ERROR_SUCCESS ||
        key.SetDWORDValue("SpracheInterface", language) != ERROR_SUCCESS ||
        key.SetDWORDValue("SpracheKontent", 7) != ERROR_SUCCESS)
        return false;
    return !host || (key.SetStringValue("Server", host) == ERROR_SUCCESS &&
                     key.SetStringValue("ServerPath", serverPath.c_str()) == ERROR_SUCCESS &&
                     key.SetStringValue("DocumentPath", (serverPath + "/Dokumente").c_str()) == ERROR_SUCCESS);
}

// "1 <the words the list editor shows, |-separated>" while it is up, else "0".
std::string EditorShows()
{
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
    if (!dialog)
        return "0";
    CString words;
    dialog->GetDlgItemText(CWortListeEditor::IDC_WORDS, words);
    std::string shown;
    for (const CString& word : CWortListeEditor::SplitWords(words))
        shown += (shown.empty() ? "" : "|") + std::string(word.GetString());
    return "1 " + shown;
}

// The word-list editor's pane, shown as a click on its node in the navigation tree shows it.
CListEditorView* ShowListEditor(CPellixApp& app)
{
    CLeftView* tree = app.GetLeftView();
    auto* doc = tree ? dynamic_cast<CPellixDoc*>(tree->GetDocument()) : nullptr;
    if (!doc)
        return nullptr;
    CTreeCtrl& nodes = tree->GetTreeCtrl();
    const auto own = static_cast<HTREEITEM>(doc->m_hTreeItems[pellix::tree::kSlotOwnMaterialRoot]);
    for (HTREEITEM n = nodes.GetChildItem(own); n; n = nodes.GetNextSiblingItem(n)) {
        if (tree->GetItemIconId(n) != pellix::tree::kListEditor)
            continue;
        nodes.SelectItem(n);
        pellix::ui::PumpMessages();
        return dynamic_cast<CListEditorView*>(tree->GetRightPane());
    }
    return nullptr;
}

// The learner's way to a new chapter: the book in the shared texts' own project, its node
// chosen, "Kapitel hinzufügen" clicked; once the editor shows, the heading "Hund" and the text go
// in as typed.
void OpenChapterEditor(CPellixApp& app, const std::string& title, const std::string& text)
{
    CLeftView* tree = app.GetLeftView();
    CEditorDoc project;
    project.m_bAutoDelete = FALSE;
    project.OnNewDocument();
    project.SetActiveBook(project.AddBook(title.c_str(), ""));
    project.SetTitle("Eigene Lesetexte");
    const CString path = app.GetSharedTemplatesPath() ^ "Eigene Lesetexte.bsd";
    std::error_code ec;
    fs::create_directories(pellix::ToNativePath(app.GetSharedTemplatesPath()), ec);
    if (!tree || !project.OnSaveDocument(path)) {
        Say("error no project");
        return;
    }
    tree->BuildOwnTextNodes();
    CTreeCtrl& nodes = tree->GetTreeCtrl();
    HTREEITEM book = tree->FindItemByText(nodes.GetRootItem(), title.c_str(), TRUE);
    for (HTREEITEM top = nodes.GetRootItem(); top && !book; top = nodes.GetNextSiblingItem(top))
        book = tree->FindItemByText(top, title.c_str(), TRUE);
    if (!book || !nodes.SelectItem(book)) {
        Say("error no book node");
        return;
    }
    pellix::ui::PumpMessages();
    CWnd* pane = tree->GetRightPane();
    CWnd* add = pane ? pane->GetDlgItem(static_cast<int>(CBookView::kAddChapter)) : nullptr;
    if (!add) {
        Say("error no book pane");
        return;
    }
    pane->PostMessage(WM_COMMAND, MAKEWPARAM(CBookView::kAddChapter, BN_CLICKED), reinterpret_cast<LPARAM>(add->GetSafeHwnd()));
    servane_testing::WhenReady([] { return dynamic_cast<CTextEditorDlg*>(CWnd::FromWidget(QApplication::activeModalWidget())) != nullptr; },
                               [text] {
                                   auto* editor = dynamic_cast<CTextEditorDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
                                   editor->SetDlgItemText(craftbay::ids::kHeading, "Hund");
                                   editor->SetDlgItemText(craftbay::ids::kText, text.c_str());
                                   Say("ok ");
                               });
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc != 4 && argc != 5) || !MakePlaces(argv[1])) {
        Say("error usage: frame_station <home> <server path> <profiles> [<language>]");
        return 2;
    }
    QApplication qapp(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    StationSink sink;
    pellix::ScopedMessageSink scopedSink(&sink);
    StationFiles files(fs::path(argv[1]) / "elsewhere");
    struct FilesInForce {
        explicit FilesInForce(pellix::ui::DialogSink* s) { pellix::ui::SetDialogSink(s); }
        ~FilesInForce() { pellix::ui::SetDialogSink(nullptr); }
    } filesInForce(&files);
    StationApp app;
    char* appArgv[] = {argv[0], nullptr};
    app.m_argc = 1;
    app.m_argv = appArgv;
    if (!SetMachineValues(argv[2], argc == 5 ? static_cast<DWORD>(std::atoi(argv[4])) : 7)) {
        Say("error no machine hive or server");
        return 2;
    }
    servane_testing::AnswerLogonDialog(argv[3]);
    const BOOL started = app.InitInstance();
    servane_testing::StopAnsweringLogon();
    if (!started) {
        Say("error start");
        app.ExitInstance();
        return 2;
    }
    // The logon broadcast goes out before anyone hears of this station.
    pellix::ui::PumpMessages();

    // A button of the word-list editor's pane, clicked from the event loop; listClicks counts the
    // handlers that have not returned yet.
    int listClicks = 0;
    auto clickInEditor = [&listClicks](CListEditorView* editor, int button) {
        ++listClicks;
        QTimer::singleShot(0, QCoreApplication::instance(), [&listClicks, editor, button] {
            editor->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            --listClicks;
        });
    };
    servane_testing::CommandInput input(
        [&](const std::vector<std::string>& f) {
            auto arg = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
            const std::string& command = f[0];
            CWnd* frame = app.m_pMainWnd;
            if (command == "broadcast") {
                Say("ok " + std::to_string(app.BroadcastNetwork(CPellixApp::NetworkId().ConvertIDToString(),
                                                               arg(1).c_str(), arg(2).c_str())));
            } else if (command == "homework") {
                Say(std::string("ok ") + (WriteHomework(arg(1)) ? "1" : "0"));
            } else if (command == "tree") {
                pellix::ui::PumpMessages();
                CLeftView* tree = app.GetLeftView();
                Say(std::string("ok ") + (tree && tree->IsHomeworkInTree(arg(1).c_str()) ? "1" : "0") + " " +
                    (tree ? tree->m_strChosenHomework.GetString() : ""));
            } else if (command == "options" && frame) {
                frame->PostMessage(WM_COMMAND, ID_OPTIONEN);
                servane_testing::WhenReady([] { return QApplication::activeModalWidget() != nullptr; },
                                           [&app] { Say("ok " + std::to_string(app.m_bNoModalDialog)); });
            } else if (command == "lock") {
                char holder[1000] = {};
                const BOOL granted = app.LockRessource(arg(1).c_str(), holder, sizeof holder - 1);
                Say("ok " + std::to_string(granted) + " " + holder);
            } else if (command == "editlist") {
                CListEditorView* editor = ShowListEditor(app);
                CTreeWortListCtrl* lists = editor ? &editor->GetTree() : nullptr;
                HTREEITEM item = lists ? lists->FindItem(nullptr, arg(1).c_str()) : nullptr;
                if (!item) {
                    Say("ok 0");
                    return;
                }
                lists->SelectItem(item);
                clickInEditor(editor, CListEditorView::kEditButton);
                const int boxes = sink.Shown();
                servane_testing::WhenReady(
                    [&sink, boxes] { return QApplication::activeModalWidget() != nullptr || sink.Shown() > boxes; },
                    [] { Say("ok " + EditorShows()); });
            } else if (command == "newlist") {
                CListEditorView* editor = ShowListEditor(app);
                if (!editor) {
                    Say("ok 0");
                    return;
                }
                clickInEditor(editor, CListEditorView::kNewButton);
                const int boxes = sink.Shown();
                auto upOrTold = [&sink, boxes] { return QApplication::activeModalWidget() || sink.Shown() > boxes; };
                servane_testing::WhenReady(upOrTold, [upOrTold, name = arg(1)] {
                    QPointer<QWidget> naming = QApplication::activeModalWidget();
                    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(naming));
                    if (!dialog) {
                        Say("ok 0");
                        return;
                    }
                    dialog->SetDlgItemText(CNewWortlisteDialog::IDC_NAME, name.c_str());
                    dialog->PostMessage(WM_COMMAND, IDOK, 0);
                    servane_testing::WhenReady(
                        [naming, upOrTold] { return naming.isNull() && upOrTold(); },
                        [] { Say("ok " + EditorShows()); });
                });
            } else if (command == "words") {
                auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
                if (!dialog) {
                    Say("error no editor");
                    return;
                }
                CString words;
                dialog->GetDlgItemText(CWortListeEditor::IDC_WORDS, words);
                for (size_t i = 1; i < f.size(); ++i)
                    words += "\r\n" + CString(f[i].c_str());
                dialog->SetDlgItemText(CWortListeEditor::IDC_WORDS, words);
                dialog->PostMessage(WM_COMMAND, IDOK, 0);
                // The save follows the editor's end in the button's handler: it is over once that
                // handler has returned. Timers may run between the editor's end and the save.
                servane_testing::WhenReady(
                    [&listClicks] { return QApplication::activeModalWidget() == nullptr && listClicks == 0; },
                    [&sink] {
                        pellix::ui::PumpMessages();
                        Say("ok " + std::to_string(sink.Shown()));
                    });
            } else if (command == "chapter" && frame) {
                OpenChapterEditor(app, arg(1), arg(2));
            } else if (command == "dialogok") {
                auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
                if (dialog)
                    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                CString text;
                if (dialog && ::IsWindow(dialog->GetSafeHwnd()))
                    dialog->GetDlgItemText(craftbay::ids::kText, text);
                Say("ok " + std::string(text.GetString()));
            } else if (command == "saverequest") {
                // What the listener below does when the session manager asks.
                Say(std::string("ok ") + (app.SaveAllModified() ? "1" : "0"));
            } else if (command == "sessionend") {
                // As the listener below hears a logout's signal.
                Say("ok ");
                pellix::ui::EndSession();
            } else if (command == "lostdisplay") {
                // Qt's words when the X11 connection broke.
                Say("ok ");
                pellix::ui::WatchForLostDisplay();
                qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            } else if (command == "endmodal") {
                // Answered before the dialog's loop returns: what the program does once the
                // dialog is over comes after this line.
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
                Say("ok " + std::to_string(sink.Shown()));
            } else {
                Say("error unknown command " + command);
            }
        },
        [&app] {
            // The end of the input closes the program as the learner does.
            if (app.m_pMainWnd)
                app.m_pMainWnd->PostMessage(WM_CLOSE);
        });
    // As AfxWinMain: a logout from here on ends the program as a close does.
    pellix::ui::SessionEndNotices sessionEnd;
    Say("ready");
    const int rc = app.Run();
    Say("msg ended");
    return rc;
}
