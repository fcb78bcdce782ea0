#pragma once
// The templates of the colour, question and reward dialogs and the reward's two pictures.
#include "platform/base/WinTypes.h"

namespace pagewell {
void AddReadingDialogResources(HINSTANCE module);
} // namespace pagewell
