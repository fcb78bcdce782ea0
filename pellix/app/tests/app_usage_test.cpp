// The built program asked for its usage or given an option it does not know: it answers on the
// terminal and ends before anything needs a display, so it is run here with none.
#include "core/tests/TestDir.h"
#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1; // the exit code, -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// The program beside this test, without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM: a window
// system connection would fail and end it otherwise.
ProgramRun RunProgram(const fs::path& dir, const std::vector<std::string>& args)
{
    const fs::path program = fs::path(pellix::paths::ProgramDir()) / "pellix";
    EXPECT_TRUE(fs::exists(program)) << "the program is built with its tests: " << program;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
            std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string out = (dir / "out").string(), err = (dir / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
        return run;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadBytes(out);
    run.err = ReadBytes(err);
    return run;
}

} // namespace

TEST(ProgramUsage, HelpAndUnknownOptionsAnswerWithoutADisplay)
{
    const fs::path dir = UniqueTestDir("pellix-usage");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const struct {
        std::vector<std::string> args;
        int status;
        bool usageOnOut; // else on the error stream, and nothing on the output
    } cases[] = {
        {{"-h"}, 0, true},
        {{"--help"}, 0, true},
        {{"/tmp/lea.pdt", "-h"}, 0, true},
        {{"--hilfe"}, 2, false},
        {{"-x"}, 2, false},
        {{"--cdrom"}, 2, false},
        {{"/tmp/lea.pdt", "--print"}, 2, false},
        // Qt's own options, and their values, are Qt's: a desktop's session restore passes
        // "-session <id>".
        {{"-session", "1234abcd", "-h"}, 0, true},
        {{"-platform", "offscreen", "-style=fusion", "-reverse", "-h"}, 0, true},
        {{"--display", ":13", "--style", "fusion", "-h"}, 0, true},
        {{"-qwindowtitle", "-x", "-h"}, 0, true},
    };
    for (const auto& c : cases) {
        const std::string what = c.args.back();
        const ProgramRun run = RunProgram(dir, c.args);
        EXPECT_EQ(run.status, c.status) << what << "\n" << run.err;
        const std::string& usage = c.usageOnOut ? run.out : run.err;
        EXPECT_NE(usage.find("Usage: pellix"), std::string::npos) << what << "\n" << usage;
        EXPECT_NE(usage.find("--help"), std::string::npos) << what;
        if (!c.usageOnOut) {
            EXPECT_TRUE(run.out.empty()) << what << "\n" << run.out;
            EXPECT_NE(run.err.find(what), std::string::npos) << "the option is named: " << run.err;
        }
    }
    fs::remove_all(dir);
}
