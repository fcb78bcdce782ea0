// Feeds arbitrary bytes to the reader of the syllable splitter's correction file (the map's
// archive form, read quietly as the loader thread does), then stores what was read and reads it
// back. Nothing may crash, leak or read out of bounds; a file that reads must round-trip.
#include "hyphora/MapExtraSegData.h"

#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CMapExtraSegData map;
    CString error;
    if (!map.LoadQuietly(file, error)) {
        if (map.GetCount() != 0)
            std::abort(); // a broken file leaves nothing behind
        return 0;
    }

    CMemFile stored;
    {
        CArchive ar(&stored, CArchive::store);
        map.Serialize(ar);
        ar.Close();
    }
    stored.SeekToBegin();
    CMapExtraSegData again;
    if (!again.LoadQuietly(stored, error) || again.GetCount() != map.GetCount())
        std::abort();
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key, value, other;
        map.GetNextAssoc(pos, key, value);
        if (!again.Lookup(key, other) || other != value)
            std::abort();
    }
    return 0;
}
