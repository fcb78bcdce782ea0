// The desktop session ends (a logout's signal, the session manager's end, a lost display) after a
// reading or in the middle of one, under the reward picture or during a word-list exercise: the
// next start has what the run earned, as a close keeps it. An end whose profile cannot be saved
// keeps the session aside, ends with 1, and the next start names the file.
#include "pellix/reading/tests/ReadingRoadFixture.h"

#include "pellix/tree/TreeNodes.h"
#include "platform/ui/SessionEnd.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <utility>

using namespace reading_road;

namespace {

DWORD TextsRead(CPellixDoc& doc, const CGUID& id)
{
    DWORD word = 0xFFFFFFFF;
    doc.m_mapTextsRead.Lookup(id.ConvertIDToString(), word);
    return word;
}

// How the session's end reaches the program.
enum class Road { Sigterm, Sighup, SessionManager };

void SendEnd(Road road)
{
    switch (road) {
    case Road::Sigterm:
        std::raise(SIGTERM);
        break;
    case Road::Sighup:
        std::raise(SIGHUP);
        break;
    case Road::SessionManager:
        // What Qt's session management does at the session manager's end.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
        break;
    }
}

} // namespace

class ReadingSessionEndTest : public ReadingRoadTest {
protected:
    // The program's own loop runs until its main window is gone (within a bound); then its exit
    // steps, as Run's return takes them.
    bool RunUntilEnded()
    {
        QTimer tick;
        tick.start(10);
        for (int turn = 0; turn < 3000 && m_app->m_pMainWnd; ++turn)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (m_app->m_pMainWnd)
            return false;
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        m_exitCode = m_app->ExitInstance();
        m_exited = true;
        return true;
    }
    // The next start of the program, on the same home.
    void Restart()
    {
        m_app.reset();
        m_exited = false;
        ASSERT_TRUE(Start());
    }
    // A book of one chapter of 32 words with two questions, selected in the reading pane.
    void PrepareReading(std::vector<ChapterFixture>& chapters, CBook& book, CString& nodeName)
    {
        book = MakeBook(chapters);
        InstallBook(book, chapters);
        WriteTextsIni();
        const HTREEITEM node = ReadingNode(&nodeName);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(Select(node));
        ASSERT_NE(View(), nullptr);
        ASSERT_TRUE(View()->GetBookTree().SelectItem(ChapterItem("Tiere", "Der Hund")));
    }
    int m_exitCode = -1;
};

TEST_F(ReadingSessionEndTest, AFinishedReadingsMarksAndPointsOutliveEachRoadOfTheSessionsEnd)
{
    for (const Road road : {Road::Sigterm, Road::Sighup, Road::SessionManager}) {
        SCOPED_TRACE(static_cast<int>(road));
        if (m_app)
            Restart();
        else
            ASSERT_TRUE(Start());
        std::vector<ChapterFixture> chapters;
        CBook book;
        CString nodeName;
        PrepareReading(chapters, book, nodeName);
        Profile()->m_nPoints = 2;
        Profile()->m_mapTextsRead.RemoveAll();
        Profile()->m_mapUsedNodes.RemoveAll();
        std::optional<pellix::ui::SessionEndNotices> notices(std::in_place);

        const Seen seen = Practise({{true, false}});
        ASSERT_EQ(seen.questions, 2);
        SendEnd(road);
        ASSERT_TRUE(RunUntilEnded());
        notices.reset();

        Restart();
        CPellixDoc& doc = *Profile();
        EXPECT_EQ(doc.m_nPoints, 4) << "one for reading to the end, one for the right answer";
        EXPECT_EQ(TextsRead(doc, chapters[0].id), 31u);
        EXPECT_TRUE(doc.m_guidLastText == chapters[0].id);
        DWORD unused = 0;
        EXPECT_TRUE(doc.m_mapUsedNodes.Lookup(nodeName, unused));
        for (const auto& box : m_messages.shown())
            ADD_FAILURE() << "unexpected message: " << box.text.GetString();
        Close();
    }
}

