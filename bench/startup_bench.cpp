// The program's start beside a bare Qt main window, each started as a new process the same way on
// a scratch home that holds the demo library: the time from before the process is made to the
// first painted main window (both report it through PELLIX_STARTUP_FD), and the program's peak
// resident memory once a book of the tree is selected and its pane has been filled and painted.
// The program's measured starts open the profile that a first start, closed as a learner closes
// it, has saved.
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A home of its own: registry, XDG folders and documents, with the demo library installed into
// the documents root (its editor projects beside the books, so that the tree lists books).
class Home {
public:
    Home() : m_dir("pellix-startup-bench-")
    {
        const fs::path home = m_dir.dir;
        for (const char* sub : {"registry", "data", "config", "cache", "runtime"})
            fs::create_directories(home / sub);
        fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        m_env = {{"HOME", home.string()},
                 {"PELLIX_REGISTRY_DIR", (home / "registry").string()},
                 {"XDG_DATA_HOME", (home / "data").string()},
                 {"XDG_CONFIG_HOME", (home / "config").string()},
                 {"XDG_CACHE_HOME", (home / "cache").string()},
                 {"XDG_RUNTIME_DIR", (home / "runtime").string()}};
        if (!std::getenv("QT_QPA_PLATFORM"))
            m_env["QT_QPA_PLATFORM"] = "offscreen";
        Run({INSTALL_LIBRARY, LIBRARY_IMAGE});
    }

    // The environment of a child: this process's, with the home's places put in.
    std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) const
    {
        std::map<std::string, std::string> all;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const size_t eq = entry.find('=');
            if (eq != std::string::npos)
                all[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const auto& [k, v] : m_env)
            all[k] = v;
        for (const auto& [k, v] : extra)
            all[k] = v;
        std::vector<std::string> out;
        for (const auto& [k, v] : all)
            out.push_back(k + "=" + v);
        return out;
    }

    // Runs a tool to its end in this home.
    void Run(std::vector<std::string> args) const
    {
        pid_t pid = Spawn(args, {});
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    bool HasProfile() const
    {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(m_dir.dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".pdt" && it->is_regular_file(ec))
                return true;
        return false;
    }

    pid_t Spawn(std::vector<std::string> args, const std::map<std::string, std::string>& extra) const
    {
        std::vector<std::string> env = Environment(extra);
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            return -1;
        return pid;
    }

private:
    pellix_bench::ScratchFolder m_dir;
    std::map<std::string, std::string> m_env;
};

struct Started {
    double seconds = 0;   // process start to the first painted window
    long peakKb = 0;      // VmHWM when the last report came
    bool complete = false;
};

long PeakKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// What a start waits for after the first paint.
enum class After {
    Nothing, // ended at once
    Book,    // a book selected and its pane shown ("book"), then ended
    Close,   // the window closed by the program itself, which then ends on its own
};

// Starts the program, waits for its reports ("painted", then "book" when asked) and ends it.
Started StartOnce(const Home& home, const char* program, After after)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    // The child keeps only the writing end, under a number of its own.
    const int childFd = ::fcntl(fds[1], F_DUPFD, 10);
    ::close(fds[1]);
    std::map<std::string, std::string> extra{{"PELLIX_STARTUP_FD", std::to_string(childFd)}};
    if (after == After::Book)
        extra["PELLIX_STARTUP_SELECT"] = "book";
    else if (after == After::Close)
        extra["PELLIX_STARTUP_SELECT"] = "close";
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = home.Spawn({program}, extra);
    ::close(childFd);
    Started result;
    std::string received;
    char buffer[64];
    bool painted = false;
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<size_t>(n));
        if (!painted && received.find("painted\n") != std::string::npos) {
            painted = true;
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (after == After::Nothing)
                break;
        }
        if (after == After::Book && (received.find("book\n") != std::string::npos))
            break;
    }
    ::close(fds[0]);
    if (pid > 0) {
        result.peakKb = PeakKb(pid);
        if (after != After::Close)
            ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    result.complete = painted && (after != After::Book || received.find("\nbook\n") != std::string::npos);
    return result;
}

void Measure(benchmark::State& state, const char* program, After after)
{
    const Home home;
    if (program == std::string(PELLIX_PROGRAM)) {
        // The first start makes the profile and saves it as the window closes; the measured ones
        // open it, as every later start does.
        if (!StartOnce(home, program, After::Close).complete || !home.HasProfile()) {
            state.SkipWithError("the first start left no profile");
            return;
        }
    } else {
        StartOnce(home, program, After::Nothing);
    }
    long peak = 0;
    for (auto _ : state) {
        const Started s = StartOnce(home, program, after);
        if (!s.complete) {
            state.SkipWithError("the program did not report its window");
            break;
        }
        state.SetIterationTime(s.seconds);
        peak = std::max(peak, s.peakKb);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

void BM_BareQtWindowStart(benchmark::State& state)
{
    Measure(state, BARE_WINDOW, After::Nothing);
}

void BM_PellixStart(benchmark::State& state)
{
    Measure(state, PELLIX_PROGRAM, After::Nothing);
}

void BM_PellixStartWithBookSelected(benchmark::State& state)
{
    Measure(state, PELLIX_PROGRAM, After::Book);
}

} // namespace

BENCHMARK(BM_BareQtWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PellixStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PellixStartWithBookSelected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
