// Typed work in dialogs: Esc, "Abbrechen" and the close box ask before it goes; the session's end
// asks nothing and keeps it in a file of the user's data folder that the next start names.
#include "core/tests/UserInput.h"
#include "platform/base/Clock.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Paths.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/TypedWork.h"
#include "platform/ui/WinApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pellix::ui::DialogItem;
using pellix::ui::DialogTemplate;

enum : int {
    IDC_NAME = 1001,
    IDC_NOTE = 1002,
    IDC_SHOWN = 1003,
    IDC_SECRET = 1004,
    IDC_ROWS = 1005,
    IDC_ADD = 1006,
    IDC_PLACE = 1007,
    IDC_KIND = 1008,
};

std::shared_ptr<DialogTemplate> NoteTemplate()
{
    auto t = std::make_shared<DialogTemplate>();
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t->cx = 220;
    t->cy = 130;
    t->caption = "Notiz";
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP;
    t->items = {
        DialogItem("STATIC", "&Name", -1, 7, 7, 60, 8, WS_VISIBLE),
        DialogItem("EDIT", "", IDC_NAME, 7, 17, 100, 14, edit),
        DialogItem("STATIC", "Notiz", -1, 7, 35, 60, 8, WS_VISIBLE),
        DialogItem("EDIT", "", IDC_NOTE, 7, 45, 100, 30, edit | ES_MULTILINE | ES_WANTRETURN),
        DialogItem("EDIT", "", IDC_SHOWN, 112, 17, 100, 14, edit | ES_READONLY),
        DialogItem("EDIT", "", IDC_SECRET, 112, 35, 100, 14, edit | ES_PASSWORD),
        DialogItem("LISTBOX", "", IDC_ROWS, 112, 53, 100, 40, WS_VISIBLE | WS_BORDER, 0, {"Hase"}),
        DialogItem("BUTTON", "Dazu", IDC_ADD, 7, 80, 50, 14, WS_VISIBLE | WS_TABSTOP),
        DialogItem("STATIC", "Ort", -1, 62, 82, 20, 8, WS_VISIBLE),
        DialogItem("COMBOBOX", "", IDC_PLACE, 85, 80, 60, 60, edit | CBS_DROPDOWN, 0, {"Wald", "Wiese"}),
        DialogItem("COMBOBOX", "", IDC_KIND, 150, 80, 62, 60, edit | CBS_DROPDOWNLIST, 0, {"Igel", "Hase"}),
        DialogItem("BUTTON", "OK", IDOK, 108, 110, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON),
        DialogItem("BUTTON", "Abbrechen", IDCANCEL, 162, 110, 50, 14, WS_VISIBLE | WS_TABSTOP),
    };
    return t;
}

