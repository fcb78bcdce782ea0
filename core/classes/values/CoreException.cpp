/*
 * Both message queries copy m_strMessage into the caller's buffer and return TRUE.
 */
#include "core/classes/values/CoreException.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CCoreException, CException)

namespace pellix::core::detail {

BOOL CoreExceptionMessage::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT*) const
{
    pellix::CopyBounded(lpszError, nMaxError, m_strMessage);
    return TRUE;
}

} // namespace pellix::core::detail

BOOL CCoreException::GetErrorMessage(char* buffer, size_t size, UINT*) const
{
    if (!buffer || size == 0)
        return TRUE;
    // At most size - 1 characters are copied before the terminator: size 3 with message "abcd"
    // gives "ab".
    const size_t n = std::min(static_cast<size_t>(m_strMessage.GetLength()), size - 1);
    std::memcpy(buffer, m_strMessage.GetString(), n);
    buffer[n] = '\0';
    return TRUE;
}
