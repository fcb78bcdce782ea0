// The program's command line, argument by argument as the platform hands it over.
#include "pellix/app/CommandLineInfoEx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

CCommandLineInfoEx Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "pellix");
    CCommandLineInfoEx info;
    pellix::ui::ParseArguments(static_cast<int>(args.size()), args.data(), info);
    return info;
}

} // namespace

TEST(CommandLineInfoEx, ParseParam)
{
    struct Case {
        std::vector<const char*> args;
        int cd;
        int homework;
        const char* homeworkPath;
        const char* title;
        const char* logFile;
        const char* fileName;
        int shellCommand;
    } const cases[] = {
        {{}, 0, 0, "", "", "", "", CCommandLineInfo::FileNew},
        {{"/tmp/lea.pdt"}, 0, 0, "", "", "", "/tmp/lea.pdt", CCommandLineInfo::FileOpen},
        {{"-cdrom"}, 1, 0, "", "", "", "", CCommandLineInfo::FileNew},
        {{"/Title:Lesen lernen"}, 0, 0, "", "Lesen lernen", "", "", CCommandLineInfo::FileNew},
        // The log file is named and the argument still goes to the platform (a switch: ignored).
        {{"/Logfile:/tmp/p.log"}, 0, 0, "", "", "/tmp/p.log", "", CCommandLineInfo::FileNew},
        {{"-LOGFILE:/tmp/q.log", "/tmp/lea.pdt"}, 0, 0, "", "", "/tmp/q.log", "/tmp/lea.pdt", CCommandLineInfo::FileOpen},
        // A homework, in any case, is never the document to open.
        {{"/tmp/Aufgabe.HAL"}, 0, 1, "/tmp/Aufgabe.HAL", "", "", "", CCommandLineInfo::FileNew},
        {{"Zugang.ID"}, 0, 1, "", "", "", "", CCommandLineInfo::FileNew},
        // A profile before a homework is still opened.
        {{"/tmp/lea.pdt", "/tmp/x.hal"}, 0, 1, "/tmp/x.hal", "", "", "/tmp/lea.pdt", CCommandLineInfo::FileOpen},
        {{"/tmp/lea.hal.pdt"}, 0, 0, "", "", "", "/tmp/lea.hal.pdt", CCommandLineInfo::FileOpen},
    };
    for (const Case& c : cases) {
        const CCommandLineInfoEx info = Parse(c.args);
        const CString first = c.args.empty() ? CString("(none)") : CString(c.args.front());
        EXPECT_EQ(info.m_bCD, c.cd) << first;
        EXPECT_EQ(info.m_bHausaufgabe, c.homework) << first;
        EXPECT_EQ(info.m_strHausaufgabe, c.homeworkPath) << first;
        EXPECT_EQ(info.m_strSplashTitle, c.title) << first;
        EXPECT_EQ(info.m_LogFile, c.logFile) << first;
        EXPECT_EQ(info.m_strFileName, c.fileName) << first;
        EXPECT_EQ(static_cast<int>(info.m_nShellCommand), c.shellCommand) << first;
    }
}

// A running program works in its own folder: a homework named from the folder of a second start
// is kept as the whole path, so that it can be handed over.
TEST(CommandLineInfoEx, AHomeworkPathIsKeptAbsolute)
{
    const CString here = pellix::FromUtf8(std::filesystem::current_path().string());
    const struct {
        const char* arg;
        CString expected;
    } cases[] = {
        {"aufgabe.hal", here + "/aufgabe.hal"},
        {"stick/../Ben 01.02.2024.hal", here + "/Ben 01.02.2024.hal"},
        {"/media/stick/Lea.hal", "/media/stick/Lea.hal"},
    };
    for (const auto& c : cases) {
        const CCommandLineInfoEx info = Parse({c.arg});
        EXPECT_EQ(info.m_bHausaufgabe, 1) << c.arg;
        EXPECT_EQ(info.m_strHausaufgabe, c.expected) << c.arg;
        EXPECT_TRUE(info.m_strFileName.IsEmpty()) << c.arg;
    }
}