// Fields filled while it opens (a name, a shown text), a button that adds a row to the list, and
// a Cancel of its own that says it ran.
class NoteDlg : public CDialog {
public:
    NoteDlg() { SetTemplate(NoteTemplate()); }
    std::function<void()> onShown;
    CString place; // the editable box's text as it opens (say, from the last time)
    int cancels = 0;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetDlgItemText(IDC_NAME, "Anna");
        if (!place.IsEmpty())
            SetDlgItemText(IDC_PLACE, place);
        SetDlgItemText(IDC_SHOWN, "angezeigt");
        if (onShown)
            QTimer::singleShot(0, onShown);
        return TRUE;
    }
    void OnCancel() override
    {
        ++cancels;
        CDialog::OnCancel();
    }
    afx_msg void OnAdd() { static_cast<CListBox*>(GetDlgItem(IDC_ROWS))->AddString("Igel"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NoteDlg, CDialog)
    ON_BN_CLICKED(IDC_ADD, OnAdd)
END_MESSAGE_MAP()

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void FocusOn(CWnd* control)
{
    control->GetWidget()->window()->activateWindow();
    control->SetFocus();
    for (int i = 0; i < 200 && QApplication::focusWidget() != control->GetWidget(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), control->GetWidget());
}

void Key(int key, const QString& text = {})
{
    // Guarded: the press may free the window (and the widget) it went to.
    QPointer<QWidget> focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        if (!focus)
            break;
        QKeyEvent e(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(focus, &e);
    }
}

void TypeText(const QString& text)
{
    for (const QChar ch : text)
        Key(0, QString(ch));
}

// The user's data folder of one test, put back after it.
class DataHome {
public:
    DataHome()
    {
        const char* before = std::getenv("XDG_DATA_HOME");
        m_before = before ? before : "";
        m_had = before != nullptr;
        ::setenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit().constData(), 1);
    }
    ~DataHome()
    {
        if (m_had)
            ::setenv("XDG_DATA_HOME", m_before.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    // Every file below it with its content (UTF-8).
    std::vector<std::pair<QString, QString>> Files() const
    {
        std::vector<std::pair<QString, QString>> files;
        for (QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                files.emplace_back(file.fileName(), QString::fromUtf8(file.readAll()));
        }
        return files;
    }

private:
    QTemporaryDir m_dir;
    std::string m_before;
    bool m_had = false;
};

std::vector<CString> BoxTexts(const pellix::ScriptedSink& boxes)
{
    std::vector<CString> texts;
    for (const auto& b : boxes.shown())
        texts.push_back(b.text);
    return texts;
}

enum class Way { Esc, CancelButton, CloseBox };

// The user's data folder with a Kept folder in it that others may write (made so by hand, or a
// data folder shared by a group).
void KeptFolderOthersMayWrite()
{
    const std::string home = pellix::paths::XdgDataHome(), kept = pellix::ui::KeptTypedWorkFolder();
    ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(pellix::paths::AppDataDir().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(kept.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(kept.c_str(), 0777), 0);
}

// Runs as another account: "nobody" when the test runs as root, else as the user.
void AsAnotherAccount(const std::function<void()>& act)
{
    const bool asRoot = ::geteuid() == 0;
    if (asRoot)
        ASSERT_EQ(::seteuid(65534), 0);
    act();
    if (asRoot)
        ASSERT_EQ(::seteuid(0), 0);
}

// Whether the child ended within a bound; one that did not is ended.
bool EndsInTime(pid_t pid, int& status)
{
    if (pellix::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20000))
        return true;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

class TypedWorkTest : public ::testing::Test {
protected:
    pellix::ScriptedSink m_boxes;
    pellix::ScopedMessageSink m_scoped{&m_boxes};
};

// What counts as typed: text typed into an edit or an editable combo box and a row added to a
// list; a field filled while the dialog opened, a read-only one, a password and an entry picked
// from a combo box's list do not. Each way out asks when there is
// typed work, "No" (the default) going back to it with the text as typed; the dialog's own
// Cancel runs only once the user said yes.
TEST_F(TypedWorkTest, EscCancelAndTheCloseBoxAskBeforeTypedWorkGoes)
{
    const struct Case {
        const char* name;
        int field;        // 0: nothing typed
        const char* typed;
        bool addRow;      // the button that adds a row to the list is clicked
        int pick;         // a combo box whose next entry is picked with the arrow key
        Way way;
        int answer;       // 0: the box's default
        bool asks;
        bool ends;
    } cases[] = {
        {"nothing typed, Esc", 0, "", false, 0, Way::Esc, 0, false, true},
        {"only a password typed, Esc", IDC_SECRET, "geheim", false, 0, Way::Esc, 0, false, true},
        {"a note typed, Esc, the default", IDC_NOTE, "Der Igel", false, 0, Way::Esc, 0, true, false},
        {"a name typed, Abbrechen, the default", IDC_NAME, " Maria", false, 0, Way::CancelButton, 0, true, false},
        {"a note typed, the close box, No", IDC_NOTE, "Der Igel", false, 0, Way::CloseBox, IDNO, true, false},
        {"a row added, Esc, the default", 0, "", true, 0, Way::Esc, 0, true, false},
        {"a note typed, Esc, discarded", IDC_NOTE, "Der Igel", false, 0, Way::Esc, IDYES, true, true},
        {"a place typed into the editable box, Esc, the default", IDC_PLACE, "Waldrand", false, 0, Way::Esc, 0, true,
         false},
        {"a place typed into the editable box, Abbrechen, No", IDC_PLACE, "Waldrand", false, 0, Way::CancelButton, IDNO,
         true, false},
        {"a place picked from the editable box's list, Esc", 0, "", false, IDC_PLACE, Way::Esc, 0, false, true},
        {"a kind picked from the drop-down list, Esc", 0, "", false, IDC_KIND, Way::Esc, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        if (c.answer)
            m_boxes.QueueAnswer(c.answer);
        NoteDlg dialog;
        bool open = false;
        CString kept;
        dialog.onShown = [&] {
            Settle();
            if (c.field) {
                FocusOn(dialog.GetDlgItem(c.field));
                Key(Qt::Key_End);
                TypeText(QString::fromUtf8(c.typed));
            }
            if (c.addRow)
                LeftClick(*dialog.GetDlgItem(IDC_ADD));
            if (c.pick) {
                FocusOn(dialog.GetDlgItem(c.pick));
                Key(Qt::Key_Down);
                CString picked;
                dialog.GetDlgItemText(c.pick, picked);
                EXPECT_FALSE(picked.IsEmpty()) << "an entry was picked";
            }
            FocusOn(dialog.GetDlgItem(IDC_NAME));
            switch (c.way) {
            case Way::Esc: Key(Qt::Key_Escape); break;
            case Way::CancelButton: LeftClick(*dialog.GetDlgItem(IDCANCEL)); break;
            case Way::CloseBox: dialog.GetWidget()->close(); break;
            }
            Settle();
            open = dialog.GetSafeHwnd() && dialog.IsWindowVisible();
            if (open) {
                if (c.field)
                    dialog.GetDlgItemText(c.field, kept);
                dialog.EndDialog(-7);
            }
        };
        const INT_PTR result = dialog.DoModal();
        ASSERT_EQ(m_boxes.shown().size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(m_boxes.shown()[0].type & MB_TYPEMASK, MB_YESNO);
            EXPECT_EQ(m_boxes.shown()[0].type & MB_DEFMASK, MB_DEFBUTTON2) << "the default goes back to the work";
        }
        EXPECT_EQ(!open, c.ends);
        EXPECT_EQ(result, c.ends ? IDCANCEL : -7);
        EXPECT_EQ(dialog.cancels, c.ends ? 1 : 0) << "the dialog's own Cancel runs only for a Cancel carried out";
        if (!c.ends && c.field)
            EXPECT_EQ(kept, (c.field == IDC_NAME ? CString("Anna") : CString()) + c.typed) << "kept as typed";
    }
}

// An editable box that opens with a text not in its list (one typed the last time): an entry then
// picked from the list is no typed work, so Esc closes unasked; a text typed over it is.
TEST_F(TypedWorkTest, AnEntryPickedOverAnOpeningTextNotInTheListIsNoTypedWork)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a place typed" : "a place picked");
        m_boxes.Clear();
        NoteDlg dialog;
        dialog.place = "Feld";
        bool open = false;
        dialog.onShown = [&] {
            Settle();
            FocusOn(dialog.GetDlgItem(IDC_PLACE));
            if (typed) {
                Key(Qt::Key_End);
                TypeText("rand");
            } else {
                Key(Qt::Key_Down);
            }
            CString now;
            dialog.GetDlgItemText(IDC_PLACE, now);
            EXPECT_EQ(now, typed ? "Feldrand" : "Wald");
            Key(Qt::Key_Escape);
            Settle();
            open = dialog.GetSafeHwnd() && dialog.IsWindowVisible();
            if (open)
                dialog.EndDialog(-7);
        };
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(m_boxes.shown().size(), typed ? 1u : 0u);
        EXPECT_EQ(result, typed ? -7 : IDCANCEL);
    }
}

// A logout while two dialogs hold typed work (one modal over a modeless one): nothing asks, both
// are written into one file of the user's data folder before anything is cancelled, with the
// labels they stand under; no password or read-only field goes into it. The next start names the
// file once.
TEST_F(TypedWorkTest, TheSessionsEndKeepsTypedWorkUnaskedAndTheNextStartNamesIt)
{
    DataHome data;
    NoteDlg modeless;
    ASSERT_TRUE(modeless.CreateIndirect(*NoteTemplate()));
    modeless.ShowWindow(SW_SHOW);
    modeless.SetDlgItemText(IDC_NOTE, "Fuchs im Bau");
    NoteDlg dialog;
    {
        pellix::ui::SessionEndNotices notices;
        dialog.onShown = [&] {
            Settle();
            FocusOn(dialog.GetDlgItem(IDC_NOTE));
            TypeText(QString::fromUtf8("Der Igel schläft"));
            FocusOn(dialog.GetDlgItem(IDC_PLACE));
            TypeText("Waldrand");
            FocusOn(dialog.GetDlgItem(IDC_SECRET));
            TypeText("geheim");
            std::raise(SIGTERM);
        };
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(pellix::ui::SessionEnding());
        EXPECT_TRUE(m_boxes.shown().empty()) << "nobody is there to answer";
        EXPECT_EQ(dialog.cancels, 1);
    }
    modeless.DestroyWindow();
    std::vector<QString> kept;
    for (const auto& [name, text] : data.Files())
        if (name.endsWith(".txt"))
            kept.push_back(text);
    ASSERT_EQ(kept.size(), 1u) << "one file for one end";
    const QString& file = kept[0];
    EXPECT_TRUE(file.contains(QString::fromUtf8("Notiz\nDer Igel schläft"))) << file.toStdString();
    EXPECT_TRUE(file.contains("Ort\nWaldrand")) << "what the editable combo box holds typed";
    EXPECT_TRUE(file.contains("Fuchs im Bau")) << "the modeless dialog's work too";
    EXPECT_TRUE(file.contains("Name\nAnna"));
    EXPECT_FALSE(file.contains("geheim")) << "a password is never written";
    EXPECT_FALSE(file.contains("angezeigt")) << "a read-only field is not typed work";

    pellix::ui::NameKeptTypedWork();
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_NE(BoxTexts(m_boxes)[0].Find(".txt"), -1) << "the box names the file";
    pellix::ui::NameKeptTypedWork();
    EXPECT_EQ(m_boxes.shown().size(), 1u) << "named once";
}

// Two ends in the same second, in two processes (two windows of one user, two instances): each
// keeps its own file, neither written over the other, and no piece of a file is left beside them.
TEST_F(TypedWorkTest, EndsOfTwoProcessesAtOnceKeepAFileEach)
{
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        DataHome data;
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (const char* text : {"erstes Fenster", "zweites Fenster"}) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(go[1]);
                char byte;
                (void)!::read(go[0], &byte, 1); // both go once the pipe closes
                ::_exit(pellix::ui::KeepTypedWorkAtEnd(text).empty() ? 1 : 0);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);
        for (const pid_t pid : children) {
            int status = -1;
            ASSERT_TRUE(pellix::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20000));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::vector<std::string> kept;
        for (const auto& [name, text] : data.Files()) {
            EXPECT_FALSE(name.endsWith(".part")) << name.toStdString();
            if (name.endsWith(".txt"))
                kept.push_back(text.toStdString());
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, (std::vector<std::string>{"erstes Fenster\n", "zweites Fenster\n"}));
    }
}

