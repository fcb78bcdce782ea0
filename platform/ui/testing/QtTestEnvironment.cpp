// One QApplication for a whole GoogleTest run, on the offscreen platform unless the caller
// chose another (Xvfb runs). Linking the platform_ui_testing target into a test executable
// is all it takes: the environment registers itself. Fixtures never make or end an
// application of their own: Qt keeps process-wide objects (the font cache and its timer among
// them) that outlive an application's end, and a second application then met them deleted.
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// A test that ended the program (PostQuitMessage) leaves Qt's quit flag set, and every event
// loop after it, a modal dialog's too, would return at once. The application's own loop clears
// the flag as it starts and ends, so it runs once, for nothing but its end.
void ClearQuit()
{
    bool ran = false;
    {
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&] {
            ran = true;
            probe.quit();
        });
        probe.exec();
    }
    if (ran)
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

// Delivers what a test's windows left behind before the next test starts: deferred deletions
// and posted messages aimed at windows that are gone, which one application per test used to
// throw away with the application; and the next test starts with an application that runs.
class AfterEachTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!QCoreApplication::instance())
            return;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearQuit();
    }
};

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        // The executable's own name, so each test program keeps its application name.
        static char* argv[] = {program_invocation_short_name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = new QApplication(argc, argv);
        // QCoreApplication switches LC_ALL to the user's locale; numbers stay in "C".
        std::setlocale(LC_NUMERIC, "C");
        ::testing::UnitTest::GetInstance()->listeners().Append(new AfterEachTest);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
