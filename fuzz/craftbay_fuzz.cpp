// The first byte chooses the reader: 0 a ".bsd" project, 1 "Segmentdata.bin", 2 a chapter text
// file. What reads must store, and what it stores must read back and store to the same bytes.
#include "craftbay/EditorDoc.h"
#include "craftbay/SegmentierungenStorage.h"
#include "craftbay/TextImport.h"
#include "core/tests/DocTestArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace pellix::doctest;

template <class T>
void CheckStable(T& object)
{
    const Bytes first = Store([&](CArchive& ar) { object.Serialize(ar); });
    T again;
    if (!TryLoad(first, [&](CArchive& ar) { again.Serialize(ar); }))
        std::abort();
    if (Store([&](CArchive& ar) { again.Serialize(ar); }) != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const Bytes input(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: {
        CEditorDoc project;
        if (TryLoad(input, [&](CArchive& ar) { project.Serialize(ar); }))
            CheckStable(project);
        break;
    }
    case 1: {
        CSegmentierungenStorage store;
        if (TryLoad(input, [&](CArchive& ar) { store.Serialize(ar); }))
            CheckStable(store);
        break;
    }
    default: {
        CString text, refused;
        craftbay::ConvertChapterText(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), text,
                                     refused);
        break;
    }
    }
    return 0;
}
