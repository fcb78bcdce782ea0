// The first byte chooses the reader: 0 a statistics file (every record, and the import into a
// record list), 1 a record's archive form, 2 a tagged-tree frame read as "Statistik", 3 a
// record list's archive form. Records that read must store and read back.
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/recording/Statistik.h"
#include "core/classes/text/TextMap.h"
#include "core/tests/DocTestArchive.h"
#include "fuzz/MemoryFile.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"
#include "platform/base/Module.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pellix::doctest::Bytes;
using pellix::doctest::Store;
using pellix::doctest::TryLoad;

// In memory: a file on disk rewritten for every input would keep the run waiting on the disk.
MemoryFile& ScratchFile()
{
    static MemoryFile file("statistik_fuzz.statx");
    return file;
}

} // namespace

// The recordings load the compression library by name and free it again; the fuzzer keeps it
// loaded for the whole run so that its coverage counters never go away under the fuzzer.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    LoadLibrary("cramwell.dll");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const Bytes input(data + 1, data + size);
    switch (data[0] % 4) {
    case 0: {
        const CString path(ScratchFile().Write(input.data(), input.size()).c_str());
        CStatistik record;
        for (int i = -1; i < 4; ++i)
            if (record.Load(path, i, TRUE) == 0) {
                CBoxtreeFrame frame;
                record.SetToFrame(frame);
            }
        CTextMap map;
        record.GetMessungIDMap(map, path);
        CStatistikEx list;
        list.Import(CFileName(path));
        break;
    }
    case 1: {
        CStatistik record;
        if (TryLoad(input, record)) {
            const Bytes first = Store(record);
            CStatistik again;
            if (!TryLoad(first, again) || Store(again) != first)
                std::abort();
        }
        break;
    }
    case 2: {
        CBoxtreeFrame frame;
        if (TryLoad(input, frame)) {
            frame.m_strType = "Statistik";
            CStatistik record;
            record.GetFromFrame(frame);
            double out = 0;
            for (int type : {-10, 0, 1, 2, 3, 4, 5, 6, 7})
                record.GetSummayData(static_cast<STATSTIC_DATA_ITEM_TYPE>(type), out);
            record.GetTextAnteilGelesen();
            CBoxtreeFrame again;
            record.SetToFrame(again);
        }
        break;
    }
    default: {
        CStatistikEx list;
        if (TryLoad(input, list))
            Store(list);
        break;
    }
    }
    return 0;
}
