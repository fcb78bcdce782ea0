#pragma once
// The system's own exception: one message text, thrown by pointer when a file has the wrong
// header or required data is missing; handlers catch CException* and Delete() it.
#include "platform/base/Exception.h"

#include <cstddef>

namespace pellix::core::detail {
// Answers the platform's message query with the message, so reports and stored last errors
// show it. Kept in its own layer so that CCoreException's size_t form does not overload it.
class CoreExceptionMessage : public CException {
public:
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
    CString m_strMessage;
};
} // namespace pellix::core::detail

class CCoreException : public pellix::core::detail::CoreExceptionMessage {
    DECLARE_DYNAMIC(CCoreException)
public:
    CCoreException() = default;
    explicit CCoreException(const CString& message) { m_strMessage = message; }

    // Copies the message, cut to size - 1 characters and always terminated; TRUE. It hides
    // the platform's UINT form on purpose: both in one scope would make a call with a plain
    // int size ambiguous. That form still answers through a CException pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    BOOL GetErrorMessage(char* buffer, size_t size, UINT* helpContext = nullptr) const;
#pragma GCC diagnostic pop
    const CString& GetMessage() const { return m_strMessage; }
    void SetMessage(const CString& message) { m_strMessage = message; }
};
