#pragma once
// The core values and global functions in one include.
#include "core/CoreFunctions.h"
#include "core/classes/values/AbstractFileSerialization.h"
#include "core/classes/values/CoreException.h"
#include "core/classes/values/FileName.h"
#include "core/classes/values/Guid.h"
#include "core/classes/values/PatientGUID.h"
#include "core/classes/values/RegKeyEx.h"
#include "core/classes/values/StringEx.h"
#include "core/classes/values/TimeTick.h"
