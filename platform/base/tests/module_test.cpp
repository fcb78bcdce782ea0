/*
 * Tests the Windows-style module calls on Linux shared libraries: LoadLibrary, LoadLibraryEx,
 * GetProcAddress, GetModuleHandle, GetModuleFileName and FreeLibrary. The fixture copies a small
 * system shared library under new names into a temporary folder. SetUp creates that folder and
 * TearDown removes it, and the fixture's tests skip when the system library cannot be read. The
 * tests check that a requested name such as ZZ.dll is served by a file named libzz.so, that bare
 * names are searched beside the program and not in the current folder, that decorated entry-point
 * names match the plain symbol, and which codes GetLastError reports.
 */
#include "platform/base/Module.h"

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Any small shared library of the system serves as a plug-in: zlib.
const char kSystemLibrary[] = "/lib/x86_64-linux-gnu/libz.so.1";

// Binary mode copies the file unchanged, which gives a library a new name and place for a test.
void CopyBytes(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

class ModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping rather than failing keeps the suite green on systems without this file, since
        // every test of the fixture copies it.
        if (access(kSystemLibrary, R_OK) != 0)
            GTEST_SKIP() << "no " << kSystemLibrary;
        // mkdtemp rewrites the XXXXXX in place, so tmpl then holds the created folder's path.
        char tmpl[] = "/tmp/pellix-module-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override
    {
        // m_dir stays empty when SetUp skipped before making a folder, and then there is nothing
        // to remove.
        if (!m_dir.empty())
            std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    std::string m_dir;
};

TEST_F(ModuleTest, MissingLibraryAndEntryPoint)
{
    // Clearing the error first shows that the failed load itself sets ERROR_MOD_NOT_FOUND.
    SetLastError(0);
    EXPECT_EQ(LoadLibrary("pellix_no_such_engine.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibrary((m_dir + "/absent.dll").c_str()), nullptr);
    EXPECT_EQ(GetModuleHandle("pellix_no_such_engine.dll"), nullptr);
    // 0x1234 was never returned by a load. Lookup must refuse it with ERROR_INVALID_HANDLE, and so
    // must release.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1234), "x"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1234)));
}

TEST_F(ModuleTest, WindowsNameLoadsFromTheGivenFolder)
{
    // The file is libzz.so, but the request below uses ZZ.dll behind a backslash. The loader must
    // turn the separator into a slash, lower the case, and add the lib prefix and the .so suffix.
    CopyBytes(kSystemLibrary, m_dir + "/libzz.so");
    // A folder from a stored setting, with Windows separators.
    const std::string name = m_dir + "\\ZZ.dll";
    HMODULE h = LoadLibraryEx(name.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(h, nullptr) << pellix::LastLoadError();

    EXPECT_NE(GetProcAddress(h, "zlibVersion"), nullptr);
    // Windows-decorated forms, the leading-underscore name with an @ byte count and a mangled C++
    // name, resolve to the same address as the plain symbol.
    EXPECT_EQ(GetProcAddress(h, "_zlibVersion@0"), GetProcAddress(h, "zlibVersion"));
    EXPECT_EQ(GetProcAddress(h, "?zlibVersion@@YAPBDXZ"), GetProcAddress(h, "zlibVersion"));
    EXPECT_EQ(GetProcAddress(h, "_notThere@4"), nullptr);
    // A missing symbol, decorated or not, gives null and sets ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    // The loaded module is found again by its lower-case Windows name without a folder.
    EXPECT_EQ(GetModuleHandle("zz.dll"), h);
    char path[512];
    const DWORD len = GetModuleFileName(h, path, sizeof path);
    EXPECT_STREQ(path, (m_dir + "/libzz.so").c_str());
    EXPECT_EQ(len, std::strlen(path));
    char shortBuf[8];
    // With 8 bytes the path is cut to 7 characters plus a terminator. The call then returns the
    // buffer size and sets ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileName(h, shortBuf, sizeof shortBuf), sizeof shortBuf);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::strlen(shortBuf), sizeof shortBuf - 1);

    EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ModuleTest, BareNamesComeFromTheProgramFolderNeverTheCurrentOne)
{
    // The process id makes the probe name unique to this run.
    const std::string probe = "pellixprobe" + std::to_string(getpid());
    CopyBytes(kSystemLibrary, m_dir + "/lib" + probe + ".so");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    // The current folder holds the matching lib file at this point, yet the load must fail because
    // bare names are never looked up there.
    HMODULE fromCwd = LoadLibrary((probe + ".dll").c_str());
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(fromCwd, nullptr);

    const std::string besideProgram = pellix::paths::ProgramDir() + "/lib" + probe + ".so";
    CopyBytes(kSystemLibrary, besideProgram);
    HMODULE h = LoadLibrary((probe + ".dll").c_str());
    // Removing the copy right after the load, before any assertion can return, leaves nothing
    // beside the program. The library is already mapped, and its recorded path stays the same.
    unlink(besideProgram.c_str());
    ASSERT_NE(h, nullptr) << pellix::LastLoadError();
    char path[4096];
    GetModuleFileName(h, path, sizeof path);
    EXPECT_EQ(std::string(path), besideProgram);
    EXPECT_TRUE(FreeLibrary(h));
}

TEST(Module, TheProgramItself)
{
    // A null name gives the program's own handle, and GetModuleFileName treats a null handle the
    // same way.
    HMODULE self = GetModuleHandle(nullptr);
    ASSERT_NE(self, nullptr);
    char path[4096];
    ASSERT_GT(GetModuleFileName(nullptr, path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), pellix::paths::ProgramPath());
    GetModuleFileName(self, path, sizeof path);
    EXPECT_EQ(std::string(path), pellix::paths::ProgramPath());
    // Releasing the program's own handle still reports success.
    EXPECT_TRUE(FreeLibrary(self));

    // The library that holds a function is found from its address.
    HMODULE base = pellix::ModuleFromAddress(reinterpret_cast<const void*>(&LoadLibrary));
    // The address of LoadLibrary leads to the library that defines it, whose file name contains
    // libplatform_base.
    ASSERT_NE(base, nullptr);
    GetModuleFileName(base, path, sizeof path);
    EXPECT_NE(std::string(path).find("libplatform_base"), std::string::npos) << path;
}

} // namespace
