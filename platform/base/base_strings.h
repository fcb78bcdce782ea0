#pragma once
// Types, 8-bit strings, code page, resources and collections of the base layer.
#include "platform/base/WinTypes.h"
#include "platform/base/Codepage.h"
#include "platform/base/String.h"
#include "platform/base/Resources.h"
#include "platform/base/Collections.h"
