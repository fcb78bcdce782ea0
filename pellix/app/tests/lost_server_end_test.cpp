// A lost server's end request, as the network library posts it: the server has already freed this
// station's profile for the others, so the program ends whatever the profile's save does. When the
// profile cannot be saved in its place (the share went with the server), the learner may save it
// in another one; the program never offers to go on.
#include "pellix/app/tests/AppTestFixture.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/classes/app/CompanyKey.h"
#include "core/tests/TestDir.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/VirtualClock.h"

#include <deque>
#include <functional>
#include <optional>

#include <QApplication>

namespace fs = std::filesystem;

namespace {

const char* const kLostServer = "Die Verbindung zum Server ist abgebrochen.";

// The learner's answers to the questions (the Yes/No boxes) in order; every other box is read and
// closed with its default button. Once the answers run out, Yes ends the program.
class Learner : public pellix::ScriptedSink {
public:
    std::deque<int> questions;
    int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
    {
        if ((type & MB_TYPEMASK) == MB_YESNO) {
            QueueAnswer(questions.empty() ? IDYES : questions.front());
            if (!questions.empty())
                questions.pop_front();
        }
        return ScriptedSink::MessageBox(owner, text, caption, type);
    }
};

class LostServerEndTest : public AppFixture {
protected:
    // The program started on a profile in a shared folder, saved there once and then changed,
    // so that its end has something to save.
    bool StartWithAChangedProfile(const fs::path& profile)
    {
        fs::create_directories(profile.parent_path());
        if (!Start({profile.string()}) || !Profile()->DoSave(Native(profile), TRUE))
            return false;
        Profile()->m_nPoints = 3;
        Profile()->SetModifiedFlag();
        return true;
    }

