/*
 * Checks the GUID value type, the learner identity file built on it, the core exception and the
 * file-serialisation base. A 16-byte table, kSampleBytes, turned into a CGUID by Sample, is the
 * reference for the text form, the tag form, the raw archive bytes and the identity file. Golden
 * builds an identity file byte for byte, so loading can be compared field by field and storing can
 * be compared against the exact bytes. PatientFile gives each test an empty directory and removes
 * it afterwards. TextFile is a minimal serialisation subclass that can fail part way through a
 * save, used to show that failed opens and saves keep the old state.
 */
#include "core/classes/values/CoreException.h"
#include "core/classes/values/Guid.h"
#include "core/classes/values/PatientGUID.h"
#include "core/classes/values/StringEx.h"

#include "platform/base/Archive.h"
#include "platform/base/File.h"
#include "platform/base/MessageSink.h"

#include "core/tests/DocTestArchive.h"
#include "core/tests/TestDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace pellix::literals;
using pellix::doctest::ReadAll;
using pellix::doctest::WriteAll;

namespace {

// The bytes are copied straight into a GUID, so the registry text at 131 and the raw bytes
// archived at 198 both follow from this one table.
const uint8_t kSampleBytes[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                  0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

CGUID Sample()
{
    GUID guid;
    std::memcpy(&guid, kSampleBytes, 16);
    return CGUID(guid);
}

TEST(CGUIDText, RegistryFormAndParsing)
{
    const CGUID sample = Sample();
    // The registry form is 38 characters long: two braces, 32 upper-case hex digits and four
    // hyphens.
    EXPECT_EQ(sample.ConvertIDToString(), "{00112233-4455-6677-8899-AABBCCDDEEFF}");

    struct Case {
        const char* text;
        bool parses;
    };
    // Parsing accepts hyphens or none, lower-case digits and text after the closing brace. A
    // missing opening brace, a wrong or missing closing brace, a short string or an empty one all
    // parse to GUID_NULL.
    const Case cases[] = {
        {"{00112233-4455-6677-8899-AABBCCDDEEFF}", true},
        {"{00112233445566778899aabbccddeeff}", true},
        {"{00112233-4455-6677-8899-AABBCCDDEEFF}trailing", true},
        {"00112233-4455-6677-8899-AABBCCDDEEFF}", false},
        {"", false},
        {"{00112233-4455-6677-8899-AABBCCDDEEFF", false},
        {"{00112233-4455-6677-8899-AABBCCDDEEFF]", false},
        {"{0011", false},
        {"{", false},
    };
    for (const auto& c : cases) {
        const CGUID parsed{CString(c.text)};
        // The comparison operators return an int rather than a bool, so each result is compared
        // with 1 or 0.
        EXPECT_EQ(parsed == (c.parses ? static_cast<const GUID&>(sample) : GUID_NULL), 1) << c.text;
    }
}

TEST(CGUIDValue, ComparesCopiesAndCreates)
{
    const CGUID a = Sample();
    CGUID b;
    // A default-constructed CGUID equals GUID_NULL until it is assigned or created.
    EXPECT_EQ(b == GUID_NULL, 1);
    EXPECT_NE(b != a, 0);
    b = a;
    EXPECT_EQ(b == a, 1);
    EXPECT_EQ(b != a, 0);

    std::set<std::string> seen;
    // Each of the 50 new GUIDs must round-trip through its text form, and the set must end with 50
    // entries, so no two are equal.
    for (int i = 0; i < 50; ++i) {
        CGUID fresh;
        ASSERT_TRUE(fresh.CoCreateGuid());
        const CString text = fresh.ConvertIDToString();
        EXPECT_EQ(text.GetLength(), 38);
        EXPECT_EQ(CGUID(text) == fresh, 1);
        seen.insert(text.GetString());
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(CGUIDValue, TagDataCarriesTheRegistryForm)
{
    CStringEx text;
    // The closing tag is derived from the opening one, "<ID>" becoming "</ID>", and the GUID is
    // written in its registry form.
    text.AddTagData(Sample(), "<ID>", "");
    EXPECT_EQ(text, "<ID>{00112233-4455-6677-8899-AABBCCDDEEFF}</ID>");
    CGUID read;
    text.GetTagDataEx(read, "<ID>", "");
    EXPECT_EQ(read == Sample(), 1);
    CStringEx broken("<ID>nonsense</ID>");
    // `read` still holds the sample from the line before, so equality with GUID_NULL shows that
    // unparseable tag content resets the value instead of leaving it unchanged.
    broken.GetTagDataEx(read, "<ID>", "");
    EXPECT_EQ(read == GUID_NULL, 1);
}

TEST(CGUIDValue, ArchivesTheSixteenRawBytes)
{
    CMemFile file;
    {
        // Inner scope so this archive is closed before the file length is checked and before a
        // load archive is opened on the same file.
        CArchive ar(&file, CArchive::store);
        Sample().Serialize(ar);
        ar.Close();
    }
    // The archive holds only the 16 raw bytes in memory order, with no length or type prefix.
    ASSERT_EQ(file.GetLength(), 16u);
    EXPECT_EQ(std::memcmp(file.GetData(), kSampleBytes, 16), 0);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CGUID read;
    read.Serialize(ar);
    EXPECT_EQ(read == Sample(), 1);
}

// --- The learner identity file -------------------------------------------------------------

class PatientFile : public ::testing::Test {
protected:
    // Removes the directory before creating it, so files left by an earlier run cannot affect the
    // test.
    void SetUp() override
    {
        m_dir = UniqueTestDir("patientguid");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "patientident.id").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The file as the Windows edition writes it: created 2023-03-15 12:00, text "Anna".
    static Bytes Golden()
    {
        // The first byte is the length 11 of the version text that follows, so the header is 12
        // bytes. The 16 GUID bytes, 8 further bytes, the 8-byte double and the length-prefixed
        // text "Anna" follow, 49 bytes in all.
        Bytes bytes = {11, 'P', 'a', 't', ' ', 'I', 'D', ' ', 'V', '1', '.', '0'};
        bytes.insert(bytes.end(), kSampleBytes, kSampleBytes + 16);
        bytes.insert(bytes.end(), {1, 0, 0, 0, 0, 0, 0, 0});
        // The fraction .5 is half a day, which is why the loaded creation time has wHour 12.
        const double date = 45000.5;
        uint8_t raw[8];
        std::memcpy(raw, &date, 8);
        bytes.insert(bytes.end(), raw, raw + 8);
        bytes.insert(bytes.end(), {4, 'A', 'n', 'n', 'a'});
        return bytes;
    }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(PatientFile, GoldenFileLoadsAndStoresByteForByte)
{
    WriteAll(m_path, Golden());
    CPatientGUID patient;
    // Loading restores the GUID, the text and the creation time from the golden bytes.
    ASSERT_TRUE(patient.Load(m_path.c_str(), TRUE));
    EXPECT_EQ(patient == Sample(), 1);
    EXPECT_EQ(patient.m_strText, "Anna");
    const SYSTEMTIME& created = patient.GetErstellungsdatum();
    EXPECT_EQ(created.wYear, 2023);
    EXPECT_EQ(created.wMonth, 3);
    EXPECT_EQ(created.wDay, 15);
    EXPECT_EQ(created.wHour, 12);

    // Storing keeps the creation date, so the file comes back unchanged.
    const std::string copy = (m_dir / "copy.id").string();
    // Storing to a second path must reproduce the 49 golden bytes exactly, so no field may be
    // re-stamped or reordered on save.
    ASSERT_TRUE(patient.OnSaveDocument(copy.c_str(), FALSE));
    EXPECT_EQ(ReadAll(copy), Golden());
}

TEST_F(PatientFile, ANewIdentityGetsTheCurrentTimeOnce)
{
    // A new identity has no creation time until it is saved. Saving stamps the current time, and
    // loading and copying must keep it to the second.
    CPatientGUID patient(Sample());
    patient.m_strText = "Ben";
    ASSERT_TRUE(patient.OnSaveDocument(m_path.c_str(), FALSE));
    const SYSTEMTIME first = patient.GetErstellungsdatum();
    EXPECT_GE(first.wYear, 2024);

    CPatientGUID loaded;
    ASSERT_TRUE(loaded.Load(m_path.c_str(), FALSE));
    EXPECT_EQ(loaded == patient, 1);
    EXPECT_EQ(loaded.m_strText, "Ben");
    EXPECT_EQ(loaded.GetErstellungsdatum().wYear, first.wYear);
    EXPECT_EQ(loaded.GetErstellungsdatum().wSecond, first.wSecond);

    CPatientGUID copy(loaded);
    EXPECT_EQ(copy.m_strText, "Ben");
    // Compares the whole SYSTEMTIME bytewise, so the copy constructor must carry every field of
    // the date, not only the ones checked above.
    EXPECT_EQ(std::memcmp(&copy.GetErstellungsdatum(), &loaded.GetErstellungsdatum(), sizeof(SYSTEMTIME)), 0);
}

TEST_F(PatientFile, BrokenFilesFailAndChangeNothing)
{
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scope(&sink);

    Bytes wrongVersion = Golden();
    // Index 11 is the last character of the version text, one length byte followed by eleven
    // characters, so this changes the file's version text.
    wrongVersion[11] = '1'; // "Pat ID V1.1"
    WriteAll(m_path, wrongVersion);
    CPatientGUID patient(Sample());
    patient.m_strText = "bleibt";
    EXPECT_FALSE(patient.Load(m_path.c_str(), FALSE));
    // Even with reporting off, a format error sets the error text and shows one error box. The OS
    // error stays 0 because the file itself opened.
    EXPECT_EQ(patient.m_strLastError, "Ungültiges Dateiformat"_cp1252);
    EXPECT_EQ(patient.GetOsError(), 0);
    EXPECT_EQ(patient.m_strText, "bleibt");
    // wYear 0 shows that a failed load does not set the creation time of this not yet saved
    // identity.
    EXPECT_EQ(patient.GetErstellungsdatum().wYear, 0);
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].text, "Ungültiges Dateiformat"_cp1252);
    EXPECT_EQ(sink.shown()[0].type, MB_ICONERROR);

    Bytes truncated = Golden();
    // Twenty bytes is the 12-byte header plus half the GUID. The load must fail without
    // overwriting either the GUID or the text.
    truncated.resize(20);
    WriteAll(m_path, truncated);
    EXPECT_FALSE(patient.Load(m_path.c_str(), FALSE));
    EXPECT_EQ(patient == Sample(), 1);
    EXPECT_EQ(patient.m_strText, "bleibt");

    // The file is closed again after a failed load.
    EXPECT_TRUE(fs::remove(m_path));

    // Cleared so the following checks count only the messages from loading a file that does not
    // exist.
    sink.Clear();
    EXPECT_FALSE(patient.Load(m_path.c_str(), FALSE));
    // A missing file is reported only when the second argument is TRUE, unlike the format errors
    // above.
    EXPECT_TRUE(sink.shown().empty()); // missing, not asked to report it
    EXPECT_FALSE(patient.Load(m_path.c_str(), TRUE));
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].text, "Dieser Datenträger enthält keine Schülerdaten oder ist beschädigt."_cp1252);
}

// --- The core exception and the file-serialisation base ------------------------------------

TEST(CCoreExceptionTest, MessageIsCutToTheBuffer)
{
    // CStringEx built from this id yields the same format-error text as the failed identity loads.
    CCoreException e(CStringEx(27007u));
    char small[5];
    // A 5-byte buffer takes four characters and the terminator: the message is cut, not refused,
    // and the call still returns TRUE.
    EXPECT_TRUE(e.GetErrorMessage(small, sizeof small));
    EXPECT_STREQ(small, "Ung\xFC");
    char large[40];
    EXPECT_TRUE(e.GetErrorMessage(large, sizeof large));
    EXPECT_EQ(CString(large), "Ungültiges Dateiformat"_cp1252);
    // The platform's own query answers with the message too.
    const CException& base = e;
    // Read through a CException reference, the base query returns the same text, so the message is
    // visible without knowing the derived type.
    EXPECT_EQ(base.GetErrorMessage(), "Ungültiges Dateiformat"_cp1252);
    EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_STREQ(e.GetRuntimeClass()->m_lpszClassName, "CCoreException");
}

// Stores its text; fails on request after writing part of it.
class TextFile : public CAbstractFileSerialization {
public:
    // Counts each call, writes the text before any failure, and throws a heap-allocated
    // CCoreException after that partial write when failStore is set.
    void Serialize(CArchive& ar) override
    {
        ++calls;
        if (ar.IsStoring()) {
            ar << text;
            if (failStore)
                throw new CCoreException(CString("Speichern abgebrochen"));
        } else {
            ar >> text;
        }
    }
    using CAbstractFileSerialization::MakeProofPath;

