#pragma once
// The input helpers live beside core's tests, whose windows are driven the same way.
#include "core/tests/UserInput.h"