// A Kept folder that is not the user's alone (another account's, where its rights cannot be made
// the user's) takes no file: the typed work goes to a new folder of the user's beside it, which
// the next start names. Where no folder of the user's takes it, the end says so. Run as root,
// the test acts as "nobody", whom root's folders refuse; otherwise the Kept folder is a link to
// the root folder.
TEST_F(TypedWorkTest, AKeptFolderNotTheUsersAloneIsPassedOverAndNothingKeptIsSaid)
{
    const uid_t nobody = 65534;
    const bool asRoot = ::geteuid() == 0;
    for (const bool dataWritable : {true, false}) {
        SCOPED_TRACE(dataWritable ? "the data folder is the user's" : "no folder is the user's");
        m_boxes.Clear();
        DataHome data;
        const std::string home = pellix::paths::XdgDataHome(), own = pellix::paths::AppDataDir();
        const std::string kept = pellix::ui::KeptTypedWorkFolder();
        ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
        if (asRoot) {
            ASSERT_EQ(::mkdir(kept.c_str(), 0755), 0);
            ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
            if (dataWritable) {
                ASSERT_EQ(::chown(home.c_str(), nobody, static_cast<gid_t>(-1)), 0);
                ASSERT_EQ(::chown(own.c_str(), nobody, static_cast<gid_t>(-1)), 0);
            }
            ASSERT_EQ(::seteuid(nobody), 0);
        } else {
            ASSERT_EQ(::symlink("/", kept.c_str()), 0);
            if (!dataWritable) {
                ASSERT_EQ(::chmod(own.c_str(), 0555), 0);
                ASSERT_EQ(::chmod(home.c_str(), 0555), 0);
            }
        }
        const std::string path = pellix::ui::KeepTypedWorkAtEnd("Der Igel");
        const bool lost = pellix::ui::TypedWorkLost();
        const bool said = pellix::ui::SayIfTypedWorkLost();
        struct stat st {};
        const bool there = !path.empty() && ::stat(path.c_str(), &st) == 0;
        pellix::ui::NameKeptTypedWork(); // the next start
        if (asRoot) {
            ASSERT_EQ(::seteuid(0), 0);
        } else {
            ::chmod(own.c_str(), 0755);
            ::chmod(home.c_str(), 0755);
        }
        EXPECT_EQ(lost, !dataWritable);
        EXPECT_EQ(said, !dataWritable) << "the end says that nothing was kept";
        if (!dataWritable) {
            EXPECT_TRUE(path.empty());
            EXPECT_TRUE(m_boxes.shown().empty());
            continue;
        }
        ASSERT_TRUE(there) << path;
        EXPECT_NE(path.rfind(kept + "/", 0), 0u) << "not in the Kept folder: " << path;
        EXPECT_EQ(path.rfind(home + "/", 0), 0u) << path;
        EXPECT_EQ(st.st_mode & 077, 0u) << "the user's alone";
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("Der Igel\n"));
        ASSERT_EQ(m_boxes.shown().size(), 1u);
        EXPECT_NE(m_boxes.shown()[0].text.Find(pellix::FromUtf8(path)), -1) << "the next start names the file";
    }
}

