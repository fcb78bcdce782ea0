/*
 * Tests for the application's trace log, for version-text comparison and for a few cached machine
 * queries, each run against a fresh test app. The log tests set m_LogFile and then call
 * WriteToLogfile, reading the file back byte for byte after each call. The failure test expects
 * one failed write to clear m_LogFile and show one message box, so later trace calls skip the
 * file.
 */
#include "core/classes/app/LogLine.h"
#include "core/tests/TestDir.h"
#include "core/tests/WinAppExTestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LogFileTest : public WinAppExFixture {};

TEST_F(LogFileTest, LinesByteForByte)
{
    CTestPellixApp& app = MakeApp(m_dir);
    const std::filesystem::path log = m_dir / "trace.log";
    app.m_LogFile = CString(log.string());
    struct Case {
        const char* text;
        const char* source;
        double line;
        CObject* obj;
        const char* expected;
    };
    const Case cases[] = {
        {"", "Pellix", 98, nullptr, "\r\n\r\nText\tQuellfile\tZeile\tClassname\r\n"},
        {"''", "x", 1, &app, "\r\n\r\nText\tQuellfile\tZeile\tClassname\r\n"},
        {"GetBaseDir", "D:\\work\\module\\Engine.src", 163, &app, "GetBaseDir\tEngine.src\t163\tCWinAppEx\r\n"},
        {"Open", "/src/core/Book.cpp", 12.4, nullptr, "Open\tBook.cpp\t12\r\n"},
        {"Plain", "noFolder.cpp", 7, nullptr, "Plain\tnoFolder.cpp\t7\r\n"},
    };
    std::string all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(app.WriteToLogfile(c.text, c.source, c.line, c.obj));
        all += c.expected;
        EXPECT_EQ(ReadBytes(log), all); // appended, never truncated
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(LogFileTest, NoPathCreatesNothing)
{
    CTestPellixApp& app = MakeApp(m_dir);
    // With m_LogFile never set, the write reports false and no .log file may appear in the test
    // folder.
    EXPECT_FALSE(app.WriteToLogfile("GetBaseDir", __FILE__, __LINE__, &app));
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        EXPECT_NE(entry.path().extension(), ".log") << entry.path();
}

TEST_F(LogFileTest, FailedWriteReportsOnceAndStops)
{
    CTestPellixApp& app = MakeApp(m_dir);
    // A read-only folder; below a plain file as well, where even root cannot write.
    const std::filesystem::path locked = m_dir / (::geteuid() == 0 ? "file" : "readonly");
    if (::geteuid() == 0)
        std::ofstream(locked) << "x";
    else
        std::filesystem::create_directories(locked);
    ::chmod(locked.c_str(), 0500);
    app.m_LogFile = CString((locked / "trace.log").string());
    EXPECT_FALSE(app.WriteToLogfile("first", "a.cpp", 1, nullptr));
    // The failed write clears the path, which is how the later calls know to try nothing.
    EXPECT_TRUE(app.m_LogFile.IsEmpty());
    // Trace lines written meanwhile (say while the box is up) try nothing.
    EXPECT_FALSE(app.WriteToLogfile("second", "a.cpp", 2, nullptr));
    // The app must still answer other queries after the failed write.
    EXPECT_FALSE(app.GetBaseDir().IsEmpty());
    ::chmod(locked.c_str(), 0700);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(locked / "trace.log"));
}

TEST(VersionCompare, Table)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"2.4.10", "2.4.9", 1}, {"2.4", "2.4.0.0", 0}, {"1.9", "2,0", -1},   {"  3.1", "3.1", 0},
        {"3.1..2", "3.1.2", 0}, {"", "", 0},           {"1.0.1", "1", 1},    {"Version 2", "1", -1},
        {"10", "9.99", 1},      {"1, 2", "1.2", 0},    {"2.0.1", "2.1", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pellix::core::CompareVersionTexts(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

class MachineQueryTest : public WinAppExFixture {};

TEST_F(MachineQueryTest, WineOverrideAndSmallQueries)
{
    CTestPellixApp& app = MakeApp(m_dir);
    // The RunningOnWine value under the app key overrides detection, and the answer is cached in
    // m_nRunningOnWine, where -1 forces a fresh lookup.
    m_appKey.SetDWORDValue("RunningOnWine", 0);
    EXPECT_FALSE(app.GetRunningOnWine());
    EXPECT_EQ(app.m_nRunningOnWine, 0);
    m_appKey.SetDWORDValue("RunningOnWine", 1);
    EXPECT_FALSE(app.GetRunningOnWine()); // cached for the run
    app.m_nRunningOnWine = -1;
    EXPECT_TRUE(app.GetRunningOnWine());
    m_appKey.DeleteValue("RunningOnWine");
    app.m_nRunningOnWine = -1;
    EXPECT_FALSE(app.GetRunningOnWine()); // natively no Wine disk, no Wine model

    app.m_strUserName = "Gast";
    // The prefix is the given stem followed by the user name, with no separator.
    EXPECT_EQ(app.GetTempFilePrefix("rec"), "recGast");
    app.m_bUseDirectX = 0;
    EXPECT_FALSE(app.GetUseDirectX());
    EXPECT_EQ(app.VergleichAppVersion("1.0", "1.0"), 0);
}

} // namespace
