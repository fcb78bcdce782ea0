// Translation tables from arbitrary bytes: every line splits into a pair, escapes unfold and the
// Swiss spelling applies, without reading outside the text.
#include "core/classes/app/Translation.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pellix::core::ParseTranslationTable(text, [](const CString& german, const CString& translation) {
        CString g = pellix::core::UnescapeTranslationText(german);
        CString t = pellix::core::UnescapeTranslationText(translation);
        pellix::core::ApplySwissSpelling(g);
        pellix::core::ApplySwissSpelling(t);
    });
    return 0;
}
