#pragma once
// Filled as the strings part of the base layer lands.