TEST_F(ReadingSessionEndTest, AReadingOnScreenAtTheEndCountsAsEndedEarly)
{
    ASSERT_TRUE(Start());
    std::vector<ChapterFixture> chapters;
    CBook book;
    CString nodeName;
    PrepareReading(chapters, book, nodeName);
    Profile()->m_nPoints = 2;
    pellix::ui::SessionEndNotices notices;

    Learner learner;
    DWORD wordAtEnd = 0;
    learner.threeWordsOn = [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* reading = dynamic_cast<CLesenReadOnly2*>(CWnd::FromWidget(top)); reading && top->isVisible())
                wordAtEnd = reading->GetAktWord();
        std::raise(SIGTERM);
    };
    const Seen seen = Practise(learner);
    EXPECT_EQ(seen.readingWindows, 1);
    EXPECT_EQ(seen.questions, 0) << "nobody is there to answer";
    EXPECT_EQ(seen.rewards, 0);
    ASSERT_TRUE(RunUntilEnded());

    Restart();
    CPellixDoc& doc = *Profile();
    EXPECT_EQ(doc.m_nPoints, 2) << "no point for a reading that did not reach the end";
    const DWORD read = TextsRead(doc, chapters[0].id);
    EXPECT_GE(read, wordAtEnd);
    EXPECT_LT(read, 31u);
    DWORD unused = 0;
    EXPECT_TRUE(doc.m_mapUsedNodes.Lookup(nodeName, unused));
}

TEST_F(ReadingSessionEndTest, ALostDisplayMidReadingSavesTheEarlyEndWithoutWindows)
{
    ASSERT_TRUE(Start());
    std::vector<ChapterFixture> chapters;
    CBook book;
    CString nodeName;
    PrepareReading(chapters, book, nodeName);
    Profile()->m_nPoints = 2;
    const fs::path profile = DefaultProfile();
    const fs::path kept = m_dir / "kept.pdt";

    // The lost display's save runs where the connection broke, inside the reading's loop, and
    // the program ends there: what it wrote is kept aside before anything else can write.
    std::optional<pellix::ui::SessionEndNotices> notices(std::in_place);
    Learner learner;
    BOOL saved = FALSE;
    learner.threeWordsOn = [&] {
        pellix::ui::EndSession(); // as the lost display's end sets it: nobody answers any more
        saved = m_app->SaveWithoutWindows();
        fs::copy_file(profile, kept);
    };
    const Seen seen = Practise(learner);
    EXPECT_EQ(seen.questions, 0);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(RunUntilEnded());
    notices.reset();

    m_app.reset();
    m_exited = false;
    ASSERT_TRUE(Start({kept.string()}));
    CPellixDoc& doc = *Profile();
    EXPECT_EQ(doc.m_nPoints, 2);
    const DWORD read = TextsRead(doc, chapters[0].id);
    EXPECT_GE(read, 3u);
    EXPECT_LT(read, 31u);
    DWORD unused = 0;
    EXPECT_TRUE(doc.m_mapUsedNodes.Lookup(nodeName, unused));
}

// The reward picture is up when the display goes: the picture and the points it cost are stored
// together, so the child does not get the next picture for the points already spent.
TEST_F(ReadingSessionEndTest, ALostDisplayUnderTheRewardPictureStoresThePictureWithItsPrice)
{
    ASSERT_TRUE(Start());
    std::vector<ChapterFixture> chapters;
    CBook book;
    CString nodeName;
    PrepareReading(chapters, book, nodeName);
    Profile()->m_nPoints = 7; // with the reading and two right answers: 10, a picture for seven
    const INT_PTR collected = Profile()->m_mapCollectedPictures.GetCount();
    const fs::path profile = DefaultProfile();
    const fs::path kept = m_dir / "kept.pdt";

    std::optional<pellix::ui::SessionEndNotices> notices(std::in_place);
    Learner learner{{true, true}};
    BOOL saved = FALSE;
    learner.atPicture = [&] {
        pellix::ui::EndSession(); // as the lost display's end sets it
        saved = m_app->SaveWithoutWindows();
        fs::copy_file(profile, kept);
    };
    const Seen seen = Practise(learner);
    ASSERT_EQ(seen.pictures, 1);
    EXPECT_TRUE(saved);
    ASSERT_TRUE(RunUntilEnded());
    notices.reset();

    m_app.reset();
    m_exited = false;
    ASSERT_TRUE(Start({kept.string()}));
    EXPECT_EQ(Profile()->m_nPoints, 3);
    EXPECT_EQ(Profile()->m_mapCollectedPictures.GetCount(), collected + 1);
}

