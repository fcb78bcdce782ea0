// Registers the onset filter's library under its class id in the machine hive the environment
// names (the build's hives, or the installed one): onsetfilter_register <library path>.
#include "outside/onsetfilter/OnsetDetect.h"

#include "platform/base/Registry.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <library path>\n", argv[0]);
        return 2;
    }
    // An installer's registration belongs in the machine file itself: where that cannot be
    // written it fails, rather than landing in the overlay of whoever runs it.
    pellix::registry::HiveFiles files = pellix::registry::HiveFiles::FromEnvironment();
    files.machineWritable = 1;
    pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
    const bool registered = pellix::media::RegisterInprocServer(CLSID_OnsetDetect, argv[1]);
    pellix::registry::SetDefaultStore(nullptr);
    if (!registered) {
        std::fprintf(stderr, "could not register %s\n", argv[1]);
        return 1;
    }
    return 0;
}
