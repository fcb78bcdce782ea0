// The cache keeps each document with the stamp its file had when it was read: a file replaced
// since is read again before its document is handed out, a pane still holding the old document
// cannot save it, and the cache's own save counts as no change.
#include "boxtree/BoxtreeDoc.h"
#include "core/tests/TestDir.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/tree/HomeworkCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace hw = pellix::homework;
namespace fs = std::filesystem;
using pellix::tree::CHomeworkCache;

namespace {

class HomeworkCacheStampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("homework-cache-stamp");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = m_dir / "Anna.hal";
        Write("alt");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    CString Path() const { return CString(m_file.c_str()); }

    // A homework naming its edition; written beside and renamed over the file, as a copy does.
    void Write(const char* edition)
    {
        CBoxtreeDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.m_RootFrame.AddData(CString(edition), "Ausgabe");
        const fs::path beside = m_dir / "copy.tmp";
        ASSERT_TRUE(doc.OnSaveDocument(beside.c_str(), TRUE, FALSE));
        fs::rename(beside, m_file);
    }
    static CString Edition(CBoxtreeDoc& doc) { return hw::GetText(doc.m_RootFrame, "Ausgabe"); }

    fs::path m_dir, m_file;
    CHomeworkCache m_cache;
};

} // namespace

TEST_F(HomeworkCacheStampTest, AReplacedFileIsReadAgainAndTheOldDocumentNeverSaved)
{
    std::weak_ptr<CBoxtreeDoc> weak;
    ASSERT_TRUE(m_cache.Open(Path(), weak));
    const std::shared_ptr<CBoxtreeDoc> old = weak.lock(); // a pane holds it
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(m_cache.IsCurrent(Path(), *old));

    Write("neu");
    EXPECT_FALSE(m_cache.IsCurrent(Path(), *old));
    const std::string newer = ReadBytes(m_file);
    old->m_RootFrame.AddData(1, "Lauf");
    EXPECT_EQ(m_cache.Save(Path(), *old), hw::SaveResult::Changed);
    EXPECT_EQ(ReadBytes(m_file), newer);

    ASSERT_TRUE(m_cache.Open(Path(), weak));
    const std::shared_ptr<CBoxtreeDoc> fresh = weak.lock();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(Edition(*fresh), CString("neu"));
    EXPECT_EQ(m_cache.GetCount(), 1u);
    EXPECT_FALSE(m_cache.IsCurrent(Path(), *old));
    EXPECT_EQ(m_cache.Save(Path(), *old), hw::SaveResult::Changed) << "the old document is no longer the file's";
    EXPECT_EQ(ReadBytes(m_file), newer);

    fs::remove(m_file);
    EXPECT_EQ(m_cache.Save(Path(), *fresh), hw::SaveResult::Gone);
    EXPECT_FALSE(fs::exists(m_file));
}

TEST_F(HomeworkCacheStampTest, ItsOwnSaveKeepsTheDocument)
{
    std::weak_ptr<CBoxtreeDoc> weak;
    ASSERT_TRUE(m_cache.Open(Path(), weak));
    const std::shared_ptr<CBoxtreeDoc> doc = weak.lock();
    ASSERT_NE(doc, nullptr);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        doc->m_RootFrame.AddData(run, "Lauf");
        ASSERT_EQ(m_cache.Save(Path(), *doc), hw::SaveResult::Saved);
        EXPECT_TRUE(m_cache.IsCurrent(Path(), *doc));
        ASSERT_TRUE(m_cache.Open(Path(), weak));
        EXPECT_EQ(weak.lock(), doc) << "not read again after the cache's own save";
    }
    CBoxtreeDoc saved;
    saved.m_bAutoDelete = FALSE;
    ASSERT_TRUE(saved.OnOpenDocument(Path(), TRUE));
    EXPECT_EQ(saved.m_RootFrame.GetCount(), 3);
}