// A word-list exercise is ended by the session's end: a homework task's results go into its file,
// and a profile's run into the profile, whether a signal ends it (the window's loop returns) or the
// display is lost (the program ends inside the loop).
TEST_F(ReadingSessionEndTest, AWordListRunEndedBySignalOrLostDisplayIsStored)
{
    enum class End { Signal, LostDisplay };
    const struct {
        const char* name;
        bool homework;
        End end;
    } cases[] = {
        {"a homework task, a signal", true, End::Signal},
        {"a homework task, a lost display", true, End::LostDisplay},
        {"a profile's exercise, a lost display", false, End::LostDisplay},
    };
    CDiagLeiste::SetOpenAtStartup(FALSE);
    const fs::path stick = UseStick();
    const fs::path file = stick / "Woerter.hal";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        if (c.homework) {
            WriteWordListHomework(file);
        } else {
            const fs::path lists = m_dir / "home/Documents/Morvath/Pellix/Vorlagen/de_DE";
            fs::create_directories(lists);
            CWortListeDlg list;
            for (const char* w : {"Hase", "Igel", "Fuchs"})
                list.AddWort(w);
            ASSERT_TRUE(list.OnSaveDocument(pellix::FromNativePath((lists / "Tiere.wrdlst").string()), FALSE));
        }
        if (m_app) {
            Close();
            m_app.reset();
            m_exited = false;
        }
        ASSERT_TRUE(Start());
        CDiagnoseView* view = nullptr;
        HTREEITEM list = nullptr;
        if (c.homework) {
            list = ShowWordListTask(file, view);
        } else {
            CPellixDoc& doc = *Profile();
            doc.m_nInputPauseMs = 0;
            doc.m_nFixationMs = 20;
            doc.m_strLastWordList.Empty();
            const auto root = static_cast<HTREEITEM>(doc.m_hTreeItems[pellix::tree::kSlotExerciseRoot]);
            for (HTREEITEM n = Tree().GetChildItem(root); n; n = Tree().GetNextSiblingItem(n)) {
                const POSITION pos = Left().GetItemPosition(n);
                if (!doc.m_DiagSettings.IsValidPosition(pos))
                    continue;
                CEinstellungenDialog* settings = doc.m_DiagSettings.GetItem(pos);
                settings->m_eTestType = static_cast<Test_enum_type>(4);
                settings->SetRunParameters(0, 3);
                ASSERT_TRUE(Select(n));
                break;
            }
            view = dynamic_cast<CDiagnoseView*>(Left().GetRightPane());
            ASSERT_NE(view, nullptr);
            list = view->GetListTree().FindItem(nullptr, "Tiere");
        }
        ASSERT_NE(list, nullptr);
        view->GetListTree().SelectItem(list);
        pellix::ui::PumpMessages();

        const fs::path stored = c.homework ? file : DefaultProfile();
        const fs::path kept = m_dir / "kept";
        fs::remove(kept);
        std::optional<pellix::ui::SessionEndNotices> notices(std::in_place);
        BOOL saved = FALSE;
        bool ended = false;
        RunWordList(*view, [&](CDiagnoseFenster& window) {
            if (ended || window.GetStatistic()->GetNEntries() < 2)
                return !ended;
            ended = true;
            if (c.end == End::Signal) {
                std::raise(SIGTERM);
                return false;
            }
            // The lost display's save runs where the connection broke, and the program ends there:
            // what it wrote is kept aside before anything else can write.
            pellix::ui::EndSession();
            saved = m_app->SaveWithoutWindows();
            fs::copy_file(stored, kept);
            return false;
        });
        ASSERT_TRUE(ended) << "the exercise never got to its answers";
        ASSERT_TRUE(RunUntilEnded());
        notices.reset();
        if (c.end == End::Signal) {
            EXPECT_EQ(m_exitCode, 0);
            fs::copy_file(stored, kept);
        } else {
            EXPECT_TRUE(saved);
        }

        if (c.homework) {
            CBoxtreeDoc homework;
            ASSERT_TRUE(homework.OnOpenDocument(kept.c_str(), TRUE));
            CBoxtreeFrame* task = pellix::homework::GetTask(homework.m_RootFrame, "Woerter");
            ASSERT_NE(task, nullptr);
            EXPECT_TRUE(pellix::homework::HasResults(*task)) << "the task's results are not in the homework";
        } else {
            m_app.reset();
            m_exited = false;
            ASSERT_TRUE(Start({kept.string()}));
            EXPECT_EQ(Profile()->m_strLastWordList, CString("Tiere")) << "the run is not in the profile";
        }
    }
}

