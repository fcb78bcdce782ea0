// The mail hand-over through a recording fake xdg-email put first on PATH: the argument
// vector, the UTF-8 texts, the attachment copy, and what is refused.
#include "outside/postlet/IMapi.h"
#include "platform/base/Codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <fcntl.h>
#include <cstdio>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, a PATH with a fake xdg-email in front, and a cache home inside
// the folder, so the copies and the log stay out of the user's cache.
class PostletTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pid and test name keep different runs and tests apart; remove_all clears what an earlier
        // run left.
        m_dir = fs::temp_directory_path() / ("postlet_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "bin");
        m_log = m_dir / "args.log";
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", ((m_dir / "bin").string() + ":" + m_oldPath).c_str(), 1);
        // Makes the cache folder resolve to m_dir/cache/pellix/postlet, which the first test
        // checks.
        setenv("XDG_CACHE_HOME", (m_dir / "cache").string().c_str(), 1);
        // 5 s instead of the 15 s default keeps a hanging fake from stalling a test long.
        CIMapi::SetWaitMs(5000);
    }
    void TearDown() override
    {
        setenv("PATH", m_oldPath.c_str(), 1);
        fs::remove_all(m_dir);
    }
    // The fake: one argument per line into the log, then the given exit code after a sleep.
    void InstallFake(int exitCode, double sleepSeconds = 0)
    {
        const fs::path fake = m_dir / "bin" / "xdg-email";
        // One argument per line, so the line count equals the argument count; the log file appears
        // only when the fake runs, which the refusal test relies on.
        std::ofstream(fake) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << m_log.string()
                            << "'\nsleep " << sleepSeconds << "\nexit " << exitCode << "\n";
        // owner_all makes the script executable; findExecutable skips a file that is not.
        fs::permissions(fake, fs::perms::owner_all);
    }
    std::vector<std::string> LoggedArgs() const
    {
        std::ifstream in(m_log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    fs::path m_dir, m_log;
    std::string m_oldPath;
};

} // namespace

TEST_F(PostletTest, HandsTheMailOverAsOneArgumentVectorWithACopyOfTheAttachment)
{
    InstallFake(0);
    // The name holds a space, a ';' and an umlaut: the expected copy name turns space and ';' into
    // '_' and keeps "Ü".
    const fs::path homework = m_dir / "Übung 1;rm -rf.hal";
    std::ofstream(homework) << "data";
    const std::string subject = pellix::Utf8ToCp1252("Hausaufgabe zurück");
    CIMapi mail;
    EXPECT_EQ(mail.To("lehrer.b+pellix@schule-x.example.de"), 1);
    mail.Subject(subject.c_str());
    mail.Text(pellix::Utf8ToCp1252("Grüße").c_str());
    // Attach takes Windows-1252, so the UTF-8 path is converted first.
    const std::string homeworkCp = pellix::Utf8ToCp1252(homework.string());
    EXPECT_EQ(mail.Attach(homeworkCp.c_str(), nullptr), 1);
    EXPECT_NE(mail.Send(0), 0);

    const auto args = LoggedArgs();
    // --utf8, --subject and its value, --body and its value, --attach and the copy, then the
    // address: 8 in all.
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[0], "--utf8");
    EXPECT_EQ(args[1], "--subject");
    EXPECT_EQ(args[2], "Hausaufgabe zurück"); // UTF-8
    EXPECT_EQ(args[3], "--body");
    EXPECT_EQ(args[4], "Grüße");
    EXPECT_EQ(args[5], "--attach");
    const fs::path copy = args[6];
    EXPECT_EQ(copy.filename().string(), "Übung_1_rm_-rf.hal");
    // The copy sits in a per-mail folder one level below the cache folder, hence two parent_path
    // calls.
    EXPECT_EQ(copy.parent_path().parent_path(), m_dir / "cache" / "pellix" / "postlet");
    EXPECT_TRUE(fs::is_regular_file(copy));
    EXPECT_EQ(args[7], "lehrer.b+pellix@schule-x.example.de");
}

TEST_F(PostletTest, RefusedAddressesAndAttachmentsStartNothing)
{
    InstallFake(0);
    const std::string file = (m_dir / "a.hal").string();
    std::ofstream(file) << "x";
    // Each address breaks a rule: no '@', characters outside the domain set, a space, empty,
    // nothing after or before '@', an empty label, a leading '-', two '@', a non-ASCII letter.
    for (const char* address : {"--attach=/etc/passwd", "a@b.de?attach=/etc/passwd", "a b@c.de", "", "a@", "@b.de",
                                "a@b..de", "-a@b.de", "a@b@c.de", "ä@b.de"}) {
        CIMapi mail;
        EXPECT_EQ(mail.To(address), 0) << address;
        // A valid attachment is still added, so each refusal comes from the address alone.
        mail.Attach(file.c_str(), nullptr);
        EXPECT_EQ(mail.Send(0), 0) << address;
    }
    // 250 + 5 = 255 characters, one over the 254 limit.
    EXPECT_FALSE(CIMapi::IsSafeAddress(std::string(250, 'a') + "@b.de"));
    // A missing path and a directory both fail the regular-file check.
    for (const char* path : {"/nonexistent/x.hal", "/tmp"}) {
        CIMapi mail;
        mail.To("a@b.de");
        EXPECT_EQ(mail.Attach(path, nullptr), 0) << path;
        EXPECT_EQ(mail.Send(0), 0) << path;
    }
    // Only the fake creates args.log, so its absence proves no Send started it.
    EXPECT_FALSE(fs::exists(m_log)); // the fake never ran
}

