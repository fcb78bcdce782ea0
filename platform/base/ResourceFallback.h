#pragma once
// A resource module that a program's own resources override: it stays behind every other module
// of the chain, whenever they are registered (the window layer's own texts). Unregistered as
// any module is (UnregisterResourceModule).
#include "platform/base/WinTypes.h"

#include <string_view>

namespace pellix {
HINSTANCE RegisterFallbackResourceModule(std::string_view name);
} // namespace pellix
