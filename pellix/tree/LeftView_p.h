#pragma once
// What the tree's source files share and nobody else needs.
#include "platform/base/WinTypes.h"

class CWinAppEx;

namespace pellix::tree::detail {

inline constexpr UINT kIdsHomework = 61252; // "Hausaufgabe"
inline constexpr UINT kIdsReady = 57345;    // "Bereit"

// The running application when it is a CWinAppEx; else null.
CWinAppEx* AppEx();
// The main frame's status text, as the frame shows it.
void SetStatusText(UINT id);

} // namespace pellix::tree::detail
