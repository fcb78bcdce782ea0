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

namespace fs = std::filesystem;

namespace {

class PostletTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("postlet_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "bin");
        m_log = m_dir / "args.log";
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", ((m_dir / "bin").string() + ":" + m_oldPath).c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_dir / "cache").string().c_str(), 1);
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
        std::ofstream(fake) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << m_log.string()
                            << "'\nsleep " << sleepSeconds << "\nexit " << exitCode << "\n";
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
    const fs::path homework = m_dir / "Übung 1;rm -rf.hal";
    std::ofstream(homework) << "data";
    const std::string subject = pellix::Utf8ToCp1252("Hausaufgabe zurück");
    CIMapi mail;
    EXPECT_EQ(mail.To("lehrer.b+pellix@schule-x.example.de"), 1);
    mail.Subject(subject.c_str());
    mail.Text(pellix::Utf8ToCp1252("Grüße").c_str());
    const std::string homeworkCp = pellix::Utf8ToCp1252(homework.string());
    EXPECT_EQ(mail.Attach(homeworkCp.c_str(), nullptr), 1);
    EXPECT_NE(mail.Send(0), 0);

    const auto args = LoggedArgs();
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[0], "--utf8");
    EXPECT_EQ(args[1], "--subject");
    EXPECT_EQ(args[2], "Hausaufgabe zurück"); // UTF-8
    EXPECT_EQ(args[3], "--body");
    EXPECT_EQ(args[4], "Grüße");
    EXPECT_EQ(args[5], "--attach");
    const fs::path copy = args[6];
    EXPECT_EQ(copy.filename().string(), "Übung_1_rm_-rf.hal");
    EXPECT_EQ(copy.parent_path().parent_path(), m_dir / "cache" / "pellix" / "postlet");
    EXPECT_TRUE(fs::is_regular_file(copy));
    EXPECT_EQ(args[7], "lehrer.b+pellix@schule-x.example.de");
}

TEST_F(PostletTest, RefusedAddressesAndAttachmentsStartNothing)
{
    InstallFake(0);
    const std::string file = (m_dir / "a.hal").string();
    std::ofstream(file) << "x";
    for (const char* address : {"--attach=/etc/passwd", "a@b.de?attach=/etc/passwd", "a b@c.de", "", "a@", "@b.de",
                                "a@b..de", "-a@b.de", "a@b@c.de", "ä@b.de"}) {
        CIMapi mail;
        EXPECT_EQ(mail.To(address), 0) << address;
        mail.Attach(file.c_str(), nullptr);
        EXPECT_EQ(mail.Send(0), 0) << address;
    }
    EXPECT_FALSE(CIMapi::IsSafeAddress(std::string(250, 'a') + "@b.de"));
    for (const char* path : {"/nonexistent/x.hal", "/tmp"}) {
        CIMapi mail;
        mail.To("a@b.de");
        EXPECT_EQ(mail.Attach(path, nullptr), 0) << path;
        EXPECT_EQ(mail.Send(0), 0) << path;
    }
    EXPECT_FALSE(fs::exists(m_log)); // the fake never ran
}

TEST_F(PostletTest, ExitCodeMissingProgramAndAStillRunningMailProgram)
{
    // Only the empty fake folder on PATH: no xdg-email at all.
    setenv("PATH", (m_dir / "bin").string().c_str(), 1);
    CIMapi none;
    none.To("a@b.de");
    EXPECT_EQ(none.Send(0), 0);
    setenv("PATH", ((m_dir / "bin").string() + ":" + m_oldPath).c_str(), 1);
    InstallFake(1);
    CIMapi failing;
    failing.To("a@b.de");
    EXPECT_EQ(failing.Send(0), 0);
    InstallFake(0, 1);
    CIMapi::SetWaitMs(200);
    CIMapi running;
    running.To("a@b.de");
    EXPECT_NE(running.Send(0), 0);
}

TEST(PostletNames, AttachmentNamesKeepLettersDigitsUmlautsAndFewMarks)
{
    EXPECT_EQ(CIMapi::SafeFileName("Größe-1_a.b.hal"), "Größe-1_a.b.hal");
    EXPECT_EQ(CIMapi::SafeFileName("a b;c$(d)é.hal"), "a_b_c__d__.hal");
    EXPECT_EQ(CIMapi::SafeFileName(".."), "Anhang");
}
