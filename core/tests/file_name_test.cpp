/*
 * Checks CFileName's path handling, where paths made with Windows backslashes come back with
 * forward slashes. Joins go through operator ^ and the in-place AddSave. Other tests split a path
 * into drive, root, folder, name, title and extension, and check the setters and the shape
 * predicates. CFileNameDisk builds a temporary folder holding one five-byte file, then queries
 * existence, size, wildcards, write access, descriptions and file times against it.
 */
#include "core/classes/values/FileName.h"

#include "core/tests/TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Duplicate separators collapse to one and backslashes turn into slashes. A UNC prefix keeps
// exactly two slashes even when three are given. An empty folder still yields a leading slash.
TEST(CFileNameJoin, OneSeparatorBetweenTheParts)
{
    struct Case {
        const char* folder;
        const char* part;
        const char* joined;
    };
    const Case cases[] = {
        {"C:\\Texte\\", "\\Buch.book", "C:/Texte/Buch.book"},
        {"C:", "Texte", "C:/Texte"},
        {"\\\\Server\\Freigabe", "Texte", "//Server/Freigabe/Texte"},
        {"\\\\\\Server", "a", "//Server/a"},
        {"/home/anna/", "/Texte//Buch.book", "/home/anna/Texte/Buch.book"},
        {"/home/anna", "Unter\\Ordner", "/home/anna/Unter/Ordner"},
        {"", "a", "/a"},
    };
    for (const auto& c : cases) {
        // Operator ^ leaves its left side alone. AddSave changes the object and returns the joined
        // result.
        EXPECT_EQ(CFileName(c.folder) ^ c.part, c.joined) << c.folder << " ^ " << c.part;
        CFileName inPlace(c.folder);
        EXPECT_EQ(inPlace.AddSave(c.part), c.joined);
        EXPECT_EQ(inPlace, c.joined);
    }
}

// The root keeps its trailing slash and the folder drops it, except for the bare root "/". The
// extension is only the part after the last dot.
TEST(CFileNameParts, SplitsLinuxAndWindowsMadePaths)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* root;
        const char* folder;
        const char* name;
        const char* title;
        const char* extension;
    };
    const Case cases[] = {
        {"C:\\Texte\\Buch.book", "C:", "C:/Texte/", "C:/Texte", "Buch.book", "Buch", ".book"},
        {"/home/anna/Buch.v2.book", "", "/home/anna/", "/home/anna", "Buch.v2.book", "Buch.v2", ".book"},
        {"\\\\Server\\Freigabe\\a", "", "//Server/Freigabe/", "//Server/Freigabe", "a", "a", ""},
        {"Buch", "", "", "", "Buch", "Buch", ""},
        {"/Buch.book", "", "/", "/", "Buch.book", "Buch", ".book"},
    };
    for (const auto& c : cases) {
        const CFileName path(c.path);
        EXPECT_EQ(path.GetDrive(), c.drive) << c.path;
        EXPECT_EQ(path.GetRoot(), c.root) << c.path;
        EXPECT_EQ(path.GetPath(), c.folder) << c.path;
        EXPECT_EQ(path.GetFileName(), c.name) << c.path;
        EXPECT_EQ(path.GetFileTitle(), c.title) << c.path;
        EXPECT_EQ(path.GetExtension(), c.extension) << c.path;
    }
    // GetPath(n) drops n trailing components: "/a/b/c/d.txt" loses "d.txt" and "c" for n = 2. A
    // count beyond the depth stops at "/", and for a drive path at "C:".
    EXPECT_EQ(CFileName("C:\\Texte\\Buch.book").GetPath(2), "C:");
    EXPECT_EQ(CFileName("/a/b/c/d.txt").GetPath(0), "/a/b/c/d.txt");
    EXPECT_EQ(CFileName("/a/b/c/d.txt").GetPath(2), "/a/b");
    EXPECT_EQ(CFileName("/a/b/c/d.txt").GetPath(9), "/");
}

TEST(CFileNameParts, SettersKeepTheFolderOfLongPaths)
{
    CFileName book("C:\\Texte\\Buch.book");
    // The setters return 1 on success and rewrite the whole path with forward slashes.
    EXPECT_EQ(book.SetExtension(".frg"), 1);
    EXPECT_EQ(book, "C:/Texte/Buch.frg");
    CFileName other("C:\\Texte\\Buch.book");
    EXPECT_EQ(other.SetFileTitle("Neu"), 1);
    EXPECT_EQ(other, "C:/Texte/Neu.book");

    // Far beyond the 255 characters a fixed buffer would hold.
    const std::string deep = "/srv/" + std::string(300, 'x') + "/" + std::string(260, 'y') + ".book";
    CFileName longPath(deep.c_str());
    longPath.SetExtension(".frg");
    EXPECT_EQ(longPath.View(), deep.substr(0, deep.size() - 5) + ".frg");
    longPath.SetFileTitle("kurz");
    EXPECT_EQ(longPath.View(), "/srv/" + std::string(300, 'x') + "/kurz.frg");
}

