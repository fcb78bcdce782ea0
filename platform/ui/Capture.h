#pragma once
// Ends the mouse capture a window took with CWnd::SetCapture.
#include "platform/ui/UiTypes.h"

BOOL ReleaseCapture();