TEST_F(PostletTest, ExitCodeMissingProgramAndAStillRunningMailProgram)
{
    // Only the empty fake folder on PATH: no xdg-email at all.
    setenv("PATH", (m_dir / "bin").string().c_str(), 1);
    // With only the empty bin folder on PATH, findExecutable finds nothing.
    CIMapi none;
    none.To("a@b.de");
    EXPECT_EQ(none.Send(0), 0);
    setenv("PATH", ((m_dir / "bin").string() + ":" + m_oldPath).c_str(), 1);
    // Exit 1 is a plain failure, not the "no program" code 3.
    InstallFake(1);
    CIMapi failing;
    failing.To("a@b.de");
    EXPECT_EQ(failing.Send(0), 0);
    InstallFake(0, 1);
    // The fake sleeps 1 s but Send waits 200 ms, so Send answers nonzero while the fake still runs
    // and parks its process in the running list.
    CIMapi::SetWaitMs(200);
    CIMapi running;
    running.To("a@b.de");
    EXPECT_NE(running.Send(0), 0);
}

// What xdg-email and the programs it tries print goes to the log of the hand-over, never to the
// program's own output; its "no program found" (3), and a missing xdg-email, mean that no mail
// program is set up, any other failure does not.
TEST_F(PostletTest, TheToolsOutputGoesToTheLogAndAMissingMailProgramIsTold)
{
    struct Case {
        const char* name;
        int exitCode; // -1: no xdg-email at all
        bool noMailProgram;
    } const cases[] = {{"none found", 3, true}, {"failed", 4, false}, {"handed over", 0, false}, {"no xdg-email", -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path fake = m_dir / "bin" / "xdg-email";
        // Removed first, so the last case finds no xdg-email at all.
        fs::remove(fake);
        if (c.exitCode >= 0) {
            // One line on stdout and one on stderr, both of which must reach the log.
            std::ofstream(fake) << "#!/bin/sh\necho 'www-browser: not found'\necho 'links2: not found' >&2\nexit "
                                << c.exitCode << "\n";
            fs::permissions(fake, fs::perms::owner_all);
        }
        setenv("PATH", c.exitCode >= 0 ? ((m_dir / "bin").string() + ":" + m_oldPath).c_str() : (m_dir / "bin").c_str(), 1);
        // The test's own stderr and stdout, caught in files while the mail is handed over.
        std::fflush(nullptr);
        const fs::path caught = m_dir / "caught";
        // Descriptors 1 and 2 point at one file during Send; any output of the child that escaped
        // the log would land there.
        const int file = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        // dup keeps the originals so they can be restored once Send has returned.
        const int savedOut = ::dup(1), savedErr = ::dup(2);
        ::dup2(file, 1);
        ::dup2(file, 2);
        CIMapi mail;
        mail.To("a@b.de");
        const int sent = mail.Send(0);
        // Flushed before restoring, so buffered test output goes into the caught file and not the
        // terminal.
        std::fflush(nullptr);
        ::dup2(savedOut, 1);
        ::dup2(savedErr, 2);
        ::close(savedOut);
        ::close(savedErr);
        ::close(file);
        EXPECT_EQ(sent != 0, c.exitCode == 0);
        EXPECT_EQ(mail.NoMailProgram(), c.noMailProgram);
        // Empty means neither stream of the fake reached the test process's own descriptors.
        EXPECT_EQ(fs::file_size(caught), 0u) << "the tool's output reached the program's own";
        if (c.exitCode >= 0) {
            std::ifstream in(CIMapi::LogFile());
            std::stringstream log;
            log << in.rdbuf();
            EXPECT_NE(log.str().find("www-browser: not found"), std::string::npos);
            EXPECT_NE(log.str().find("links2: not found"), std::string::npos);
        }
    }
    // The last case left only the bin folder on PATH; this restores the full one.
    setenv("PATH", ((m_dir / "bin").string() + ":" + m_oldPath).c_str(), 1);
}

// No fixture: umlauts, '-', '_' and '.' survive, 'é' and shell characters become '_', and ".."
// becomes the fixed name.
TEST(PostletNames, AttachmentNamesKeepLettersDigitsUmlautsAndFewMarks)
{
    EXPECT_EQ(CIMapi::SafeFileName("Größe-1_a.b.hal"), "Größe-1_a.b.hal");
    EXPECT_EQ(CIMapi::SafeFileName("a b;c$(d)é.hal"), "a_b_c__d__.hal");
    EXPECT_EQ(CIMapi::SafeFileName(".."), "Anhang");
}
