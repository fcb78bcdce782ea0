// The help-texts archive: flat names with the umlauts spelled out, every readable file of the
// folder in it, and no half-written archive.
#include "pellix/app/HelpTextsZip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads a little-endian unsigned value of the given width starting at the given offset, taking the
// highest byte first and shifting it up. For example, bytes 50 4B 01 02 with width 4 give
// 0x02014B50. The caller must keep the offset plus the width inside the string.
uint32_t Le(const std::string& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

// The names of the central directory, each with its compression method (8: deflate).
std::map<std::string, uint32_t> ZipNames(const std::string& zip)
{
    std::map<std::string, uint32_t> names;
    // The end-of-central-directory record is 22 bytes and sits at the back, so rfind looks from
    // the end. Without a whole record the map stays empty, which looks just like an archive with
    // no entries.
    const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > zip.size())
        return names;
    // The entry count is at offset 10 and the start of the central directory at offset 16.
    const uint32_t count = Le(zip, end + 10, 2);
    size_t at = Le(zip, end + 16, 4);
    // Each central header is 46 fixed bytes. The loop stops early on a truncated archive.
    for (uint32_t i = 0; i < count && at + 46 <= zip.size(); ++i) {
        // This is the central file header signature. Anything else ends the walk instead of
        // reading garbage.
        if (Le(zip, at, 4) != 0x02014b50)
            break;
        // The compression method is at offset 10, and the name, extra and comment lengths at
        // offsets 28, 30 and 32.
        const uint32_t method = Le(zip, at + 10, 2);
        const size_t nameLen = Le(zip, at + 28, 2);
        const size_t extra = Le(zip, at + 30, 2);
        const size_t comment = Le(zip, at + 32, 2);
        names[zip.substr(at + 46, nameLen)] = method;
        // The next header follows this entry's three variable-length fields.
        at += 46 + nameLen + extra + comment;
    }
    return names;
}

class HelpTextsZip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name make each test's folder its own, and remove_all clears what
        // an earlier run left.
        m_dir = fs::temp_directory_path() / ("frame_helptexts_" + std::to_string(::getpid()) + "_"
                                             + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Anweisungen");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // A help file under its Windows-1252 name (stored on disk as UTF-8).
    void AddHelp(const char* utf8Name, const std::string& bytes)
    {
        std::ofstream(m_dir / "Anweisungen" / utf8Name, std::ios::binary) << bytes;
    }
    CString Folder() const { return CString((m_dir / "Anweisungen").string().c_str()); }
    fs::path m_dir;
};

TEST(HelpTextEntryName, UmlautsAndSharpSSpelledOut)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\xDC" "bung.rtf", "[U]bung.rtf"},
        {"\xFC" "ber.rtf", "[u]ber.rtf"},
        {"M\xE4" "rchen \xC4" "pfel.rtf", "M[a]rchen [A]pfel.rtf"},
        {"H\xF6" "ren \xD6" "l.rtf", "H[o]ren [O]l.rtf"},
        {"Stra\xDF" "e.rtf", "Stra[ss]e.rtf"},
        {"Lesen.rtf", "Lesen.rtf"},
        {"Caf\xE9.rtf", "Caf\xE9.rtf"}, // other letters stay
    };
    for (const auto& [name, entry] : cases)
        EXPECT_EQ(std::string(pellix::HelpTextEntryName(name).GetString()), entry) << entry;
}

TEST_F(HelpTextsZip, ArchiveReadBackHasTheSpelledOutNames)
{
    // Names go to disk in UTF-8, and the archive must hold them spelled out.
    AddHelp("\xC3\x9C" "bung.rtf", "{\\rtf1 \\'dcbung}");
    // 3000 identical bytes deflate to far less, so an archive under 3000 bytes shows compression
    // took place.
    AddHelp("Lesen.rtf", std::string(3000, 'x'));
    AddHelp("Gro\xC3\x9F" "buchstaben.rtf", "{\\rtf1 gross}");
    fs::create_directories(m_dir / "Anweisungen" / "Bilder"); // folders are not entries

    const fs::path zip = m_dir / "PellixAnweisungende_DE.zip";
    ASSERT_TRUE(pellix::WriteHelpTextsZip(Folder(), zip.string().c_str()));
    const auto names = ZipNames(ReadAll(zip));
    // Map equality proves exactly these three entries, so the subfolder added none.
    EXPECT_EQ(names, (std::map<std::string, uint32_t>{{"Gro[ss]buchstaben.rtf", 8}, {"Lesen.rtf", 8}, {"[U]bung.rtf", 8}}));
    EXPECT_LT(fs::file_size(zip), 3000u); // deflated
}

TEST_F(HelpTextsZip, UnreadableFilesAreLeftOut)
{
    AddHelp("Lesen.rtf", "{\\rtf1 lesen}");
    AddHelp("Geheim.rtf", "{\\rtf1 geheim}");
    fs::permissions(m_dir / "Anweisungen" / "Geheim.rtf", fs::perms::none);
    // The file counts as unreadable only if opening it really fails; only then is its absence
    // checked.
    const bool unreadable = !std::ifstream(m_dir / "Anweisungen" / "Geheim.rtf").good();

    const fs::path zip = m_dir / "out.zip";
    ASSERT_TRUE(pellix::WriteHelpTextsZip(Folder(), zip.string().c_str()));
    const auto names = ZipNames(ReadAll(zip));
    EXPECT_TRUE(names.count("Lesen.rtf"));
    if (unreadable) { // running as root reads everything
        EXPECT_FALSE(names.count("Geheim.rtf"));
    }
    // Gives the owner access back before the folder is removed.
    fs::permissions(m_dir / "Anweisungen" / "Geheim.rtf", fs::perms::owner_all);
}

TEST_F(HelpTextsZip, UnwritableTargetFailsWithoutAFile)
{
    AddHelp("Lesen.rtf", "{\\rtf1 lesen}");
    // The target's folder does not exist: nothing can be written, and no file appears.
    const fs::path zip = m_dir / "fehlt" / "out.zip";
    EXPECT_FALSE(pellix::WriteHelpTextsZip(Folder(), zip.string().c_str()));
    EXPECT_FALSE(fs::exists(zip));

    // An empty folder makes an empty archive, not a missing one.
    fs::create_directories(m_dir / "leer");
    const fs::path empty = m_dir / "leer.zip";
    ASSERT_TRUE(pellix::WriteHelpTextsZip(CString((m_dir / "leer").string().c_str()), empty.string().c_str()));
    // An empty map alone would also come from a file with no end record. The existence check on
    // the next line adds that a file was written.
    EXPECT_TRUE(ZipNames(ReadAll(empty)).empty());
    EXPECT_TRUE(fs::exists(empty));
}

} // namespace
