// "Segmentdata.bin" byte for byte, where it is read and written, and the library binding that
// decides when it is saved.
#include "craftbay/tests/CraftbayTestSupport.h"

#include <gtest/gtest.h>

using namespace craftbay_test;

namespace {

// Two bytes, low byte first: Word(18) gives "\x12\x00" and Word(0xFFFF) gives "\xFF\xFF".
std::string Word(unsigned value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
// One length byte, then the text, so "80" becomes "\x02" "80"; texts of 256 bytes or more would
// not fit the length byte.
std::string Str(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

// int 1, one map entry "80" holding a tagged string map of two divisions.
std::string StoreBytes()
{
    // After the int come the key count (byte 4), the key, the new-class tag 0xFFFF, a zero, the
    // name length and the name; the name ends at byte 33, and the map's own count of two follows
    // it.
    return std::string("\x01\x00\x00\x00", 4) + Word(1) + Str("80") + Word(0xFFFF) + Word(0) + Word(18) +
           "CMapStringToString" + Word(2) + Str("banane") + Str("ba|na|ne") + Str("ofen") + Str("o|fen");
}

class SegmentStoreTest : public CraftbayFixture {
protected:
    // The file the text creator saves at unload, which the tests read back.
    fs::path UserFile() const { return m_data / "pellix" / "Segmentdata.bin"; }
};

TEST_F(SegmentStoreTest, ReadsAndWritesTheFileByteForByte)
{
    const fs::path file = m_dir / "in.bin";
    WriteBytes(file, StoreBytes());
    CSegmentierungenStorage store;
    ASSERT_TRUE(store.OnOpenDocument(file.c_str(), FALSE));
    CMapStringToString* map = store.GetMap(80);
    // Asking twice for key 80 gives the same map, so a second lookup neither replaces nor adds an
    // entry.
    EXPECT_EQ(map, store.GetMap(80));
    CString value;
    ASSERT_TRUE(map->Lookup("ofen", value));
    EXPECT_EQ(value, "o|fen");
    const fs::path out = m_dir / "out.bin";
    ASSERT_TRUE(store.OnSaveDocument(out.c_str(), FALSE));
    EXPECT_EQ(ReadBytes(out), StoreBytes());

    // A new key adds an empty map under its decimal text.
    EXPECT_TRUE(store.GetMap(100)->IsEmpty());
    // The count is of maps, not of words: "80" and the new "100".
    EXPECT_EQ(store.GetCount(), 2);
}

TEST_F(SegmentStoreTest, RefusesOtherClassesRepeatsAndCountsPastTheEnd)
{
    std::string otherClass = StoreBytes();
    // Replaces the name length and the 18-letter name, 20 bytes in all, with a length and name of
    // the same shape, so only the class differs.
    otherClass.replace(otherClass.find("CMapStringToString") - 2, 20, Word(14) + "CMapStringToOb");
    std::string tooMany = StoreBytes();
    // The low byte of the inner map's count, raised from 2 to 50 while only two pairs follow.
    tooMany[tooMany.find("CMapStringToString") + 18] = 50;
    // A second key whose value refers back to the first map.
    std::string repeated = StoreBytes();
    // Byte 4 is the low byte of the key count, so the file now claims two keys.
    repeated[4] = 2;
    repeated += Str("81") + Word(3);
    // The last case cuts the file at byte 30, inside the class name.
    for (const std::string& bytes : {otherClass, tooMany, repeated, StoreBytes().substr(0, 30)}) {
        const fs::path file = m_dir / "broken.bin";
        WriteBytes(file, bytes);
        CSegmentierungenStorage store;
        EXPECT_FALSE(store.OnOpenDocument(file.c_str(), FALSE));
        EXPECT_EQ(store.GetCount(), 0);
    }
}

TEST_F(SegmentStoreTest, InstalledCopyIsReadOnlyWhileTheUserHasNone)
{
    UseLibrary(Library::Missing);
    WriteBytes(m_dir / "install" / "Segmentdata.bin", StoreBytes());
    CAbstractTextCreator creator;
    // Without the library, LoadAPI returns 0 but still reads the installed copy; its two words are
    // the map's count.
    EXPECT_EQ(creator.LoadAPI(), 0);
    ASSERT_NE(creator.m_pUserSegmentMap, nullptr);
    EXPECT_EQ(creator.m_pUserSegmentMap->GetCount(), 2);
    creator.m_pUserSegmentMap->SetAt("haus", "haus");

    // Saved at unload although the library never came: the user's file, the installed copy kept.
    UnLoadHyphoraAPI();
    CSegmentierungenStorage read;
    ASSERT_TRUE(read.OnOpenDocument(UserFile().c_str(), FALSE));
    // The two installed words plus "haus".
    EXPECT_EQ(read.GetMap(80)->GetCount(), 3);
    EXPECT_EQ(ReadBytes(m_dir / "install" / "Segmentdata.bin"), StoreBytes());
}

TEST_F(SegmentStoreTest, BrokenUserFileIsMovedAsideNotOverwritten)
{
    UseLibrary(Library::Missing);
    WriteBytes(UserFile(), "broken");
    CAbstractTextCreator creator;
    creator.LoadAPI();
    EXPECT_TRUE(creator.m_pUserSegmentMap->IsEmpty());
    creator.m_pUserSegmentMap->SetAt("haus", "haus");
    UnLoadHyphoraAPI();
    // The unreadable file keeps its bytes under the ".broken" suffix, and the user's file then
    // starts from an empty map holding only the new word.
    EXPECT_EQ(ReadBytes(UserFile().string() + ".broken"), "broken");
    CSegmentierungenStorage read;
    ASSERT_TRUE(read.OnOpenDocument(UserFile().c_str(), FALSE));
    EXPECT_EQ(read.GetMap(80)->GetCount(), 1);
}

TEST_F(SegmentStoreTest, UnloadWithoutLoadSavesNothing)
{
    UnLoadHyphoraAPI();
    EXPECT_FALSE(fs::exists(UserFile()));
}

TEST_F(SegmentStoreTest, LibraryIsBoundOnlyWithItsRequiredEntryPoints)
{
    struct Case {
        Library library;
        int bound;
    };
    // The fake built without IsInitialized2 is not bound, although its other entry points exist.
    for (const Case c : {Case{Library::Missing, 0}, Case{Library::FakeWithoutIsInitialized, 0}, Case{Library::Fake, 1}}) {
        UseLibrary(c.library);
        CAbstractTextCreator creator;
        EXPECT_EQ(creator.LoadAPI(), c.bound);
        EXPECT_EQ(creator.GetApiLoaded(), c.bound);
        CString out;
        // Type -2 is not 0, so the fake joins syllables with '|' rather than '='.
        EXPECT_EQ(creator.GetWortSegmentierung2(out, "banane", -2), c.bound);
        if (c.bound) {
            EXPECT_EQ(out, "ba|na|ne");
        }
        // Unloading between cases keeps one case's binding out of the next.
        UnLoadHyphoraAPI();
    }
}

TEST_F(SegmentStoreTest, RegistryPathMustBeAStringWithItsZero)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications\\Probe"), ERROR_SUCCESS);
    struct Case {
        DWORD type;
        std::string data;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {REG_SZ, std::string("/opt/h\0", 7), "/opt/h"},
        {REG_EXPAND_SZ, std::string("$HOME/h\0", 8), "$HOME/h"},
        {REG_SZ, "/opt/h", ""},
        {REG_DWORD, std::string("\x01\x00\x00\x00", 4), ""},
        {REG_SZ, std::string(300, 'a') + '\0', ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RegSetValueEx(key.m_hKey, "Path", 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                                static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
        EXPECT_EQ(CAbstractTextCreator::GetHyphoraPathFromReg("Probe"), c.expected);
    }
}

} // namespace
