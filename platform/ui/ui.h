#pragma once
// Everything of the platform's window layer in one include.
#include "platform/ui/UiTypes.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/VirtualClock.h"
