#pragma once
// Everything of the platform's non-window layer in one include.
#include "platform/base/base_strings.h"
#include "platform/base/base_objects.h"
#include "platform/base/base_system.h"
