// Arbitrary bytes as a learner profile: reading never crashes, and what was read stores, reads
// back and stores to the same bytes.
#include "core/classes/app/WinAppEx.h"
#include "fuzz/StableRoundTrip.h"
#include "pellix/PellixDoc.h"
#include "platform/base/Registry.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Folders that do not exist: the derived lists stay empty and nothing outside is read.
class CFuzzApp : public CWinAppEx {
public:
    CFileName GetBaseDir() override { return "/nonexistent/pellix-fuzz"; }
    CFileName GetProfileName() override { return "/nonexistent/pellix-fuzz/Profil.pdt"; }
};

CFuzzApp* g_app = nullptr;
std::filesystem::path g_dir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "profile_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication qt(argc, argv);
    g_dir = std::filesystem::temp_directory_path() / ("profile-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dir);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_dir, ignored);
    });
    const pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder(g_dir.string(), 1);
    pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
    g_app = new CFuzzApp; // lives for the run, as the application does
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pellix::fuzz::LoadAndCheck<CPellixDoc>(pellix::fuzz::Bytes(data, data + size));
    return 0;
}
