#pragma once
// The core values and global functions in one include.
#include "core/CoreFunctions.h"
#include "core/classes/AbstractFileSerialization.h"
#include "core/classes/CoreException.h"
#include "core/classes/FileName.h"
#include "core/classes/Guid.h"
#include "core/classes/PatientGUID.h"
#include "core/classes/RegKeyEx.h"
#include "core/classes/StringEx.h"
#include "core/classes/TimeTick.h"