// What another account that may write into a folder of the user's (made writable by hand, or a
// shared data folder) puts there is never named at the next start: its file or a link under the
// name of a kept file, a list of its own, a pipe under the list's name (which would stall the
// start). The user's own kept file beside them is named. Run as root, the other account is
// "nobody"; otherwise the user plants what needs no other account.
TEST_F(TypedWorkTest, TheNextStartNamesOnlyTheUsersOwnKeptFiles)
{
    const bool asRoot = ::geteuid() == 0;
    const struct Case {
        const char* what;
        bool needsOtherAccount;
        bool usersList;       // the user's end wrote the list, naming both files
        void (*plant)(const std::string& kept, const std::string& home);
        bool ownNamed;        // the user's file "a" is named
    } cases[] = {
        {"its file under a kept file's name", true, true,
         [](const std::string& kept, const std::string&) {
             ::unlink((kept + "/Eingaben b.txt").c_str());
             QFile f(QString::fromStdString(kept + "/Eingaben b.txt"));
             (void)f.open(QIODevice::WriteOnly);
             f.write("fremd");
         },
         true},
        {"a link under a kept file's name", false, true,
         [](const std::string& kept, const std::string& home) {
             ::unlink((kept + "/Eingaben b.txt").c_str());
             (void)::symlink((home + "/geheim.txt").c_str(), (kept + "/Eingaben b.txt").c_str());
         },
         true},
        {"a list of its own", true, false,
         [](const std::string& kept, const std::string& home) {
             QFile f(QString::fromStdString(kept + "/.untold"));
             (void)f.open(QIODevice::WriteOnly);
             f.write(QByteArray::fromStdString(home + "/geheim.txt\n" + kept + "/Eingaben a.txt\n"));
         },
         false},
        {"a pipe under the list's name", false, false,
         [](const std::string& kept, const std::string&) { (void)::mkfifo((kept + "/.untold").c_str(), 0666); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsOtherAccount && !asRoot)
            continue;
        m_boxes.Clear();
        DataHome data;
        const std::string home = pellix::paths::XdgDataHome(), kept = pellix::ui::KeptTypedWorkFolder();
        ASSERT_NO_FATAL_FAILURE(KeptFolderOthersMayWrite());
        for (const char* name : {"/geheim.txt", "/pellix/Kept/Eingaben a.txt", "/pellix/Kept/Eingaben b.txt"}) {
            QFile f(QString::fromStdString(home + name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Igel");
        }
        if (c.usersList) {
            QFile f(QString::fromStdString(kept + "/.untold"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromStdString(kept + "/Eingaben a.txt\n" + kept + "/Eingaben b.txt\n"));
        }
        AsAnotherAccount([&] { c.plant(kept, home); });

        // The start, in a child where it might stall.
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(out[0]);
            pellix::ui::NameKeptTypedWork();
            std::string said;
            for (const CString& text : BoxTexts(m_boxes))
                said += std::string(text.GetString()) + "\n";
            (void)!::write(out[1], said.data(), said.size());
            ::_exit(0);
        }
        ::close(out[1]);
        int status = -1;
        const bool ended = EndsInTime(pid, status);
        std::string said;
        char chunk[4096];
        for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
            said.append(chunk, static_cast<size_t>(n));
        ::close(out[0]);
        ASSERT_TRUE(ended) << "the start stalled";
        EXPECT_EQ(said.find("geheim"), std::string::npos) << said;
        EXPECT_EQ(said.find("Eingaben b.txt"), std::string::npos) << said;
        EXPECT_EQ(said.find("Eingaben a.txt") != std::string::npos, c.ownNamed) << said;
    }
}

// What another account put into the Kept folder while it could write it (before the end made it
// the user's alone) neither holds up the end nor keeps the next start from naming the file: a
// pipe or a list of its own under the list's name.
TEST_F(TypedWorkTest, WhatOthersPutInTheKeptFolderDoesNotHoldUpTheEnd)
{
    const bool asRoot = ::geteuid() == 0;
    const struct Case {
        const char* what;
        bool needsOtherAccount;
        void (*plant)(const std::string& kept);
    } cases[] = {
        {"a pipe under the list's name", false, [](const std::string& kept) { (void)::mkfifo((kept + "/.untold").c_str(), 0666); }},
        {"a list of its own", true,
         [](const std::string& kept) {
             QFile f(QString::fromStdString(kept + "/.untold"));
             if (f.open(QIODevice::WriteOnly))
                 f.setPermissions(QFileDevice::Permissions(0x6666));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsOtherAccount && !asRoot)
            continue;
        m_boxes.Clear();
        DataHome data;
        const std::string kept = pellix::ui::KeptTypedWorkFolder();
        ASSERT_NO_FATAL_FAILURE(KeptFolderOthersMayWrite());
        AsAnotherAccount([&] { c.plant(kept); });

        // The end, in a child where it might stall.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            ::_exit(pellix::ui::KeepTypedWorkAtEnd("Der Igel").empty() ? 1 : 0);
        int status = -1;
        const bool ended = EndsInTime(pid, status);
        ASSERT_TRUE(ended) << "the end stalled";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pellix::ui::NameKeptTypedWork(); // the next start
        ASSERT_EQ(m_boxes.shown().size(), 1u) << "the next start names the kept file";
        EXPECT_NE(BoxTexts(m_boxes)[0].Find(pellix::FromUtf8(kept + "/Eingaben ")), -1);
    }
}

// A later piece of the end's typed work goes where the first went: into the folder it was first
// written in, even when another folder has been put under that folder's name since (one others
// may write, moved there by an account that writes the data folder); where the file went with
// its folder, the pieces so far go into a new file.
TEST_F(TypedWorkTest, ALaterPieceGoesWhereTheFirstWent)
{
    const struct Case {
        const char* what;
        bool swapped; // else removed
    } cases[] = {{"the folder swapped for one others may write", true}, {"the file and its folder removed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataHome data;
        const std::string own = pellix::paths::AppDataDir(), kept = pellix::ui::KeptTypedWorkFolder();
        const std::string first = pellix::ui::KeepTypedWorkAtEnd("Der Igel");
        ASSERT_EQ(first.rfind(kept + "/", 0), 0u) << first;
        const std::string name = first.substr(kept.size() + 1);
        if (c.swapped) {
            ASSERT_EQ(::rename(kept.c_str(), (own + "/weg").c_str()), 0);
            ASSERT_EQ(::mkdir(kept.c_str(), 0777), 0);
            ASSERT_EQ(::chmod(kept.c_str(), 0777), 0);
        } else {
            std::error_code error;
            std::filesystem::remove_all(kept, error);
            ASSERT_FALSE(error);
        }
        const std::string later = pellix::ui::KeepTypedWorkAtEnd("Der Hase");
        EXPECT_FALSE(later.empty());
        EXPECT_FALSE(pellix::ui::TypedWorkLost());
        std::vector<std::pair<QString, QString>> kepts;
        for (const auto& [path, text] : data.Files())
            if (path.endsWith(".txt"))
                kepts.emplace_back(path, text);
        ASSERT_EQ(kepts.size(), 1u);
        EXPECT_EQ(kepts[0].second, "Der Igel\n\nDer Hase\n");
        if (c.swapped)
            EXPECT_EQ(kepts[0].first.toStdString(), own + "/weg/" + name) << "in the folder the first went to";
    }
}

// Typed work that could be kept nowhere at a first try and is kept at a later one (the user,
// told, gave the folder back) is not said to be lost at the end.
TEST_F(TypedWorkTest, WorkKeptAtALaterTryIsNotSaidLost)
{
    const uid_t nobody = 65534;
    const bool asRoot = ::geteuid() == 0;
    DataHome data;
    const std::string home = pellix::paths::XdgDataHome(), own = pellix::paths::AppDataDir();
    ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
    auto keep = [&](bool writable) {
        if (asRoot) {
            const uid_t owner = writable ? nobody : 0;
            EXPECT_EQ(::chown(home.c_str(), owner, static_cast<gid_t>(-1)), 0);
            EXPECT_EQ(::chown(own.c_str(), owner, static_cast<gid_t>(-1)), 0);
            EXPECT_EQ(::seteuid(nobody), 0);
        } else {
            ::chmod(own.c_str(), writable ? 0755 : 0555);
            ::chmod(home.c_str(), writable ? 0755 : 0555);
        }
        std::string path = pellix::ui::KeepTypedWorkAtEnd("Der Igel");
        if (asRoot)
            EXPECT_EQ(::seteuid(0), 0);
        return path;
    };
    EXPECT_TRUE(keep(false).empty());
    EXPECT_TRUE(pellix::ui::TypedWorkLost());
    EXPECT_FALSE(keep(true).empty());
    EXPECT_FALSE(pellix::ui::TypedWorkLost()) << "the work was kept";
    if (asRoot) {
        ::chown(home.c_str(), 0, static_cast<gid_t>(-1));
        ::chown(own.c_str(), 0, static_cast<gid_t>(-1));
    }
}

// A holder the end's walk reaches after an earlier one freed it (as a window's answer may end
// another window) is passed over, never used.
TEST_F(TypedWorkTest, AHolderFreedWhileTheEndWalksIsNeverTouched)
{
    DataHome data;
    struct Piece : pellix::ui::TypedWorkHolder {
        CString text;
        std::function<void()> onAsked;
        bool TypedChanges() const override { return true; }
        CString TypedWorkText() const override
        {
            if (onAsked)
                onAsked();
            return text;
        }
    };
    auto first = std::make_unique<Piece>();
    auto second = std::make_unique<Piece>();
    first->text = "erstes";
    second->text = "zweites";
    first->onAsked = [&] { second.reset(); };
    pellix::ui::KeepAllTypedWork();
    bool found = false;
    for (const auto& [name, text] : data.Files())
        if (name.endsWith(".txt")) {
            found = true;
            EXPECT_TRUE(text.contains("erstes"));
            EXPECT_FALSE(text.contains("zweites"));
        }
    EXPECT_TRUE(found);
}

// A window may go while its question is up (a posted message, a timer, its owner closing): the
// question goes with it, unanswered, and nothing of the window is touched after it.
TEST_F(TypedWorkTest, AWindowFreedWhileItsQuestionIsUpTakesTheQuestionAlong)
{
    pellix::ui::QtMessageSink real;
    pellix::ScopedMessageSink scoped(&real);
    for (const bool destroyOnly : {false, true}) {
        SCOPED_TRACE(destroyOnly ? "its window destroyed" : "the modeless dialog deleted");
        auto dialog = std::make_unique<NoteDlg>();
        ASSERT_TRUE(dialog->CreateIndirect(*NoteTemplate()));
        dialog->ShowWindow(SW_SHOW);
        Settle();
        FocusOn(dialog->GetDlgItem(IDC_NOTE));
        TypeText("Igel");
        bool asked = false;
        QTimer::singleShot(0, [&] {
            asked = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
            if (destroyOnly)
                dialog->DestroyWindow();
            else
                dialog.reset();
        });
        Key(Qt::Key_Escape);
        Settle();
        EXPECT_TRUE(asked);
        if (dialog)
            EXPECT_EQ(dialog->cancels, 0) << "nothing is left to cancel";
    }
    // The same for a file chosen over it (where typed work is offered to be kept).
    pellix::ui::QtDialogSink files;
    auto owner = std::make_unique<NoteDlg>();
    ASSERT_TRUE(owner->CreateIndirect(*NoteTemplate()));
    owner->ShowWindow(SW_SHOW);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
        owner.reset();
    });
    pellix::ui::FileDialogRequest save;
    save.open = false;
    EXPECT_EQ(files.FileDialog(owner->GetSafeHwnd(), save), std::nullopt);
    EXPECT_TRUE(shown);
}

} // namespace

// A lost display ends the program without windows: what the dialogs hold typed is kept in the
// end's file all the same, and where no folder of the user's takes it (the data folder is not the
// user's to write), the end says so on the standard error and in its status. The end runs in a
// child (it ends the process); the folder it writes is handed to that child by name, as the child
// runs this test again from its start.
TEST(TypedWorkAtLostDisplay, TheWindowsTypedWorkIsKeptOrTheEndSaysItWasNot)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct Case {
        const char* folderVar;
        bool closed; // the data folder not the user's to write
        int status;
        const char* says;
    } cases[] = {
        {"PELLIX_TEST_LOST_DISPLAY_DATA", false, 0, "the connection to the display was lost: the program ends, its work saved"},
        {"PELLIX_TEST_LOST_DISPLAY_CLOSED_DATA", true, 1, "what was typed in the open windows could not be kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderVar);
        std::unique_ptr<QTemporaryDir> made;
        if (!std::getenv(c.folderVar)) {
            made = std::make_unique<QTemporaryDir>();
            ::setenv(c.folderVar, made->path().toLocal8Bit().constData(), 1);
        }
        const std::string folder = std::getenv(c.folderVar);
        // Closed: root's folder, which the "nobody" account the child then acts as may not write;
        // else the test's own, closed to writing.
        if (c.closed) {
            ASSERT_EQ(::chmod(folder.c_str(), ::geteuid() == 0 ? 0755 : 0555), 0);
        }
        const char* before = std::getenv("XDG_DATA_HOME");
        const std::string earlier = before ? before : "";
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        EXPECT_EXIT(
            {
                NoteDlg dialog;
                if (!dialog.CreateIndirect(*NoteTemplate()))
                    std::exit(3);
                dialog.ShowWindow(SW_SHOW);
                dialog.SetDlgItemText(IDC_NOTE, pellix::FromUtf8("Der Dachs gräbt"));
                if (c.closed && ::geteuid() == 0 && ::seteuid(65534) != 0)
                    std::exit(4);
                pellix::ui::WatchForLostDisplay();
                qWarning("The X11 connection broke (error 1). Did the X11 server die?");
                std::exit(7);
            },
            ::testing::ExitedWithCode(c.status), c.says);
        if (before)
            ::setenv("XDG_DATA_HOME", earlier.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::unsetenv(c.folderVar);
        ::chmod(folder.c_str(), 0700);
        if (c.closed)
            continue;
        QString kept;
        for (QDirIterator it(QString::fromLocal8Bit(folder.c_str()), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            QFile file(it.next());
            if (file.fileName().endsWith(".txt") && file.open(QIODevice::ReadOnly))
                kept += QString::fromUtf8(file.readAll());
        }
        EXPECT_TRUE(kept.contains(QString::fromUtf8("Der Dachs gräbt"))) << kept.toStdString();
    }
}
