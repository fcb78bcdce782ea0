// Arbitrary bytes as a registry hive file: reading never fails hard, and what is written back
// reads again to the same text.
#include "platform/base/Registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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
