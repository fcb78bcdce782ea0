// Test programs: GoogleTest on top of the other precompiled headers.
#include <gtest/gtest.h>
