// The first byte chooses the reader: 0 a ".bsd" project, 1 "Segmentdata.bin", 2 a chapter text
// file. What reads must store, and what it stores must read back and store to the same bytes.
#include "craftbay/EditorDoc.h"
#include "craftbay/SegmentierungenStorage.h"
#include "craftbay/TextImport.h"
#include "fuzz/StableRoundTrip.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace pellix::doctest;
using namespace pellix::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const Bytes input(data + 1, data + size);
    switch (data[0] % 3) {
    case 0:
        LoadAndCheck<CEditorDoc>(input);
        break;
    case 1:
        LoadAndCheck<CSegmentierungenStorage>(input);
        break;
    default: {
        CString text, refused;
        craftbay::ConvertChapterText(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), text,
                                     refused);
        break;
    }
    }
    return 0;
}