// The session ends when the profile cannot be saved in its place (its folder gone, a file where it
// was): nobody is there to choose another, so the session goes to the user's own data folder, the
// program ends with 1, and the next start names the file, once. A profile whose name fills a file
// name has its kept file made all the same.
TEST_F(ReadingSessionEndTest, AnEndWhoseProfileCannotBeSavedKeepsTheSessionAsideAndSaysSo)
{
    enum class End { Signal, LostDisplay };
    std::string longName = "Annas"; // an odd start: the cut falls inside a character
    while (longName.size() < 245)
        longName += "\xC3\xBC"; // ü, two bytes: the cut must not split one
    const fs::path keptFolder = m_dir / "home/.local/share/pellix/Nicht gespeichert";
    const struct {
        std::string name;
        End end;
    } cases[] = {{"Anna", End::Signal}, {"Anna", End::LostDisplay}, {longName, End::Signal}, {longName, End::LostDisplay}};
    for (const auto& [name, end] : cases) {
        SCOPED_TRACE(end == End::Signal ? "a signal" : "a lost display");
        SCOPED_TRACE(name.size() > 4 ? "a name that fills a file name" : "a short name");
        if (m_app) {
            Close();
            m_app.reset();
            m_exited = false;
        }
        fs::remove_all(keptFolder);
        const fs::path profile = m_dir / "stick" / (name + ".pdt");
        fs::remove_all(profile.parent_path());
        fs::create_directories(profile.parent_path());
        ASSERT_TRUE(Start({profile.string()}));
        Profile()->m_nPoints = 5;
        Profile()->SetModifiedFlag();
        // The stick's folder went; a file of its name is there now.
        fs::remove_all(profile.parent_path());
        std::ofstream(profile.parent_path()) << "x";

        const auto keptFiles = [&] {
            std::vector<fs::path> files;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(keptFolder, ec))
                files.push_back(e.path());
            return files;
        };
        std::optional<pellix::ui::SessionEndNotices> notices(std::in_place);
        std::vector<fs::path> kept;
        if (end == End::Signal) {
            std::raise(SIGTERM);
            ASSERT_TRUE(RunUntilEnded());
            EXPECT_EQ(m_exitCode, 1);
            kept = keptFiles();
        } else {
            // The program ends inside the save: what it kept is looked at before anything else runs.
            pellix::ui::EndSession();
            EXPECT_FALSE(m_app->SaveWithoutWindows());
            kept = keptFiles();
            ASSERT_TRUE(RunUntilEnded());
        }
        notices.reset();
        ASSERT_EQ(kept.size(), 1u) << "the session is kept in the user's own data folder, once";
        const std::string keptName = kept[0].filename().string();
        EXPECT_EQ(keptName.rfind(name.size() > 4 ? "Annas\xC3\xBC" : "Anna ", 0), 0u) << kept[0];
        EXPECT_TRUE(QString::fromUtf8(keptName.c_str()).toUtf8() == QByteArray(keptName.c_str())) << "cut inside a character";

        // The next start names the file once; the file holds the session.
        fs::remove(profile.parent_path());
        for (const fs::path& other : keptFiles())
            if (other != kept[0])
                fs::remove(other); // the lost display's program would have ended at its save
        m_app.reset();
        m_exited = false;
        m_messages.Clear();
        ASSERT_TRUE(Start({kept[0].string()}));
        const CString keptPath = pellix::FromNativePath(kept[0].string());
        EXPECT_EQ(BoxesSaying(keptPath), 1);
        EXPECT_EQ(Profile()->m_nPoints, 5);
        Close();
        m_app.reset();
        m_exited = false;
        m_messages.Clear();
        ASSERT_TRUE(Start({kept[0].string()}));
        EXPECT_EQ(BoxesSaying(keptPath), 0) << "named once";
    }
}