TEST(CFileNameTests, ShapeOfThePath)
{
    struct Case {
        const char* path;
        BOOL drive, unc, valid;
    };
    // IsDrive holds only for a bare drive, with or without the backslash. A digit is no drive
    // letter, yet "1:" still counts as a valid name. IsValidFileName rejects '?', '|' and '"'.
    const Case cases[] = {
        {"C:", TRUE, FALSE, TRUE},
        {"c:\\", TRUE, FALSE, TRUE},
        {"1:", FALSE, FALSE, TRUE},
        {"C:\\Texte", FALSE, FALSE, TRUE},
        {"\\\\Server\\a", FALSE, TRUE, TRUE},
        {"C:\\Te?xte\\a.book", FALSE, FALSE, FALSE},
        {"/home/a|b/c.book", FALSE, FALSE, FALSE},
        {"/home/a/\"c\".book", FALSE, FALSE, FALSE},
        {"/home/a/c.book", FALSE, FALSE, TRUE},
    };
    for (const auto& c : cases) {
        const CFileName path(c.path);
        EXPECT_EQ(path.IsDrive(), c.drive) << c.path;
        EXPECT_EQ(path.IsUNCPath(), c.unc) << c.path;
        EXPECT_EQ(path.IsValidFileName(), c.valid) << c.path;
    }
    // The two sides differ only in ASCII letter case. The "Ä" is the same on both.
    EXPECT_EQ(CFileName("/A/Ä.txt").CompareNoCase("/a/Ä.TXT"), 0);
}

class CFileNameDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("filename");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "Texte");
        // Buch.BOOK holds exactly five bytes, which GetFileSize checks below. Its upper-case
        // extension exercises the case-insensitive matching.
        std::ofstream(m_dir / "Texte" / "Buch.BOOK") << "12345";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // Joining with ^ converts backslashes in relative, so both Windows- and Linux-style relative
    // names reach the same file.
    CFileName In(const char* relative) const { return CFileName(m_dir.string().c_str()) ^ relative; }

    std::filesystem::path m_dir;
};

TEST_F(CFileNameDisk, QueriesTheFileSystem)
{
    // A default-constructed name never exists.
    EXPECT_FALSE(CFileName().Exist());
    EXPECT_TRUE(In("Texte").Exist());
    EXPECT_TRUE(In("Texte").IsDir());
    EXPECT_FALSE(In("Fehlt").IsDir());
    EXPECT_TRUE(In("Texte\\Buch.BOOK").Exist()); // stored Windows form
    EXPECT_FALSE(In("Texte/Buch.BOOK").IsDir());
    EXPECT_EQ(In("Texte/Buch.BOOK").GetFileSize(), 5u);
    // A missing file reports size 0 rather than failing.
    EXPECT_EQ(In("Texte/fehlt").GetFileSize(), 0u);

    // Wildcard matching ignores case, so "*.book" finds Buch.BOOK, and '?' stands for one
    // character.
    EXPECT_TRUE(In("Texte/*.book").ExistWildCard());
    EXPECT_TRUE(In("Texte/*.*").ExistWildCard());
    EXPECT_TRUE(In("Texte/B??h.*").ExistWildCard());
    EXPECT_FALSE(In("Texte/*.frg").ExistWildCard());
    EXPECT_FALSE(In("Fehlt/*.*").ExistWildCard());

    EXPECT_TRUE(In("Texte/Buch.BOOK").GetHasWriteAccess());
    // A file that does not exist cannot be opened for writing, and the check must not create it.
    EXPECT_FALSE(In("Texte/neu.book").GetCanOpenForWrite());
    EXPECT_FALSE(In("Texte/neu.book").Exist()); // asking did not create it
    // A named pipe nobody reads is answered at once instead of hanging the caller.
    ASSERT_EQ(::mkfifo((m_dir / "Texte" / "pipe").c_str(), 0644), 0);
    EXPECT_FALSE(In("Texte/pipe").GetCanOpenForWrite());
    // The check is skipped as root because root can write regardless of the permission bits.
    if (::geteuid() != 0) {
        ::chmod((m_dir / "Texte" / "Buch.BOOK").c_str(), 0444);
        EXPECT_FALSE(In("Texte/Buch.BOOK").GetHasWriteAccess());
    }

    // The description is the upper-cased extension plus "-Datei". A folder gets "Dateiordner".
    EXPECT_EQ(In("Texte/Buch.BOOK").GetDescription(), "BOOK-Datei");
    EXPECT_EQ(In("Texte").GetDescription(), "Dateiordner");
}

TEST_F(CFileNameDisk, FileTimesAreLocalAndMissingFilesInvalid)
{
    const COleDateTime modified = In("Texte/Buch.BOOK").GetFileTime(FALSE);
    ASSERT_EQ(modified.GetStatus(), COleDateTime::valid);
    const double age = static_cast<DATE>(COleDateTime::GetCurrentTime()) - static_cast<DATE>(modified);
    // DATE counts in days, so 1 / 24 / 60 is one minute.
    EXPECT_LT(std::abs(age), 1.0 / 24 / 60); // within a minute of now
    EXPECT_EQ(In("Texte/Buch.BOOK").GetFileTime(TRUE).GetStatus(), COleDateTime::valid);
    // A missing file gives an invalid COleDateTime rather than some default time.
    EXPECT_EQ(In("Texte/fehlt").GetFileTime(FALSE).GetStatus(), COleDateTime::invalid);
}

} // namespace
