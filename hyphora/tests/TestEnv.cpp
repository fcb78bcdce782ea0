// One QApplication for the whole run (offscreen), so that windows and queued calls work.
#include <QApplication>
#include <QCoreApplication>
#include <clocale>
#include <gtest/gtest.h>

namespace {
// Registered below as a global environment, so gtest runs SetUp before the first test and TearDown
// after the last one.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static because QApplication keeps references to argc and argv, which must stay valid
        // while it lives.
        static int argc = 1;
        static char name[] = "hyphora_tests";
        static char* argv[] = {name, nullptr};
        // A platform set from outside is kept; otherwise the offscreen one needs no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override
    {
        // Objects queued with deleteLater are destroyed while the application still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