    // Posts the end request and runs the queue until the frame is gone (or the queue is idle).
    void LoseServer()
    {
        CWnd* main = m_app->m_pMainWnd;
        ASSERT_NE(main, nullptr);
        pellix::ui::PostMessageOwned(main->GetSafeHwnd(), WM_NETWORKQUIT, 0, std::make_unique<CString>(kLostServer));
        for (int i = 0; i < 5 && MainWindowOpen(); ++i)
            pellix::ui::PumpMessages();
        if (!MainWindowOpen()) {
            // The frame's end asked Qt to quit; one turn of the application loop takes that back.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
    }

    bool MainWindowOpen() const { return m_app->m_pMainWnd && m_app->m_pMainWnd->GetSafeHwnd(); }

    // The points stored in a profile file; -1 when it cannot be read.
    int StoredPoints(const fs::path& file)
    {
        if (!fs::exists(file))
            return -1;
        CPellixDoc stored;
        stored.m_bAutoDelete = FALSE;
        return stored.OnOpenDocument(Native(file)) ? stored.m_nPoints : -1;
    }
};

} // namespace

TEST_F(LostServerEndTest, TheProgramEndsAndTheSessionMayGoElsewhere)
{
    struct Case {
        const char* name;
        bool readOnly;
        std::vector<std::optional<std::string>> places; // the file dialog's answers, under m_dir
        std::vector<int> endAnyway;                      // the answers when the dialog was left
        int requests;                                    // file dialogs shown
        const char* savedIn;                             // where the session went (null: nowhere)
    };
    const Case cases[] = {
        {"saved in its place", false, {}, {}, 0, "share/Anna.pdt"},
        {"cannot be saved, learner cancels and ends", true, {std::nullopt}, {IDYES}, 1, nullptr},
        {"cancelled by mistake, then saved elsewhere", true, {std::nullopt, "home/Anna.pdt"}, {IDNO}, 2,
         "home/Anna.pdt"},
        {"cannot be saved, saved elsewhere", true, {"home/Anna.pdt"}, {}, 1, "home/Anna.pdt"},
        {"the other place fails too, the next one holds it", true, {"gone/Anna.pdt", "home/Anna.pdt"}, {}, 2,
         "home/Anna.pdt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path profile = m_dir / "share/Anna.pdt";
        ASSERT_TRUE(StartWithAChangedProfile(profile));
        if (c.readOnly)
            fs::permissions(profile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                            fs::perm_options::replace);
        Learner learner;
        learner.questions.assign(c.endAnyway.begin(), c.endAnyway.end());
        pellix::ScopedMessageSink scoped(&learner);
        m_dialogs.fileRequests.clear();
        m_dialogs.fileAnswers.clear();
        for (const auto& place : c.places)
            m_dialogs.fileAnswers.push_back(place ? std::optional<CString>(Native(m_dir / *place)) : std::nullopt);

        LoseServer();

        EXPECT_FALSE(MainWindowOpen()) << "the station goes on with a profile the server has freed";
        ASSERT_FALSE(learner.shown().empty());
        EXPECT_EQ(learner.shown().front().text, CString(kLostServer));
        // Only leaving the place dialog asks, and only whether to end without the session.
        std::vector<int> asked;
        for (const auto& box : learner.shown())
            if ((box.type & MB_TYPEMASK) == MB_YESNO) {
                EXPECT_NE(box.text.Find("Trotzdem beenden?"), -1) << box.text.GetString();
                EXPECT_EQ(box.type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2)) << "Escape or Enter ends";
                asked.push_back(box.answer);
            }
        EXPECT_EQ(asked, c.endAnyway);
        ASSERT_EQ(static_cast<int>(m_dialogs.fileRequests.size()), c.requests);
        for (const auto& request : m_dialogs.fileRequests) {
            EXPECT_FALSE(request.open);
            EXPECT_EQ(request.title, CString("Profil an einem anderen Ort speichern"));
            EXPECT_GE(request.initialPath.Find("Anna.pdt"), 0) << request.initialPath.GetString();
        }

        fs::permissions(profile, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(StoredPoints(profile), c.readOnly ? 0 : 3) << "the profile's own file";
        if (c.savedIn && c.readOnly) {
            EXPECT_EQ(StoredPoints(m_dir / c.savedIn), 3) << "the other place";
        }
        EXPECT_FALSE(fs::exists(m_dir / "gone"));

        Close();
        m_app.reset();
        m_exited = false;
        fs::remove_all(m_dir / "share");
        fs::remove(m_dir / "home/Anna.pdt");
    }
}

namespace {

// A message box as the learner sees it: while the first one (the first question, with
// questionsOnly) is up, its modal loop delivers what came meanwhile: the network library's end
// request for a lost server, or with aSecondClose another close (a second start, the desktop's
// session).
class FirstBoxDelivers : public Learner {
public:
    HWND frame = nullptr;
    bool aSecondClose = false;
    bool questionsOnly = false;
    int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
    {
        if (!m_bPosted && (!questionsOnly || (type & MB_TYPEMASK) == MB_YESNO)) {
            m_bPosted = true;
            if (aSecondClose)
                ::PostMessage(frame, WM_CLOSE, 0, 0);
            else
                pellix::ui::PostMessageOwned(frame, WM_NETWORKQUIT, 0, std::make_unique<CString>(kLostServer));
            for (int i = 0; i < 5; ++i)
                pellix::ui::PumpMessages();
        }
        return Learner::MessageBox(owner, text, caption, type);
    }

private:
    bool m_bPosted = false;
};

} // namespace

// The learner closes the program while the share is going: the profile cannot be saved and the
// program says so and asks whether to end anyway. The server's end comes while the first box is
// up: nothing is freed under the close, and the program ends whatever the learner answers, when
// they stay with the lost server's box once the close is over.
TEST_F(LostServerEndTest, ALostServerWhileTheCloseAsksEndsTheProgramOnce)
{
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "end anyway" : "stay");
        const fs::path profile = m_dir / "share/Anna.pdt";
        ASSERT_TRUE(StartWithAChangedProfile(profile));
        fs::permissions(profile, fs::perms::owner_read, fs::perm_options::replace);
        m_dialogs.fileRequests.clear();
        m_dialogs.fileAnswers = {std::nullopt};

        FirstBoxDelivers boxes;
        boxes.frame = m_app->m_pMainWnd->GetSafeHwnd();
        boxes.questions = {answer}; // end anyway? (leaving the lost server's place dialog: yes)
        {
            pellix::ui::VirtualClock clock;
            pellix::ScopedMessageSink scoped(&boxes);
            m_app->m_pMainWnd->PostMessage(WM_CLOSE);
            for (int i = 0; i < 5 && MainWindowOpen(); ++i) {
                pellix::ui::PumpMessages();
                clock.Advance(1000);
            }
        }
        EXPECT_FALSE(MainWindowOpen());
        int lost = 0;
        for (const auto& box : boxes.shown())
            lost += box.text == kLostServer ? 1 : 0;
        EXPECT_EQ(lost, answer == IDYES ? 0 : 1) << "the learner's own end needs no other";
        EXPECT_LE(m_dialogs.fileRequests.size(), 1u);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();

        fs::permissions(profile, fs::perms::owner_write, fs::perm_options::add);
        Close();
        m_app.reset();
        m_exited = false;
        fs::remove_all(m_dir / "share");
    }
}

