#pragma once
// pagewell's dialog templates (the reading window and its tool bar, the colour, question, reward
// and export dialogs, the review's panel), the status button's icons and the reward's pictures.
#include "platform/base/WinTypes.h"

namespace pagewell {
void AddReadingDialogResources(HINSTANCE module);
} // namespace pagewell