// Someone with the homework folder puts something else in the file's place while a pane holds its
// document: nothing is written over it, and asking for the file again neither waits nor crashes
// (a pipe without a writer, a huge sparse file) but reads or refuses what lies there now.
TEST_F(HomeworkCacheStampTest, WhatIsPutInTheFilesPlaceIsNeverWrittenOverAndNeverWaitedFor)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&, const fs::path& other)> put;
        int opens; // 1 read, 0 refused, -1 either (a reader's own rule)
    };
    const std::vector<Case> cases = {
        {"a pipe", [](const fs::path& file, const fs::path&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, 0},
        {"an empty file", [](const fs::path& file, const fs::path&) { WriteBytes(file, ""); }, -1},
        {"a huge sparse file",
         [](const fs::path& file, const fs::path&) {
             WriteBytes(file, "");
             fs::resize_file(file, 8ull << 30);
         },
         -1},
        {"a link to another homework", [](const fs::path& file, const fs::path& other) { fs::create_symlink(other, file); },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(m_file);
        Write("alt");
        std::weak_ptr<CBoxtreeDoc> weak;
        ASSERT_TRUE(m_cache.Open(Path(), weak));
        const std::shared_ptr<CBoxtreeDoc> held = weak.lock();
        ASSERT_NE(held, nullptr);

        const fs::path other = m_dir / "other.hal";
        fs::rename(m_file, other); // the old file goes aside: another inode, the link's target
        c.put(m_file, other);
        const auto kind = fs::symlink_status(m_file).type();
        const auto size = fs::is_regular_file(m_file) ? fs::file_size(m_file) : 0;
        held->m_RootFrame.AddData(1, "Lauf");
        EXPECT_EQ(m_cache.Save(Path(), *held), hw::SaveResult::Changed);
        EXPECT_EQ(fs::symlink_status(m_file).type(), kind) << "nothing written";
        EXPECT_EQ(fs::is_regular_file(m_file) ? fs::file_size(m_file) : 0, size) << "nothing written";

        const BOOL opened = m_cache.Open(Path(), weak);
        if (c.opens >= 0) {
            EXPECT_EQ(opened, c.opens ? TRUE : FALSE);
        }
        if (opened) {
            ASSERT_NE(weak.lock(), nullptr);
            EXPECT_NE(weak.lock(), held);
        }
        m_cache.Clear();
        fs::remove(m_file);
        fs::remove(other);
    }
}

// A stick put back (FAT, exFAT): the file comes numbered anew, and with a status-change time read
// from the medium, not the one its last rename set. Once its bytes showed it is the file read, the
// cache knows it as it is now: later looks, the check before a run and the save all take it as the
// same file, and the pane keeps its document.
TEST_F(HomeworkCacheStampTest, AFileNumberedAnewStaysTheOneReadAtEveryLaterLook)
{
    std::weak_ptr<CBoxtreeDoc> weak;
    ASSERT_TRUE(m_cache.Open(Path(), weak));
    const std::shared_ptr<CBoxtreeDoc> doc = weak.lock();
    ASSERT_NE(doc, nullptr);

    struct stat was {};
    ASSERT_EQ(::stat(m_file.c_str(), &was), 0);
    const fs::path beside = m_dir / "remounted.tmp";
    // A status-change time of its own: copied once the file system's clock moved past the file's.
    for (struct stat copy {};;) {
        fs::remove(beside);
        fs::copy_file(m_file, beside);
        ASSERT_EQ(::stat(beside.c_str(), &copy), 0);
        if (copy.st_ctim.tv_sec != was.st_ctim.tv_sec || copy.st_ctim.tv_nsec != was.st_ctim.tv_nsec)
            break;
    }
    const timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, beside.c_str(), times, 0), 0);
    fs::rename(beside, m_file);
    struct stat now {};
    ASSERT_EQ(::stat(m_file.c_str(), &now), 0);
    ASSERT_NE(now.st_ino, was.st_ino);

    for (int look = 1; look <= 2; ++look) {
        SCOPED_TRACE(look);
        ASSERT_TRUE(m_cache.Open(Path(), weak));
        EXPECT_EQ(weak.lock(), doc) << "read again though its bytes are the ones read";
        EXPECT_TRUE(m_cache.IsCurrent(Path(), *doc)) << "a run would be refused";
    }
    doc->m_RootFrame.AddData(1, "Lauf");
    EXPECT_EQ(m_cache.Save(Path(), *doc), hw::SaveResult::Saved);
}

// The homework is replaced while it is read (a copy finishing on a stick): the document holds the
// new edition, and the old edition's bytes come back later under a new number. Those bytes are not
// the ones the document was built from, so its results never go over them.
TEST_F(HomeworkCacheStampTest, AFileReplacedWhileItIsReadIsNeverTakenForTheBytesRead)
{
    const std::string before = ReadBytes(m_file);
    // Held, so that its number is not handed out again: the bytes come back under another one.
    fs::create_hard_link(m_file, m_dir / "held.hal");
    CHomeworkCache cache([this](CBoxtreeDoc& doc, const CString& path) {
        Write("neu");
        return doc.OnOpenDocument(path, TRUE);
    });
    std::weak_ptr<CBoxtreeDoc> weak;
    ASSERT_TRUE(cache.Open(Path(), weak));
    const std::shared_ptr<CBoxtreeDoc> doc = weak.lock();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(Edition(*doc), CString("neu"));

    const fs::path beside = m_dir / "back.tmp";
    WriteBytes(beside, before);
    fs::rename(beside, m_file);
    EXPECT_FALSE(cache.IsCurrent(Path(), *doc)) << "the old edition taken for the one read";
    doc->m_RootFrame.AddData(1, "Lauf");
    EXPECT_EQ(cache.Save(Path(), *doc), hw::SaveResult::Changed);
    EXPECT_EQ(ReadBytes(m_file), before);
}
