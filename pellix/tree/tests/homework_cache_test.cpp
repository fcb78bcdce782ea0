// The homework document cache: one document per file, keyed by the exact path, weak references
// that go empty when a search empties the cache or the medium goes, and a file that failed to
// open never kept nor handed out as open.
#include "boxtree/BoxtreeDoc.h"
#include "core/tests/TestDir.h"
#include "pellix/tree/HomeworkCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using pellix::tree::CHomeworkCache;

class HomeworkCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("homework-cache");
        std::filesystem::remove_all(m_dir);
        WriteBytes(m_dir / "Anna 01.02.2024.hal", "x");
        WriteBytes(m_dir / "Kaputt.hal", "x");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    CString Path(const char* name) const { return CString((m_dir / name).string().c_str()); }

    std::filesystem::path m_dir;
    std::map<std::string, int> m_opens;
    CHomeworkCache m_cache{[this](CBoxtreeDoc& doc, const CString& path) {
        ++m_opens[std::string(path.View())];
        doc.m_strInfo1 = path;
        return std::string(path.View()).find("Kaputt") == std::string::npos ? TRUE : FALSE;
    }};
};

TEST_F(HomeworkCacheTest, OneDocumentPerFileSharedByWeakReferences)
{
    std::weak_ptr<CBoxtreeDoc> first, again, upper;
    ASSERT_TRUE(m_cache.Open(Path("Anna 01.02.2024.hal"), first));
    ASSERT_TRUE(m_cache.Open(Path("Anna 01.02.2024.hal"), again));
    EXPECT_EQ(first.lock(), again.lock());
    EXPECT_EQ(m_opens.size(), 1u);
    EXPECT_EQ(m_cache.Find(Path("Anna 01.02.2024.hal")).lock(), first.lock());
    // Names that differ by case are two files here, never one cached document.
    EXPECT_TRUE(m_cache.Find(Path("ANNA 01.02.2024.HAL")).expired());

    // A search empties the cache before the pane that holds the reference is replaced.
    m_cache.Clear();
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(again.expired());
    EXPECT_EQ(m_cache.GetCount(), 0u);
}

TEST_F(HomeworkCacheTest, AGoneFileDropsItsDocument)
{
    std::weak_ptr<CBoxtreeDoc> doc;
    ASSERT_TRUE(m_cache.Open(Path("Anna 01.02.2024.hal"), doc));
    std::filesystem::remove(m_dir / "Anna 01.02.2024.hal");
    std::weak_ptr<CBoxtreeDoc> later;
    EXPECT_FALSE(m_cache.Open(Path("Anna 01.02.2024.hal"), later));
    EXPECT_TRUE(later.expired());
    EXPECT_TRUE(doc.expired()) << "the view's reference must not outlive the medium";
    EXPECT_EQ(m_cache.GetCount(), 0u);
}

TEST_F(HomeworkCacheTest, AFailedOpenIsNeverKept)
{
    std::weak_ptr<CBoxtreeDoc> doc;
    EXPECT_FALSE(m_cache.Open(Path("Kaputt.hal"), doc));
    EXPECT_TRUE(doc.expired());
    EXPECT_EQ(m_cache.GetCount(), 0u);
    // Asked again, also after a search emptied the cache: failing again without reading (and
    // telling) again, never with the half-read tree of the first try (which a view would save
    // over the damaged file).
    m_cache.Clear();
    EXPECT_FALSE(m_cache.Open(Path("Kaputt.hal"), doc));
    EXPECT_TRUE(doc.expired());
    EXPECT_TRUE(m_cache.Find(Path("Kaputt.hal")).expired());
    EXPECT_EQ(m_opens[std::string(Path("Kaputt.hal").View())], 1);
    // A file that changed since (another copy) is read anew.
    WriteBytes(m_dir / "Kaputt.hal", "xy");
    EXPECT_FALSE(m_cache.Open(Path("Kaputt.hal"), doc));
    EXPECT_EQ(m_opens[std::string(Path("Kaputt.hal").View())], 2);
}
