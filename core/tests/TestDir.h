#pragma once
// A scratch folder per test and process, so tests run in parallel (and builds side by side)
// never share files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

// A test's name as one folder's name: a parameterized test's names hold a '/' ("Cases/Suite",
// "Name/0"), which would make nested folders whose parents outlive the test's cleanup.
inline std::string FolderName(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

inline std::filesystem::path UniqueTestDir(const char* prefix)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(::testing::TempDir()) /
           FolderName(std::string(prefix) + "-" + (info ? info->name() : "none") + "-" + std::to_string(::getpid()));
}

// A file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes the bytes as the whole file, making its folder first.
inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Someone who may write a shared folder plants links, under every name a save of this process
// could give its temporary file beside `target`, to `victim` (a file of the learner's elsewhere).
inline void PlantLinksAtTemporaryNames(const std::filesystem::path& target, const std::filesystem::path& victim)
{
    const std::string stem = target.string() + ".~" + std::to_string(::getpid()) + "-";
    for (int n = 0; n < 2048; ++n)
        std::filesystem::create_symlink(victim, stem + std::to_string(n));
}
