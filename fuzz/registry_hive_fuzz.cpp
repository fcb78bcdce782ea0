// Arbitrary bytes as damaged registry hive files, read the way a program reads them: the bytes
// up to the first NUL are the machine hive's file, the rest the user's overlay of it. A store
// opens the two files (the size check and the read loop), and every key it shows is walked
// through the calls programs make on a parsed tree: QueryInfo, EnumKey, EnumValue and QueryValue
// over the overlay's merge with the machine hive. What one call reports must agree with the
// others. The hive text's normal form must also be stable: what is written back reads again to
// the same text.
#include "platform/base/Registry.h"

#include "fuzz/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using pellix::registry::Hive;
using pellix::registry::KeyInfo;
using pellix::registry::RegistryStore;
using pellix::registry::ValueData;

// Walks the key and below it, at most `budget` keys in all and 8 entries of each kind per key:
// every call looks its key up from the root again and checks both files for changes (a stat
// each), so a walk over all of a deep or wide hive costs far more than it finds.
void Walk(RegistryStore& store, const std::string& path, int& budget)
{
    if (--budget < 0)
        return;
    KeyInfo info;
    if (store.QueryInfo(Hive::LocalMachine, path, &info) != ERROR_SUCCESS || !store.KeyExists(Hive::LocalMachine, path))
        std::abort(); // every key reached is there
    for (DWORD i = 0; i < info.values && i < 8; ++i) {
        std::string name;
        ValueData enumerated, queried;
        if (store.EnumValue(Hive::LocalMachine, path, i, &name, &enumerated) != ERROR_SUCCESS)
            std::abort();
        if (name.size() > info.maxValueNameLen || enumerated.data.size() > info.maxValueLen)
            std::abort();
        // The overlay's value hides the machine's of the same name, in both calls alike.
        if (store.QueryValue(Hive::LocalMachine, path, name, &queried) != ERROR_SUCCESS
            || queried.type != enumerated.type || queried.data != enumerated.data)
            std::abort();
    }
    if (store.EnumValue(Hive::LocalMachine, path, info.values, nullptr, nullptr) != ERROR_NO_MORE_ITEMS)
        std::abort();
    for (DWORD i = 0; i < info.subKeys && i < 8 && budget > 0; ++i) {
        std::string name;
        if (store.EnumKey(Hive::LocalMachine, path, i, &name) != ERROR_SUCCESS || name.empty()
            || name.size() > info.maxSubKeyLen)
            std::abort();
        Walk(store, path.empty() ? name : path + "\\" + name, budget);
    }
    if (store.EnumKey(Hive::LocalMachine, path, info.subKeys, nullptr) != ERROR_NO_MORE_ITEMS)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view machine = input.substr(0, nul);
    const std::string_view overlay = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    size_t bad = 0;
    const std::string once = pellix::registry::NormalizeHiveText(machine, &bad);
    size_t badAgain = 0;
    if (pellix::registry::NormalizeHiveText(once, &badAgain) != once || badAgain != 0)
        std::abort();

    // Only read: nothing is written back, and the user's hive is none.
    static MemoryFile machineFile("machine.reg"), overlayFile("machine-overlay.reg");
    pellix::registry::HiveFiles files;
    files.machine = machineFile.Write(machine.data(), machine.size());
    files.overlay = overlayFile.Write(overlay.data(), overlay.size());
    files.machineWritable = 0;
    RegistryStore store(files);
    int budget = 32;
    Walk(store, "", budget);
    return 0;
}
