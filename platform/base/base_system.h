#pragma once
// Filled as the system part of the base layer lands.