// The end comes while the start names what an earlier end kept aside: the box closes unread, so
// the next start names the file again.
TEST_F(ReadingSessionEndTest, AKeptSessionWhoseNoteTheEndClosedIsNamedAgain)
{
    const CString keptPath =
        pellix::FromNativePath((m_dir / "home/.local/share/pellix/Nicht gespeichert/Anna 2026-01-02 10-00-00.pdt").string());
    ASSERT_TRUE(Start());
    CPellixDoc::NoteNotStored("Anna.pdt", keptPath); // as the end that kept it aside notes it
    Close();
    m_app.reset();
    m_exited = false;

    // The logout's signal arrives while the note is up: the end closes the box.
    struct EndingSink : pellix::ScriptedSink {
        CString cue;
        int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
        {
            if (text.Find(cue) >= 0)
                pellix::ui::EndSession(); // as the end does before it closes the box
            return ScriptedSink::MessageBox(owner, text, caption, type);
        }
    } sink;
    sink.cue = keptPath;
    std::optional<pellix::ui::SessionEndNotices> notices(std::in_place);
    {
        const pellix::ScopedMessageSink scoped(&sink);
        ASSERT_TRUE(Start());
        ASSERT_EQ(std::count_if(sink.shown().begin(), sink.shown().end(),
                                [&](const auto& box) { return box.text.Find(keptPath) >= 0; }),
                  1);
    }
    ASSERT_TRUE(RunUntilEnded());
    notices.reset();

    m_app.reset();
    m_exited = false;
    m_messages.Clear();
    ASSERT_TRUE(Start());
    EXPECT_EQ(BoxesSaying(keptPath), 1) << "a note the end closed unread is lost";
}

// A word-list homework run ends and its results cannot go to the file (a newer homework came in
// its place): the display is lost while the learner is told so, and that end says too that not
// everything was stored.
TEST_F(ReadingSessionEndTest, ALostDisplayUnderAWordListRunsUnsavedResultsEndsAsNotStored)
{
    CDiagLeiste::SetOpenAtStartup(FALSE);
    const fs::path file = UseStick() / "Woerter.hal";
    WriteWordListHomework(file);
    ASSERT_TRUE(Start());
    CDiagnoseView* view = nullptr;
    const HTREEITEM list = ShowWordListTask(file, view);
    ASSERT_NE(list, nullptr);
    view->GetListTree().SelectItem(list);
    pellix::ui::PumpMessages();

    // The display goes while the box is up: the program's end runs inside the box's loop.
    struct LosingSink : pellix::ScriptedSink {
        std::function<void()> atBox;
        int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
        {
            if (text == pellix::homework::ResultsNotSavedText() && atBox)
                std::exchange(atBox, nullptr)();
            return ScriptedSink::MessageBox(owner, text, caption, type);
        }
    } sink;
    std::optional<BOOL> saved;
    sink.atBox = [&] { saved = m_app->SaveWithoutWindows(); };
    bool newer = false;
    {
        const pellix::ScopedMessageSink scoped(&sink);
        RunWordList(*view, [&](CDiagnoseFenster& window) {
            if (!newer && window.GetStatistic()->GetNEntries() >= 2) {
                CopyNewerHomeworkInPlace(file); // the teacher's next homework arrives
                newer = true;
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); // the learner ends the run
                QApplication::sendEvent(window.GetWidget(), &escape);
            }
            return !newer;
        });
    }
    ASSERT_TRUE(newer) << "the exercise never got to its answers";
    ASSERT_TRUE(saved.has_value()) << "the learner was not told that the results were not saved";
    EXPECT_FALSE(*saved) << "the lost display's end says all was stored";
}