    CString text;
    bool failStore = false;
    // Number of Serialize calls, used to show that opening an empty file never reaches Serialize.
    int calls = 0;
};

TEST(FileSerialization, EmptyAndMissingFiles)
{
    const fs::path dir = UniqueTestDir("fileser");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "empty.txt").close();

    TextFile doc;
    // A zero-length file opens successfully without serialising, so `text` keeps its value.
    EXPECT_TRUE(doc.OnOpenDocument((dir / "empty.txt").c_str(), FALSE));
    EXPECT_EQ(doc.calls, 0);

    EXPECT_FALSE(doc.OnOpenDocument((dir / "missing.txt").c_str(), FALSE));
    // A missing file fails, and both the OS error code and a non-empty error text are kept for the
    // caller.
    EXPECT_EQ(doc.GetOsError(), 2);
    EXPECT_FALSE(doc.GetLastErrorText().IsEmpty());
    fs::remove_all(dir);
}

TEST(FileSerialization, AFailingSaveKeepsTheOldFile)
{
    const fs::path dir = UniqueTestDir("fileser-save");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "doc.bin").string();

    TextFile doc;
    doc.text = "erste Fassung";
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str(), FALSE));
    const Bytes first = ReadAll(path);

    doc.text = "zweite Fassung";
    doc.failStore = true;
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str(), FALSE));
    // The failure text is the message of the exception thrown inside Serialize.
    EXPECT_EQ(doc.GetLastErrorText(), "Speichern abgebrochen");
    // The file on disk still holds the first version byte for byte, although Serialize had already
    // written the new text before it threw.
    EXPECT_EQ(ReadAll(path), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1); // no temporary left behind

    TextFile reread;
    ASSERT_TRUE(reread.OnOpenDocument(path.c_str(), FALSE));
    EXPECT_EQ(reread.text, "erste Fassung");

    // A save into directories that do not exist fails rather than creating them.
    EXPECT_FALSE(doc.OnSaveDocument((dir / "no" / "such" / "doc.bin").c_str(), FALSE));

    // A save through a link writes the file it points to and keeps the link and the permissions.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(path, dir / "link.bin");
    doc.failStore = false;
    doc.text = "dritte Fassung";
    ASSERT_TRUE(doc.OnSaveDocument((dir / "link.bin").c_str(), FALSE));
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(reread.OnOpenDocument(path.c_str(), FALSE));
    EXPECT_EQ(reread.text, "dritte Fassung");
    fs::remove_all(dir);
}

TEST(FileSerialization, MakeProofPathCleansDoubledBackslashes)
{
    // Doubled backslashes inside a path are reduced to one, while the leading pair of a server
    // path is kept, and forward-slash paths pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Texte\\\\Buch.book", "C:\\Texte\\Buch.book"},
        {"\\\\Server\\Freigabe\\a.book", "\\\\Server\\Freigabe\\a.book"},
        {"\\\\Server\\\\Freigabe", "\\\\Server\\Freigabe"},
        {"/home/a.book", "/home/a.book"},
    };
    for (const auto& [in, out] : cases) {
        CString path(in);
        TextFile::MakeProofPath(path);
        EXPECT_EQ(path, out) << in;
    }
}

} // namespace
