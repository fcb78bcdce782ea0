// The ZIP writer: entries read back with libzip's reader (names, bytes, deflate, the UTF-8
// flag), refused names, and the target left alone by everything but a successful Close.
#include "platform/base/ZipWriter.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ZipWriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pellix-zip-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override
    {
        ::chmod(At("locked.zip").c_str(), 0644);
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    std::string At(const std::string& rel) const { return m_dir + "/" + rel; }
    void Write(const std::string& rel, const std::string& bytes) const
    {
        std::ofstream(At(rel), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& rel) const
    {
        std::ifstream in(At(rel), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Name (as stored) -> bytes, through libzip's reader; checks every entry is deflated.
    std::map<std::string, std::string> ReadBack(const std::string& rel) const
    {
        std::map<std::string, std::string> out;
        int err = 0;
        zip_t* za = zip_open(At(rel).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        EXPECT_NE(za, nullptr) << "libzip error " << err;
        if (!za)
            return out;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            EXPECT_EQ(zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st), 0);
            EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
            std::string bytes(st.size, '\0');
            zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
            EXPECT_NE(f, nullptr);
            if (f) {
                EXPECT_EQ(zip_fread(f, bytes.data(), bytes.size()), static_cast<zip_int64_t>(bytes.size()));
                zip_fclose(f);
            }
            out[st.name] = bytes;
        }
        zip_close(za);
        return out;
    }
    std::string m_dir;
};

TEST_F(ZipWriterTest, EntriesReadBackWithNamesAndContents)
{
    const std::string text(5000, 'a'); // compressible: deflate must shrink it
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary.push_back(static_cast<char>(i));
    Write("Erkl\xC3\xA4rung.rtf", "{\\rtf1 Hallo}");

    pellix::ZipWriter zip;
    ASSERT_TRUE(zip.Open(At("Anweisungen.zip").c_str()));
    EXPECT_TRUE(zip.AddBytes("text.txt", text.data(), text.size()));
    EXPECT_TRUE(zip.AddBytes("bin.dat", binary.data(), binary.size()));
    EXPECT_TRUE(zip.AddBytes("leer.txt", nullptr, 0));
    EXPECT_TRUE(zip.AddBytes("\xDC" "bung \xE4\xF6\xDF.txt", "x", 1)); // Übung äöß.txt, Windows-1252
    EXPECT_TRUE(zip.AddFile("Erkl\xE4rung.rtf", (m_dir + "/Erkl\xE4rung.rtf").c_str()));
    ASSERT_TRUE(zip.Close());
    EXPECT_FALSE(zip.IsOpen());

    const auto entries = ReadBack("Anweisungen.zip");
    const std::map<std::string, std::string> expected = {
        {"text.txt", text},
        {"bin.dat", binary},
        {"leer.txt", ""},
        {"\xC3\x9C" "bung \xC3\xA4\xC3\xB6\xC3\x9F.txt", "x"},
        {"Erkl\xC3\xA4rung.rtf", "{\\rtf1 Hallo}"},
    };
    EXPECT_EQ(entries, expected);

    // A name with umlauts carries the local header's UTF-8 flag (bit 11), without which a reader
    // takes it for code page 437; on an ASCII name the flag changes nothing, and libzip releases
    // differ in setting it.
    const std::string raw = Read("Anweisungen.zip");
    EXPECT_LT(raw.size(), text.size());
    for (const std::string name : {"Erkl\xC3\xA4rung.rtf", "\xC3\x9C" "bung \xC3\xA4\xC3\xB6\xC3\x9F.txt"}) {
        const size_t at = raw.find(name);
        ASSERT_NE(at, std::string::npos);
        ASSERT_GE(at, 30u);
        ASSERT_EQ(raw.compare(at - 30, 4, "PK\x03\x04"), 0) << name;
        const unsigned flags = static_cast<unsigned char>(raw[at - 24]) | static_cast<unsigned char>(raw[at - 23]) << 8;
        EXPECT_NE(flags & 0x800u, 0u) << name;
    }
}

TEST_F(ZipWriterTest, RefusedEntriesLeaveTheArchiveAsItWas)
{
    Write("folder/x", "");
    pellix::ZipWriter zip;
    EXPECT_FALSE(zip.AddBytes("early.txt", "x", 1)); // not open yet
    ASSERT_TRUE(zip.Open(At("out.zip").c_str()));
    EXPECT_FALSE(zip.Open(At("other.zip").c_str()));
    ASSERT_TRUE(zip.AddBytes("a.txt", "a", 1));
    const struct {
        const char* name;
        const char* file; // null: bytes
    } refused[] = {
        {"a.txt", nullptr},          // used already
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"sub/b.txt", nullptr},
        {"..\\b.txt", nullptr},
        {"missing.txt", "missing.txt"},
        {"folder", "folder"},        // not a regular file
        {"null", "/dev/null"},
    };
    for (const auto& r : refused) {
        const bool added = r.file ? zip.AddFile(r.name, (r.file[0] == '/' ? std::string(r.file) : At(r.file)).c_str())
                                  : zip.AddBytes(r.name, "b", 1);
        EXPECT_FALSE(added) << r.name;
    }
    ASSERT_TRUE(zip.Close());
    EXPECT_EQ(ReadBack("out.zip"), (std::map<std::string, std::string>{{"a.txt", "a"}}));
}

TEST_F(ZipWriterTest, TargetChangesOnlyOnASuccessfulClose)
{
    Write("old.zip", "previous bytes");
    {
        pellix::ZipWriter zip; // discarded by the destructor
        ASSERT_TRUE(zip.Open(At("old.zip").c_str()));
        ASSERT_TRUE(zip.AddBytes("a.txt", "a", 1));
    }
    EXPECT_EQ(Read("old.zip"), "previous bytes");

    pellix::ZipWriter zip;
    ASSERT_TRUE(zip.Open(At("old.zip").c_str()));
    zip.Discard();
    EXPECT_FALSE(zip.Close());
    EXPECT_EQ(Read("old.zip"), "previous bytes");

    // Unwritable places fail and leave nothing behind.
    Write("locked.zip", "locked");
    ASSERT_EQ(::chmod(At("locked.zip").c_str(), 0444), 0);
    for (const std::string& target : {At("locked.zip"), At("no/such/folder.zip"), m_dir}) {
        ASSERT_TRUE(zip.Open(target.c_str()));
        ASSERT_TRUE(zip.AddBytes("a.txt", "a", 1));
        EXPECT_FALSE(zip.Close()) << target;
    }
    EXPECT_EQ(Read("locked.zip"), "locked");

    // A successful close replaces the old bytes; no temporary file stays beside it.
    ASSERT_TRUE(zip.Open(At("old.zip").c_str()));
    ASSERT_TRUE(zip.AddBytes("neu.txt", "neu", 3));
    ASSERT_TRUE(zip.Close());
    EXPECT_EQ(ReadBack("old.zip"), (std::map<std::string, std::string>{{"neu.txt", "neu"}}));
    // Without entries the archive is empty, not missing.
    ASSERT_TRUE(zip.Open(At("empty.zip").c_str()));
    ASSERT_TRUE(zip.Close());
    EXPECT_TRUE(ReadBack("empty.zip").empty());
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().filename().string().find(".zip."), std::string::npos) << entry.path();
}

} // namespace
