#pragma once
// The collection classes: arrays, lists and maps (see each header for positions, iteration
// order and archive forms).
#include "platform/base/CollArray.h"
#include "platform/base/CollList.h"
#include "platform/base/CollMap.h"
