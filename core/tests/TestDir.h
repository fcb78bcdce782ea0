#pragma once
// A scratch folder per test and process, so tests run in parallel (and builds side by side)
// never share files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

inline std::filesystem::path UniqueTestDir(const char* prefix)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(::testing::TempDir()) /
           (std::string(prefix) + "-" + (info ? info->name() : "none") + "-" + std::to_string(::getpid()));
}
