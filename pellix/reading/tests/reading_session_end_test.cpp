// The desktop session ends (a logout's signal, the session manager's end, a lost display) after a
// reading or in the middle of one: the next start has what the reading earned, as a close keeps it.
#include "pellix/reading/tests/ReadingRoadFixture.h"

#include "platform/ui/SessionEnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <csignal>
#include <optional>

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
        m_app->ExitInstance();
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
