// The window-layer targets' precompiled header adds the platform headers that most of their files
// include (two thirds and up of them). Only headers with nothing that depends on the including
// target's own defines belong here.
#include "platform/base/WinTypes.h"
#include "platform/base/String.h"
#include "platform/base/Object.h"
#include "platform/base/Time.h"
#include "platform/base/MessageSink.h"
#include "platform/base/CmdTarget.h"
#include "platform/base/Thread.h"
#include "platform/base/Exception.h"
#include "platform/base/Archive.h"
#include "platform/base/Paths.h"
#include "platform/base/Collections.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/Wnd.h"
