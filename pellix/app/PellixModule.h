#pragma once
// The program's resources (strings, menus, dialog templates, icons, bitmaps) live in one module,
// registered on first use. Every area adds its own resources to it from its own file.
#include "platform/base/Resources.h"

namespace pellix {

// The module handle of the program's resources; registers the module the first time.
HINSTANCE ProgramResources();

} // namespace pellix
