/*
 * Tests CRegKeyEx against a registry store kept in files under a folder made for each test. The
 * fixture installs that store as the default before it creates the key and drops the store only
 * after closing the key, so every test starts on an empty hive. The tests cover typed writes and
 * reads, and the error each mismatched read returns. They also check that doubles are stored as
 * text that does not depend on the locale, and that copying a key hands the open handle over
 * instead of sharing it.
 */
#include "core/classes/values/RegKeyEx.h"

#include "core/tests/TestDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

namespace {

using pellix::registry::HiveFiles;
using pellix::registry::RegistryStore;

class CRegKeyExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("regkeyex");
        // The folder is cleared first, so values left behind by an earlier interrupted run cannot
        // answer a query.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        const HiveFiles files = HiveFiles::InFolder(m_dir.string(), 1);
        // The store is installed before the key is created, so Create below works inside this
        // test's folder.
        pellix::registry::SetDefaultStore(std::make_unique<RegistryStore>(files));
        ASSERT_EQ(m_key.Create(HKEY_CURRENT_USER, "SOFTWARE\\Morvath Applications\\Test"), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The key is closed while its store still exists, and the store is dropped only after
        // that.
        m_key.Close();
        pellix::registry::SetDefaultStore(nullptr);
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
    CRegKeyEx m_key;
};

TEST_F(CRegKeyExTest, TypedValuesAndTheirErrors)
{
    ASSERT_EQ(m_key.SetDWORDValue("Zahl", 42), ERROR_SUCCESS);
    ASSERT_EQ(m_key.SetStringValue("Text", "0.75"), ERROR_SUCCESS);
    ASSERT_EQ(m_key.SetStringValue("Pfad", "%HOME%/x", REG_EXPAND_SZ), ERROR_SUCCESS);
    ASSERT_EQ(m_key.SetBinaryValue("Roh", "abc", 3), ERROR_SUCCESS);
    ASSERT_EQ(m_key.SetStringValue(nullptr, "Vorgabe"), ERROR_SUCCESS);
    const std::string longText(300, 'x');
    ASSERT_EQ(m_key.SetStringValue("Lang", longText.c_str()), ERROR_SUCCESS);

    // -1 acts as a marker: it is still -1 after the two failed reads below, which shows that a
    // failing read leaves its output alone.
    int n = -1;
    EXPECT_EQ(m_key.QueryValueEx(n, "Zahl"), ERROR_SUCCESS);
    EXPECT_EQ(n, 42);
    n = -1;
    // Digits stored as a string are not read as an integer, because the stored type has to match.
    EXPECT_EQ(m_key.QueryValueEx(n, "Text"), ERROR_INVALID_DATA);
    EXPECT_EQ(m_key.QueryValueEx(n, "Fehlt"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(n, -1);

    double d = 9;
    EXPECT_EQ(m_key.QueryValueEx(d, "Text"), ERROR_SUCCESS);
    EXPECT_EQ(d, 0.75);
    d = 9;
    EXPECT_EQ(m_key.QueryValueEx(d, "Zahl"), ERROR_INVALID_DATA);
    EXPECT_EQ(m_key.QueryValueEx(d, "Roh"), ERROR_INVALID_DATA);
    // The 300-character text is refused with ERROR_MORE_DATA instead of being parsed, so the text
    // read for a double has a length limit below 300.
    EXPECT_EQ(m_key.QueryValueEx(d, "Lang"), ERROR_MORE_DATA);
    // None of the three failed reads wrote to d.
    EXPECT_EQ(d, 9);

    CString text;
    EXPECT_EQ(m_key.QueryValueEx(text, "Pfad"), ERROR_SUCCESS);
    EXPECT_EQ(text, "%HOME%/x"); // never expanded
    // A null name addresses the unnamed value that was written with a null name above.
    EXPECT_EQ(m_key.QueryValueEx(text, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(text, "Vorgabe");
    EXPECT_EQ(m_key.QueryValueEx(text, "Zahl"), ERROR_INVALID_DATA);
}

TEST_F(CRegKeyExTest, DoublesAreWrittenAsFixedTextWhateverTheLocale)
{
    // A decimal comma locale must not leak into the stored text.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_EQ(m_key.SetValueEx(0.5, "Faktor"), ERROR_SUCCESS);
    ASSERT_EQ(m_key.SetValueEx(-1234.125, "Negativ"), ERROR_SUCCESS);
    CString text;
    EXPECT_EQ(m_key.QueryValueEx(text, "Faktor"), ERROR_SUCCESS);
    // The value is written in fixed notation with fifteen decimals and a point, not with the
    // locale's comma.
    EXPECT_EQ(text, "0.500000000000000");
    double d = 0;
    EXPECT_EQ(m_key.QueryValueEx(d, "Negativ"), ERROR_SUCCESS);
    // -1234.125 has an exact binary form, so its fixed text reads back to the very same double.
    EXPECT_EQ(d, -1234.125);
    // previous is non-null only when the German locale was actually set, and only then is
    // LC_NUMERIC set back to "C".
    if (previous)
        std::setlocale(LC_NUMERIC, "C");
}

TEST_F(CRegKeyExTest, CopyingMovesTheKey)
{
    CRegKeyEx other;
    // Assignment transfers the handle, and the source is left with a null m_hKey.
    other = m_key;
    EXPECT_EQ(m_key.m_hKey, nullptr);
    ASSERT_NE(other.m_hKey, nullptr);
    EXPECT_EQ(other.SetDWORDValue("Nach", 1), ERROR_SUCCESS);
    // Copy construction transfers the handle in the same way, here from other to third.
    CRegKeyEx third(other);
    EXPECT_EQ(other.m_hKey, nullptr);
    int n = 0;
    EXPECT_EQ(third.QueryValueEx(n, "Nach"), ERROR_SUCCESS);
    EXPECT_EQ(n, 1);
    CRegKeyEx& same = third;
    third = same; // the same key: nothing happens
    EXPECT_NE(third.m_hKey, nullptr);
}

} // namespace
