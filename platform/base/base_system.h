#pragma once
// The system services of the base layer: time, files and folders, GUIDs, the registry, module
// loading and the program's places.
#include "platform/base/Time.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Registry.h"
#include "platform/base/Paths.h"
#include "platform/base/Guid.h"
#include "platform/base/Module.h"
