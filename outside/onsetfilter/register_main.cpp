// Registers the onset filter's library under its class id in the machine hive the environment
// names (the build's test hive, or the installed one): onsetfilter_register <library path>.
#include "outside/onsetfilter/OnsetDetect.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <library path>\n", argv[0]);
        return 2;
    }
    if (!pellix::media::RegisterInprocServer(CLSID_OnsetDetect, argv[1])) {
        std::fprintf(stderr, "could not register %s\n", argv[1]);
        return 1;
    }
    return 0;
}
