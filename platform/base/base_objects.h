#pragma once
// Filled as the objects part of the base layer lands.
