// The first byte chooses the reader: 0 a ".book" record, 1 a ".frg" question file, 2 a tagged
// tree frame read as a "Book". Whatever reads must store, and what it stores must read back and
// store to the same bytes.
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/Book.h"
#include "core/classes/FragenMap.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// False when the bytes are refused with one of the platform's exceptions.
bool Load(Bytes bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        read(ar);
        return true;
    } catch (CException* e) {
        e->Delete();
        ar.Abort();
        return false;
    }
}

template <class T>
void CheckStable(T& object)
{
    const Bytes first = Store([&](CArchive& ar) { object.Serialize(ar); });
    T again;
    if (!Load(first, [&](CArchive& ar) { again.Serialize(ar); }))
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
        CBook book;
        if (Load(input, [&](CArchive& ar) { book.Serialize(ar); }))
            CheckStable(book);
        break;
    }
    case 1: {
        CFragenMap questions;
        if (Load(input, [&](CArchive& ar) { questions.Serialize(ar); }))
            CheckStable(questions);
        break;
    }
    default: {
        CBoxtreeFrame frame;
        if (!Load(input, [&](CArchive& ar) { frame.Serialize(ar); }))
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
