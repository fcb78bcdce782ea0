/*
 * Makes a unique folder under the system temp directory with mkdtemp and removes the whole tree
 * when destroyed. Write and MakeDir take paths relative to that root and create missing parent
 * folders first.
 */
#pragma once
// A throw-away folder tree for the probes' fixtures.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class FakeTree {
public:
    FakeTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sysprobe-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_root = pattern;
    }
    ~FakeTree() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
    }
    FakeTree(const FakeTree&) = delete;
    FakeTree& operator=(const FakeTree&) = delete;

    const std::string& root() const { return m_root; }

    void Write(const std::string& relative, const std::string& content) const {
        const std::filesystem::path path = m_root + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void MakeDir(const std::string& relative) const {
        std::filesystem::create_directories(m_root + "/" + relative);
    }

private:
    std::string m_root;
};