namespace {

// The file dialog as the learner sees it: while it is up, its modal loop delivers the end request.
class FileDialogWithLostServer : public pellix::ui::ScriptedDialogSink {
public:
    HWND frame = nullptr;
    std::optional<CString> FileDialog(HWND owner, const pellix::ui::FileDialogRequest& request) override
    {
        pellix::ui::PostMessageOwned(frame, WM_NETWORKQUIT, 0, std::make_unique<CString>(kLostServer));
        for (int i = 0; i < 5; ++i)
            pellix::ui::PumpMessages();
        return ScriptedDialogSink::FileDialog(owner, request);
    }
};

} // namespace

// The server goes while the homework tree asks: the learner's "open homework" file dialog, or the
// box about a damaged homework that a search (here a second start's hand-over) ran into. Nothing
// is freed under the tree; once it is done the program says why and ends.
TEST_F(LostServerEndTest, ALostServerWhileTheHomeworkTreeAsksWaitsForIt)
{
    const fs::path homework = m_dir / "home/Ben.hal";
    fs::create_directories(homework.parent_path());
    {
        CBoxtreeDoc doc;
        doc.m_RootFrame.AddData(CString("Lehrer-Edition 1.0"), "VERSION_CORVANE");
        ASSERT_TRUE(doc.OnSaveDocument(Native(homework), TRUE, FALSE));
    }
    const fs::path damaged = m_dir / "home/Kaputt.hal";
    WriteBytes(damaged, std::string(64, '\x7f'));

    for (const bool chooser : {true, false}) {
        SCOPED_TRACE(chooser ? "the file dialog" : "the damaged homework's box");
        ASSERT_TRUE(Start());
        pellix::ui::PumpMessages();
        FileDialogWithLostServer dialogs;
        FirstBoxDelivers boxes;
        dialogs.frame = boxes.frame = m_app->m_pMainWnd->GetSafeHwnd();
        dialogs.fileAnswers = {Native(homework)};
        // The homework pane's own note (a box of the program's) is read and closed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget())))
                dialog->EndDialog(IDOK);
        });
        closer.start(0);
        {
            pellix::ui::VirtualClock clock;
            pellix::ScopedMessageSink scoped(&boxes);
            pellix::ui::SetDialogSink(&dialogs);
            if (chooser) {
                m_app->m_pMainWnd->PostMessage(WM_COMMAND, ID_HAUSAUFGABE_OEFFNEN);
            } else {
                CRegKey key;
                ASSERT_EQ(key.Create(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath()), ERROR_SUCCESS);
                ASSERT_EQ(key.SetStringValue("HaToOpen", Native(damaged)), ERROR_SUCCESS);
                m_app->m_pMainWnd->PostMessage(WM_FRAMECOMMAND, 0, 0);
            }
            for (int i = 0; i < 8 && MainWindowOpen(); ++i) {
                pellix::ui::PumpMessages();
                clock.Advance(1000);
            }
            pellix::ui::SetDialogSink(&m_dialogs);
        }
        closer.stop();
        EXPECT_FALSE(MainWindowOpen());
        int lost = 0;
        for (const auto& box : boxes.shown())
            lost += box.text == kLostServer ? 1 : 0;
        EXPECT_EQ(lost, 1);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        Close();
        m_app.reset();
        m_exited = false;
    }
}

// The server goes while one of the program's plain boxes asks (here the frame's "restore the
// defaults?", whose answer then changes the profile): nothing is freed under the code that asked,
// and once the box is answered the program says why and ends.
TEST_F(LostServerEndTest, ALostServerWhileABoxAsksWaitsForIt)
{
    for (const int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "restore" : "keep");
        ASSERT_TRUE(Start());
        pellix::ui::PumpMessages();
        FirstBoxDelivers boxes;
        boxes.frame = m_app->m_pMainWnd->GetSafeHwnd();
        boxes.QueueAnswer(answer);
        {
            pellix::ui::VirtualClock clock;
            pellix::ScopedMessageSink scoped(&boxes);
            m_app->m_pMainWnd->PostMessage(WM_COMMAND, ID_STANDARD_WIEDERHERSTELLEN);
            for (int i = 0; i < 8 && MainWindowOpen(); ++i) {
                pellix::ui::PumpMessages();
                clock.Advance(1000);
            }
        }
        EXPECT_FALSE(MainWindowOpen());
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_NE(boxes.shown()[0].text, CString(kLostServer)) << "the question comes first";
        EXPECT_EQ(boxes.shown()[1].text, CString(kLostServer));
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        Close();
        m_app.reset();
        m_exited = false;
    }
}

