// The first byte chooses the reader: 0 a ".book" record, 1 a ".frg" question file, 2 a tagged
// tree frame read as a "Book". Whatever reads must store, and what it stores must read back and
// store to the same bytes.
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/Book.h"
#include "core/classes/text/FragenMap.h"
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
        LoadAndCheck<CBook>(input);
        break;
    case 1:
        LoadAndCheck<CFragenMap>(input);
        break;
    default: {
        CBoxtreeFrame frame;
        if (!TryLoad(input, [&](CArchive& ar) { frame.Serialize(ar); }))
            break;
        CBook book;
        if (book.GetFromFrame(frame)) {
            CBoxtreeFrame written;
            book.SetToFrame(written);
            CBook again;
            if (!again.GetFromFrame(written) || again.m_nText != book.m_nText
                || again.m_Fragen.GetCount() != book.m_Fragen.GetCount())
                std::abort();
            CheckStable(book);
        }
        break;
    }
    }
    return 0;
}
