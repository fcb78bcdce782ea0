// "This file is still the one we read": every way another writer can put a different file under
// the same name, each within one second and most with the size and modification time it had, and
// the save that writes only over the file as it was read.
#include "boxtree/BoxtreeDoc.h"
#include "core/tests/TestDir.h"
#include "pellix/homework/HomeworkFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fcntl.h>

#include <filesystem>
#include <functional>

namespace hw = pellix::homework;
namespace fs = std::filesystem;

namespace {

timespec Modified(const fs::path& file)
{
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_mtim;
}

// The modification time set back to exactly what it was, as a copy tool keeping times does.
void SetModified(const fs::path& file, const timespec& when)
{
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

class FileStampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("hal-file-stamp");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = m_dir / "Anna.hal";
        CBoxtreeDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.m_RootFrame.AddData(CString("Lehrer-Edition 1.0"), hw::kKeyVersionCorvane);
        ASSERT_TRUE(doc.OnSaveDocument(Path(), TRUE, FALSE));
    }
    void TearDown() override { fs::remove_all(m_dir); }
    CString Path() const { return CString(m_file.c_str()); }

    // Until the file system's clock has moved past the file's last status change: a change made
    // now gets a status-change time of its own.
    void PastTheLastChange()
    {
        struct stat file {};
        ASSERT_EQ(::stat(m_file.c_str(), &file), 0);
        const fs::path probe = m_dir / "probe";
        for (;;) {
            WriteBytes(probe, "p");
            struct stat st {};
            ASSERT_EQ(::stat(probe.c_str(), &st), 0);
            if (st.st_ctim.tv_sec != file.st_ctim.tv_sec || st.st_ctim.tv_nsec != file.st_ctim.tv_nsec)
                break;
        }
        fs::remove(probe);
    }

    fs::path m_dir, m_file;
};

} // namespace

