#pragma once
// Private helpers of the tree store's file side.
#include "platform/base/base.h"

#include <functional>

namespace boxtree {

// Writes a file through a temporary file beside the target, renamed over the target only
// after a complete write, so that a failed save never destroys the previous file. The writer
// may throw a platform exception; it is rethrown after the temporary file has been removed.
void WriteFileReplacing(const CString& path, const std::function<void(CFile&)>& write);

// The same, returning FALSE on any platform exception instead of throwing.
bool WriteFileAtomically(const CString& path, const std::function<void(CFile&)>& write);

} // namespace boxtree
