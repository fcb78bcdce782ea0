// The built program asked for its usage or given an option it does not know: it answers on the
// terminal and ends before anything needs a display, so it is run here with none. Started without
// a display it says so; what stands after "--" is its own, never the toolkit's.
#include "core/tests/TestDir.h"
#include "platform/base/Clock.h"
#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// The program beside this test, without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM (a window
// system connection would fail), with the variables of `extraEnv` in place of this test's. A
// program still running after a minute is killed and fails the test.
ProgramRun RunProgram(const fs::path& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnv = {})
{
    const fs::path program = fs::path(pellix::paths::ProgramDir()) / "pellix";
    EXPECT_TRUE(fs::exists(program)) << "the program is built with its tests: " << program;
    std::vector<std::string> dropped = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    for (const std::string& e : extraEnv)
        dropped.push_back(e.substr(0, e.find('=') + 1));
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e)
        if (std::none_of(dropped.begin(), dropped.end(),
                         [&](const std::string& name) { return std::strncmp(*e, name.c_str(), name.size()) == 0; }))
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
    pid_t done = 0;
    pellix::WaitUntil([&] { return (done = ::waitpid(pid, &status, WNOHANG)) != 0 && !(done < 0 && errno == EINTR); },
                      60000);
    if (done <= 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program was still running after a minute";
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

// Without a display the program says so and ends with a failure, whatever platform was asked for.
TEST(ProgramStart, WithoutADisplaySaysSoAndEndsWithOne)
{
    const fs::path dir = UniqueTestDir("pellix-nodisplay");
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    for (const std::vector<std::string>& env :
         {std::vector<std::string>{}, std::vector<std::string>{"QT_QPA_PLATFORM=xcb"}}) {
        std::vector<std::string> withHome = env;
        withHome.push_back("HOME=" + (dir / "home").string());
        const ProgramRun run = RunProgram(dir, {}, withHome);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("pellix: no display was found"), std::string::npos) << run.err;
        // Qt's own words about the display and its plugin read like a broken installation.
        EXPECT_EQ(run.err.find("qt.qpa"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("platform plugin"), std::string::npos) << run.err;
    }
    fs::remove_all(dir);
}

// Everything after "--" is the program's, also what the toolkit would read as its own option:
// each name here reaches the program as the profile to print (which is not there).
TEST(ProgramStart, TheToolkitGetsNothingAfterTheDoubleDash)
{
    const fs::path dir = UniqueTestDir("pellix-dashdash");
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // A German learner, whatever language the machine running the tests speaks.
    fs::create_directories(dir / "registry");
    std::ofstream(dir / "registry/machine.reg")
        << "PellixRegistry 1\n\n[SOFTWARE\\Morvath Applications\\Pellix]\n\"SpracheInterface\"=dword:00000007\n";
    // A home, settings and a running-program endpoint of its own: no other program's start is seen.
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + (dir / "home").string(),
                                          "PELLIX_REGISTRY_DIR=" + (dir / "registry").string(),
                                          "XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
                                          "XDG_CONFIG_HOME=" + (dir / "home/.config").string(),
                                          "XDG_DATA_HOME=" + (dir / "home/.local/share").string(),
                                          "XDG_CACHE_HOME=" + (dir / "home/.cache").string()};
    const struct {
        std::vector<std::string> after;
        const char* file;
    } cases[] = {
        {{"-reverse"}, "-reverse"},
        {{"-style=fusion"}, "-style=fusion"},
        {{"-session", "x.pdt"}, "-session"},
        {{"-widgetcount"}, "-widgetcount"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-p", "--"};
        args.insert(args.end(), c.after.begin(), c.after.end());
        const ProgramRun run = RunProgram(dir, args, env);
        EXPECT_EQ(run.status, 1) << c.file << "\n" << run.err;
        EXPECT_NE(run.err.find("there is no profile"), std::string::npos) << c.file << "\n" << run.err;
        EXPECT_NE(run.err.find(std::string(c.file) + "\""), std::string::npos) << c.file << "\n" << run.err;
        EXPECT_EQ(run.err.find("Widgets left"), std::string::npos) << "the toolkit counted widgets: " << run.err;
    }
    fs::remove_all(dir);
}
