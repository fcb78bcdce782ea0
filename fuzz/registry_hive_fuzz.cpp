// Arbitrary bytes as a registry hive file: reading never fails hard, and what is written back
// reads again to the same text.
#include "platform/base/Registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Hive files are text with one key path per section line: keys near and past the depth limit
// take inputs far longer than libFuzzer's default limit of 4 KiB. Unless the command line names
// its own -max_len, inputs may grow to 1 MiB.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0)
            return 0;
    static char maxLen[] = "-max_len=1048576";
    static char** args = new char*[static_cast<size_t>(*argc) + 2];
    args[0] = (*argv)[0];
    args[1] = maxLen;
    for (int i = 1; i < *argc; ++i)
        args[i + 1] = (*argv)[i];
    args[*argc + 1] = nullptr;
    ++*argc;
    *argv = args;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t bad = 0;
    const std::string once = pellix::registry::NormalizeHiveText(text, &bad);
    size_t badAgain = 0;
    const std::string twice = pellix::registry::NormalizeHiveText(once, &badAgain);
    if (twice != once || badAgain != 0)
        std::abort();
    return 0;
}