TEST_F(FileStampTest, EveryOtherFileUnderTheNameTellsFromTheOneRead)
{
    const std::string original = ReadBytes(m_file);
    std::string other = original;
    other.back() ^= 0x01; // the same size
    const struct {
        const char* name;
        std::function<void()> replace;
    } cases[] = {
        {"written through in place, same size, time set back",
         [&] {
             const timespec was = Modified(m_file);
             WriteBytes(m_file, other);
             SetModified(m_file, was);
         }},
        {"renamed over it, same size, time set back",
         [&] {
             const timespec was = Modified(m_file);
             const fs::path beside = m_dir / "neu.tmp";
             WriteBytes(beside, other);
             SetModified(beside, was);
             fs::rename(beside, m_file);
         }},
        {"only its time moved by a nanosecond",
         [&] {
             timespec was = Modified(m_file);
             was.tv_nsec = was.tv_nsec == 0 ? 1 : was.tv_nsec - 1;
             SetModified(m_file, was);
         }},
        {"gone", [&] { fs::remove(m_file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_file, original);
        hw::FileStamp read, again;
        ASSERT_TRUE(hw::GetFileStamp(Path(), read));
        ASSERT_TRUE(hw::GetFileStamp(Path(), again));
        EXPECT_EQ(read, again);
        EXPECT_TRUE(hw::IsFileAsRead(Path(), read)) << "the file untouched";
        PastTheLastChange();
        c.replace();
        EXPECT_FALSE(hw::IsFileAsRead(Path(), read));
    }
    EXPECT_FALSE(hw::IsFileAsRead(CString(), hw::FileStamp()));
}

// The checked save: over another file nothing is written; after its own save the document's
// stamp is the written file's, so the next save goes through and a later copy is still caught.
TEST_F(FileStampTest, TheCheckedSaveWritesOnlyOverTheFileAsRead)
{
    CBoxtreeDoc doc;
    doc.m_bAutoDelete = FALSE;
    hw::FileStamp read;
    ASSERT_TRUE(hw::GetFileStamp(Path(), read));
    ASSERT_TRUE(doc.OnOpenDocument(Path(), TRUE));
    doc.m_RootFrame.AddData(1, "Lauf");
    ASSERT_EQ(hw::SaveHomeworkAsRead(doc, Path(), read), hw::SaveResult::Saved);
    EXPECT_TRUE(hw::IsFileAsRead(Path(), read));
    doc.m_RootFrame.AddData(2, "Lauf");
    ASSERT_EQ(hw::SaveHomeworkAsRead(doc, Path(), read), hw::SaveResult::Saved) << "our own save is no other file";
    const std::string ours = ReadBytes(m_file);

    PastTheLastChange();
    const std::string teacher = ours + "neu";
    WriteBytes(m_file, teacher);
    const hw::FileStamp before = read;
    EXPECT_EQ(hw::SaveHomeworkAsRead(doc, Path(), read), hw::SaveResult::Changed);
    EXPECT_EQ(ReadBytes(m_file), teacher);
    EXPECT_EQ(read, before) << "a refused save leaves the stamp as it was";

    fs::remove(m_file);
    EXPECT_EQ(hw::SaveHomeworkAsRead(doc, Path(), read), hw::SaveResult::Gone);
    EXPECT_FALSE(fs::exists(m_file)) << "a gone file is not made";
}

// Sticks and cards (FAT, exFAT) store no inode numbers: after a remount, or once the inode left
// the cache, Linux numbers the same file anew, and a stick put back may come as another device.
// Nor do they store a status-change time. A file numbered anew is the one read while its bytes
// hash as they did at the read.
TEST_F(FileStampTest, AFileNumberedAnewIsTheOneReadWhileItsBytesAre)
{
    hw::FileStamp read;
    ASSERT_TRUE(hw::GetReadStamp(Path(), read));
    ASSERT_FALSE(read.bytesHash.empty());
    std::string otherBytes = ReadBytes(m_file);
    otherBytes.back() ^= 0x01;
    WriteBytes(m_dir / "other.hal", otherBytes);
    hw::FileStamp other;
    ASSERT_TRUE(hw::GetReadStamp(CString((m_dir / "other.hal").c_str()), other));
    const struct {
        const char* name;
        std::function<void(hw::FileStamp&)> change;
        bool asRead;
    } cases[] = {
        {"another inode number", [](hw::FileStamp& s) { ++s.inode; }, true},
        {"another device", [](hw::FileStamp& s) { ++s.device; }, true},
        {"another device and inode number", [](hw::FileStamp& s) { ++s.device, ++s.inode; }, true},
        {"another inode number, no hash taken", [](hw::FileStamp& s) { ++s.inode, s.bytesHash.clear(); }, false},
        {"another inode number, other bytes", [&](hw::FileStamp& s) { ++s.inode, s.bytesHash = other.bytesHash; }, false},
        {"another inode number and size", [](hw::FileStamp& s) { ++s.inode, ++s.size; }, false},
        {"another inode number and status-change time", [](hw::FileStamp& s) { ++s.inode, ++s.changedNs; }, true},
        {"the same inode number, another status-change time", [](hw::FileStamp& s) { ++s.changedNs; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hw::FileStamp stamp = read;
        c.change(stamp);
        EXPECT_EQ(hw::IsFileAsRead(Path(), stamp), c.asRead);
    }

    // The checked save writes over the file numbered anew, and stamps what it wrote with its bytes.
    CBoxtreeDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnOpenDocument(Path(), TRUE));
    doc.m_RootFrame.AddData(1, "Lauf");
    hw::FileStamp renumbered = read;
    ++renumbered.inode;
    ASSERT_EQ(hw::SaveHomeworkAsRead(doc, Path(), renumbered), hw::SaveResult::Saved);
    ++renumbered.inode;
    EXPECT_TRUE(hw::IsFileAsRead(Path(), renumbered)) << "our own save, numbered anew";
}
