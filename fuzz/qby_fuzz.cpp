// Arbitrary bytes as a reading-text file. The size picks the Swiss and first-vowel modes, and
// whether oversized headers are refused (the reading window's way) or skipped.
// A file that loads must save, load again and save to the same bytes, and its sentences,
// readability, display text and frame form must work on whatever it holds.
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/Lesenbase.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const BOOL swiss = (size & 1) != 0;
    const BOOL vowel = (size & 2) != 0;
    CLesenbase text;
    text.m_bStrictHeaders = (size & 4) != 0;
    if (text.LoadFromMemory(data, size, swiss, vowel) != 0)
        return 0;

    const std::string first = text.SaveToMemory();
    CLesenbase again;
    if (again.LoadFromMemory(reinterpret_cast<const BYTE*>(first.data()), first.size(), swiss, vowel) != 0)
        std::abort();
    if (again.SaveToMemory() != first)
        std::abort();

    const double index = text.GetLesbarkeitsIndex();
    if (!(index >= 0 && index <= 100))
        std::abort();
    text.GetTextFromStructure(1, -1, -1, -1, 1);
    if (text.m_nWort > 0)
        text.GetTextFromStructure(0, static_cast<int>(text.m_nWort / 2), 0, -1, 0);

    if (text.m_nWort <= 64) {
        CBoxtreeFrame frame;
        text.SetToFrame(frame);
        CLesenbase fromFrame;
        if (!fromFrame.GetFromFrame(frame) || fromFrame.m_nWort != text.m_nWort)
            std::abort();
    }
    return 0;
}