namespace {

// A box as the learner sees it: its loop delivers what is queued while it is up. With
// closeWhileUp, something (a second start, a tool) asks the frame to close meanwhile. When the
// box returns, the code that opened it goes on with the frame and the profile it had.
class BoxLoop : public pellix::ScriptedSink {
public:
    HWND frame = nullptr;
    bool closeWhileUp = false;
    std::function<void()> afterLoop;
    int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
    {
        const int answer = ScriptedSink::MessageBox(owner, text, caption, type);
        if (text == CString(kLostServer))
            return answer;
        if (closeWhileUp)
            ::PostMessage(frame, WM_CLOSE, 0, 0);
        for (int i = 0; i < 5; ++i)
            pellix::ui::PumpMessages();
        if (afterLoop)
            afterLoop();
        return answer;
    }
};

} // namespace

// An end that a box's loop delivers never runs under the handler that opened the box: neither
// the lost server's end, whose request came before a queued command that asks, nor a close
// posted while the command's box is up. The program ends once the box is answered (or before the
// command runs), the session saved.
TEST_F(LostServerEndTest, NoEndRunsUnderTheHandlerOfABox)
{
    for (const bool lostServer : {true, false}) {
        SCOPED_TRACE(lostServer ? "the lost server's end, then a command that asks" : "a close while a box asks");
        const fs::path profile = m_dir / "share/Anna.pdt";
        ASSERT_TRUE(StartWithAChangedProfile(profile));
        BoxLoop boxes;
        boxes.frame = m_app->m_pMainWnd->GetSafeHwnd();
        boxes.closeWhileUp = !lostServer;
        boxes.QueueAnswer(IDOK);
        int handlersBack = 0;
        boxes.afterLoop = [&] {
            ++handlersBack;
            EXPECT_TRUE(MainWindowOpen()) << "the frame went under the handler of the box";
            EXPECT_NE(Profile(), nullptr) << "the profile went under the handler of the box";
        };
        {
            pellix::ui::VirtualClock clock;
            pellix::ScopedMessageSink scoped(&boxes);
            if (lostServer)
                pellix::ui::PostMessageOwned(boxes.frame, WM_NETWORKQUIT, 0, std::make_unique<CString>(kLostServer));
            ::PostMessage(boxes.frame, WM_COMMAND, ID_STANDARD_WIEDERHERSTELLEN, 0);
            for (int i = 0; i < 8 && MainWindowOpen(); ++i) {
                pellix::ui::PumpMessages();
                clock.Advance(1000);
            }
        }
        EXPECT_FALSE(MainWindowOpen());
        EXPECT_EQ(handlersBack, lostServer ? 0 : 1) << "the command ran on an ended program";
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().front().text == CString(kLostServer), lostServer);
        EXPECT_EQ(StoredPoints(profile), 3) << "the session";
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        Close();
        m_app.reset();
        m_exited = false;
        fs::remove_all(m_dir / "share");
    }
}

// The profile cannot be saved and the close asks whether to end anyway; a second close comes
// while it asks. The learner stays: the program stays usable and is not asked again; a later close
// asks once more and ends.
TEST_F(LostServerEndTest, ASecondCloseWhileTheCloseAsksIsTheSameRequest)
{
    const fs::path profile = m_dir / "share/Anna.pdt";
    ASSERT_TRUE(StartWithAChangedProfile(profile));
    fs::permissions(profile, fs::perms::owner_read, fs::perm_options::replace);
    FirstBoxDelivers learner;
    learner.frame = m_app->m_pMainWnd->GetSafeHwnd();
    learner.aSecondClose = true;
    learner.questionsOnly = true;
    learner.questions = {IDNO, IDYES};
    auto asked = [&] {
        int count = 0;
        for (const auto& box : learner.shown())
            count += (box.type & MB_TYPEMASK) == MB_YESNO ? 1 : 0;
        return count;
    };
    {
        pellix::ui::VirtualClock clock;
        pellix::ScopedMessageSink scoped(&learner);
        m_app->m_pMainWnd->PostMessage(WM_CLOSE);
        for (int i = 0; i < 5; ++i) {
            pellix::ui::PumpMessages();
            clock.Advance(1000);
        }
        EXPECT_EQ(asked(), 1) << "asked again for the close that came while it asked";
        ASSERT_TRUE(MainWindowOpen()) << "the learner stayed";

        m_app->m_pMainWnd->PostMessage(WM_CLOSE);
        for (int i = 0; i < 5 && MainWindowOpen(); ++i) {
            pellix::ui::PumpMessages();
            clock.Advance(1000);
        }
    }
    EXPECT_FALSE(MainWindowOpen());
    EXPECT_EQ(asked(), 2);
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    fs::permissions(profile, fs::perms::owner_write, fs::perm_options::add);
}
