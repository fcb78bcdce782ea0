// Arbitrary bytes as a learner profile: reading never crashes, and what was read stores, reads
// back and stores to the same bytes.
#include "core/classes/app/WinAppEx.h"
#include "core/tests/DocTestArchive.h"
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

using namespace pellix::doctest;

// Folders that do not exist: the derived lists stay empty and nothing outside is read.
class CFuzzApp : public CWinAppEx {
public:
    CFileName GetBaseDir() override { return "/nonexistent/pellix-fuzz"; }
    CFileName GetProfileName() override { return "/nonexistent/pellix-fuzz/Profil.pdt"; }
};

CFuzzApp* g_app = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "profile_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication qt(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / ("profile-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder(dir.string(), 1);
    pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
    g_app = new CFuzzApp; // lives for the run, as the application does
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes input(data, data + size);
    CPellixDoc doc;
    if (!TryLoad(input, [&](CArchive& ar) { doc.Serialize(ar); }))
        return 0;
    const Bytes first = Store([&](CArchive& ar) { doc.Serialize(ar); });
    CPellixDoc again;
    if (!TryLoad(first, [&](CArchive& ar) { again.Serialize(ar); }))
        std::abort();
    if (Store([&](CArchive& ar) { again.Serialize(ar); }) != first)
        std::abort();
    return 0;
}
