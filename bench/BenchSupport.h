// Set-up shared by the benchmark programs: a main() that runs the benchmarks under a Qt
// application object in a scratch registry, the processor time taken, writing a fixture file, a
// scratch folder, and one holding the registry's hive files.
#pragma once

#include "platform/base/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace pellix_bench {

// A scratch folder "<prefix><pid>" in the temporary folder, removed on the way out.
struct ScratchFolder {
    explicit ScratchFolder(const std::string& prefix)
        : dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path dir;
};

// Runs on the offscreen platform unless the caller chose one.
inline void OffscreenUnlessSet()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// The application object of benchmarks that need none (the main of bench/BenchMain.cpp).
struct NoApplication {
    NoApplication(int&, char**) {}
};

// The body of main(): the benchmarks run under an application object of type App, which goes
// before the program's static objects do (an application object left to static destruction
// outlives Qt's own objects and can crash on the way out).
//
// Every hive the registry opens in the run is in a scratch folder, named in the environment so
// that stores made later and child processes find it too: benchmarks register filters and write
// settings, never in the user's own registry or whichever the environment named.
template <class App>
int RunBenchmarks(int argc, char** argv)
{
    const ScratchFolder registry("pellix-bench-registry-");
    ::setenv("PELLIX_REGISTRY_DIR", registry.dir.c_str(), 1);
    for (const char* name : {"PELLIX_REGISTRY_MACHINE", "PELLIX_REGISTRY_OVERLAY", "PELLIX_REGISTRY_USER"})
        ::unsetenv(name);
    pellix::registry::SetDefaultStore(nullptr);
    OffscreenUnlessSet();
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The processor time this process has taken so far (user and system, every thread's: a graph
// works on its sources' threads), in seconds.
inline double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Writes the bytes to path; gives the path.
inline std::string WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// A scratch folder with the registry's hive files in it; the registry is let go before the
// folder goes.
struct ScratchRegistry : ScratchFolder {
    explicit ScratchRegistry(const std::string& prefix) : ScratchFolder(prefix)
    {
        const pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder(dir.string());
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
    }
    ~ScratchRegistry() { pellix::registry::SetDefaultStore(nullptr); }
};

} // namespace pellix_bench
