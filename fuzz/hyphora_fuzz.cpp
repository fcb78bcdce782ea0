// Feeds arbitrary bytes to the reader of the syllable splitter's correction file (the map's
// archive form, read quietly as the loader thread does), then stores what was read and reads it
// back, and passes every word of it through the segmentation forms with the read corrections in
// place, as the plug-in does once they are loaded. Nothing may crash, leak or read out of
// bounds; a file that reads must round-trip; and whatever a stored correction says, a word's
// syllables spell the word.
#include "hyphora/MapExtraSegData.h"
#include "hyphora/Segmentation.h"

#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The letters without the break marks of every form ('=', '-', '\'') and the bars between
// syllables.
std::string Letters(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c != '=' && c != '-' && c != '\'' && c != '|')
            out += c;
    }
    return out;
}

} // namespace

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
    hyphora::SegmentationSource source; // no dictionary: the corrections are what is tested
    source.language = "de_DE";
    source.corrections = &map;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key, value, other;
        map.GetNextAssoc(pos, key, value);
        if (!again.Lookup(key, other) || other != value)
            std::abort();
        for (const int type : {0, 1, 2, 7, 9, -1, -2, -3}) {
            CString out;
            hyphora::Segment(out, key, type, source);
            if (Letters(out) != Letters(key))
                std::abort();
        }
    }
    return 0;
}
