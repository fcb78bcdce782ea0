/*
 * Holds the out-of-line parts of the collections: the shared invalid-argument throw for a bad
 * position, the source of per-collection tags, and the runtime-class records of the concrete
 * arrays, lists and maps. The SERIAL records carry schema 0; the DYNAMIC ones give type
 * information only.
 */
#include "platform/base/Collections.h"

namespace pellix::detail {

void ThrowBadPosition()
{
    AfxThrowInvalidArgException();
}

uint16_t NewCollectionTag() noexcept
{
    // 1..0x7FFF: a valid position is never null and never BEFORE_START_POSITION (all ones).
    static std::atomic<uint32_t> counter{0};
    // Worked through: the first fetch_add returns 0, giving tag 1; counter value 0x7FFE gives
    // 0x7FFF, and 0x7FFF wraps back to 1. Tags therefore repeat after 32767 collections. Each call
    // still gets its own counter value, so relaxed ordering is enough.
    return static_cast<uint16_t>(counter.fetch_add(1, std::memory_order_relaxed) % 0x7FFF + 1);
}

} // namespace pellix::detail

IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_SERIAL(CStringList, CObject, 0)

IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
