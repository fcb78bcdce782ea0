/*
 * Tests the text-file registry. RegistryStore keeps the user, machine and overlay hives in files
 * named by HiveFiles, and the Reg... functions and CRegKey reach it through the store installed by
 * SetDefaultStore. The fixture makes a temporary folder for each test and installs a store on it.
 * Calling Install again builds a new store on the same files, which must then read everything back
 * from disk as another process would. The tests cover value types and sizes, names matched without
 * regard to case, enumeration and key info, deletion, the layers of package defaults,
 * administrator file and user overlay, concurrent writers, broken lines and the nesting limit.
 */
#include "platform/base/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pellix::registry::HiveFiles;
using pellix::registry::RegistryStore;

// Several tests open this key in another case, which works because key names match without regard
// to case.
const char kApp[] = "SOFTWARE\\Vendor\\Pellix";

// Reads the whole file as text, for comparing file contents before and after writes.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text is on disk when the
    // call returns.
    std::ofstream(path) << text;
}

// Each test gets its own hive folder and installs a store on it for the Reg... calls.
class RegistryTest : public testing::Test {
protected:
    // Only the test folder is made here. The etc and config subfolders are made by a test or by
    // the store when it writes.
    void SetUp() override
    {
        char tmpl[] = "/tmp/pellix-registry-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        Install(1);
    }
    void TearDown() override
    {
        // Dropping the store before the folder goes means no later test meets a default store
        // whose files are gone.
        pellix::registry::SetDefaultStore(nullptr);
        std::string cmd = "rm -rf '" + m_dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Paths mirror an installation: etc for the administrator's machine file, config for the
    // user's and overlay files. machineWritable is 1 for a writable machine file and 0 for one the
    // user cannot write. One test passes -1, where writes must still reach only the overlay.
    HiveFiles Files(int machineWritable) const
    {
        HiveFiles f;
        f.machine = m_dir + "/etc/machine.reg";
        f.overlay = m_dir + "/config/machine-overlay.reg";
        f.user = m_dir + "/config/user.reg";
        f.machineWritable = machineWritable;
        return f;
    }
    void Install(int machineWritable)
    {
        // Replacing the default store drops the old one together with anything it held only in
        // memory.
        pellix::registry::SetDefaultStore(std::make_unique<RegistryStore>(Files(machineWritable)));
    }
    std::string m_dir;
};

TEST_F(RegistryTest, EveryTypeRoundTripsThroughTheFile)
{
    CRegKey key;
    DWORD disposition = 0;
    // The full Create form reports through disposition whether the key was made new or already
    // existed.
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kApp, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const BYTE binary[] = {0x00, 0x7F, 0xFF, 0x0A};
    // Bytes above 0x7F, quotes, a backslash and a newline must all survive the trip through the
    // text file unchanged.
    const char latin[] = "Pr\xFC" "fung \"1\" \\ \x80 \x81\nzwei";
    ASSERT_EQ(key.SetStringValue("Text", latin), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("Expand", "%HOME%/x", REG_EXPAND_SZ), ERROR_SUCCESS);
    // The literal holds two strings, each ending in a zero. The literal's own terminator adds the
    // last zero that ends the list, giving 11 bytes.
    ASSERT_EQ(key.SetMultiStringValue("Multi", "eins\0zwei\0"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue("Number", 0xDEADBEEF), ERROR_SUCCESS);
    ASSERT_EQ(key.SetQWORDValue("Big", 0x0102030405060708ull), ERROR_SUCCESS);
    ASSERT_EQ(key.SetBinaryValue("Raw", binary, sizeof binary), ERROR_SUCCESS);
    // Three bytes of REG_SZ data without a terminator, kept exactly as given.
    ASSERT_EQ(key.SetValue("NoTerminator", REG_SZ, "abc", 3), ERROR_SUCCESS);
    // A null name sets the key's default value, which the file shows as @.
    ASSERT_EQ(key.SetStringValue(nullptr, "default"), ERROR_SUCCESS);
    key.Close();

    // A fresh store (another process) reads the file back.
    Install(1);
    // Opened in another case through a fresh store, so the values must come from the file.
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "software\\VENDOR\\pellix", KEY_READ), ERROR_SUCCESS);
    char buf[100];
    ULONG chars = sizeof buf;
    // The count is in characters. On return it includes the terminator, so it equals sizeof latin.
    ASSERT_EQ(key.QueryStringValue("text", buf, &chars), ERROR_SUCCESS);
    EXPECT_STREQ(buf, latin);
    EXPECT_EQ(chars, sizeof latin);
    chars = sizeof buf;
    ASSERT_EQ(key.QueryStringValue("Expand", buf, &chars), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "%HOME%/x"); // never expanded
    chars = sizeof buf;
    ASSERT_EQ(key.QueryMultiStringValue("Multi", buf, &chars), ERROR_SUCCESS);
    // The size covers both strings, their zeros and the final zero: 5 + 5 + 1 = 11 bytes.
    EXPECT_EQ(std::string(buf, chars), std::string("eins\0zwei\0\0", 11));
    DWORD number = 0;
    ASSERT_EQ(key.QueryDWORDValue("Number", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 0xDEADBEEFu);
    ULONGLONG big = 0;
    ASSERT_EQ(key.QueryQWORDValue("Big", big), ERROR_SUCCESS);
    EXPECT_EQ(big, 0x0102030405060708ull);
    BYTE raw[8];
    ULONG bytes = sizeof raw;
    ASSERT_EQ(key.QueryBinaryValue("Raw", raw, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), bytes), std::string(reinterpret_cast<const char*>(binary), 4));
    DWORD type = 0;
    bytes = sizeof raw;
    // The untyped query hands back the 3 bytes exactly as stored, with no terminator added.
    ASSERT_EQ(key.QueryValue("NoTerminator", &type, raw, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(bytes, 3u);
    // The typed query insists on the terminator.
    chars = sizeof buf;
    EXPECT_EQ(key.QueryStringValue("NoTerminator", buf, &chars), ERROR_INVALID_DATA);
    chars = sizeof buf;
    // An empty name reaches the same default value that a null name set.
    ASSERT_EQ(key.QueryStringValue("", buf, &chars), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "default");

    // The file is text a person can read.
    const std::string text = ReadFile(m_dir + "/config/user.reg");
    EXPECT_NE(text.find("[SOFTWARE\\Vendor\\Pellix]"), std::string::npos);
    // DWORDs are written as eight lower-case hex digits after dword:.
    EXPECT_NE(text.find("\"Number\"=dword:deadbeef"), std::string::npos);
    EXPECT_NE(text.find("@=\"default\""), std::string::npos);
    EXPECT_NE(text.find("Pr\xC3\xBC" "fung"), std::string::npos); // UTF-8 in the file
}

TEST_F(RegistryTest, SizesAndShortBuffers)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kApp), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("Path", "/opt/pellix"), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueEx(key, "Path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // /opt/pellix has 11 characters, and the terminator makes 12 bytes.
    EXPECT_EQ(size, 12u); // terminator included
    char small[4] = {'x', 'x', 'x', 'x'};
    size = sizeof small;
    // A buffer that is too small gives ERROR_MORE_DATA with the size needed, and nothing is
    // written into it.
    EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, &type, reinterpret_cast<LPBYTE>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(small[0], 'x'); // nothing written
    // A data buffer without a size pointer is refused outright.
    EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, &type, reinterpret_cast<LPBYTE>(small), nullptr),
              ERROR_INVALID_PARAMETER);

    ULONG chars = 5;
    EXPECT_EQ(key.QueryStringValue("Path", small, &chars), ERROR_MORE_DATA);
    EXPECT_EQ(chars, 12u);
    chars = 0;
    // A null buffer only asks for the size, which succeeds and reports 12.
    EXPECT_EQ(key.QueryStringValue("Path", nullptr, &chars), ERROR_SUCCESS);
    EXPECT_EQ(chars, 12u);
}

TEST_F(RegistryTest, OnlyTheStatedTypeCounts)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kApp), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("Str", "a rather long text value"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue("Num", 7), ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue("ShortDword", REG_DWORD, "\x01\x02", 2), ERROR_SUCCESS);

    // Each typed query checks the stored type and length before writing out. A string, and a
    // REG_DWORD only 2 bytes long, are both refused, and dw keeps its 42.
    DWORD dw = 42;
    EXPECT_EQ(key.QueryDWORDValue("Str", dw), ERROR_INVALID_DATA);
    EXPECT_EQ(key.QueryDWORDValue("ShortDword", dw), ERROR_INVALID_DATA);
    EXPECT_EQ(dw, 42u);
    char buf[64];
    ULONG n = sizeof buf;
    // A DWORD is no string, a REG_SZ is neither multi-string nor binary, and a DWORD is no QWORD.
    // Each mismatch gives ERROR_INVALID_DATA.
    EXPECT_EQ(key.QueryStringValue("Num", buf, &n), ERROR_INVALID_DATA);
    n = sizeof buf;
    EXPECT_EQ(key.QueryMultiStringValue("Str", buf, &n), ERROR_INVALID_DATA);
    n = sizeof buf;
    EXPECT_EQ(key.QueryBinaryValue("Str", buf, &n), ERROR_INVALID_DATA);
    ULONGLONG q = 0;
    EXPECT_EQ(key.QueryQWORDValue("Num", q), ERROR_INVALID_DATA);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreAbsent)
{
    CRegKey key;
    // Nothing exists in the machine hive yet, so the open fails and leaves the handle null.
    EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, kApp, KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.m_hKey, nullptr);
    // h starts non-null to show that a failed open clears it.
    HKEY h = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Nothing\\Here", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, nullptr);

    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kApp), ERROR_SUCCESS);
    DWORD dw = 5;
    EXPECT_EQ(key.QueryDWORDValue("Missing", dw), ERROR_FILE_NOT_FOUND);
    // A missing value leaves the output untouched.
    EXPECT_EQ(dw, 5u);
    DWORD size = 0;
    // A key without a default value reports it missing like any other value.
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND); // no default
    EXPECT_EQ(key.DeleteValue("Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.DeleteSubKey("Missing"), ERROR_FILE_NOT_FOUND);
    // A handle value that was never returned by an open is refused.
    EXPECT_EQ(RegQueryValueEx(reinterpret_cast<HKEY>(0x12345), "x", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);

    // A read-only handle cannot write; reopening an existing key reports it.
    CRegKey reader;
    ASSERT_EQ(reader.Open(HKEY_CURRENT_USER, kApp, KEY_READ), ERROR_SUCCESS);
    // A KEY_READ handle refuses writes even though the key exists.
    EXPECT_EQ(reader.SetDWORDValue("x", 1), ERROR_ACCESS_DENIED);
    DWORD disposition = 0;
    CRegKey again;
    // KEY_WOW64_32KEY is accepted among the access flags, and the different case still finds the
    // key made above.
    ASSERT_EQ(again.Create(HKEY_CURRENT_USER, "software\\vendor\\PELLIX", nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

TEST_F(RegistryTest, EnumerationAndInfo)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kApp), ERROR_SUCCESS);
    // Created in mixed case and out of order. Enumeration returns them sorted without regard to
    // case.
    for (const char* sub : {"zeta", "Alpha", "beta"})
        ASSERT_EQ(CRegKey().Create(key, sub), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue("second", 2), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("first-but-longer", "abcdef"), ERROR_SUCCESS);

    std::vector<std::string> keys;
    char name[64];
    for (DWORD i = 0;; ++i) {
        DWORD len = sizeof name;
        const LONG r = key.EnumKey(i, name, &len);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        // On success len holds the name length without the terminator.
        EXPECT_EQ(len, std::strlen(name));
        keys.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "zeta"}));

    DWORD len = 3;
    // Three characters cannot hold Alpha plus its terminator.
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    std::vector<std::string> values;
    for (DWORD i = 0;; ++i) {
        DWORD nameLen = sizeof name, type = 0, size = 0;
        const LONG r = RegEnumValue(key, i, name, &nameLen, nullptr, &type, nullptr, &size);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        values.push_back(std::string(name) + ":" + std::to_string(type) + ":" + std::to_string(size));
    }
    // Values come back in the order they were set, not sorted. Type 4 is REG_DWORD with 4 bytes,
    // and type 1 is REG_SZ with 6 characters plus the terminator, 7 bytes.
    EXPECT_EQ(values, (std::vector<std::string>{"second:4:4", "first-but-longer:1:7"}));

    DWORD subKeys = 0, maxSub = 0, count = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &count, &maxName, &maxData,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    // maxSub is the longest sub-key name, Alpha at 5 characters. maxName is first-but-longer at
    // 16, and maxData is that string's 7 bytes.
    EXPECT_EQ(maxSub, 5u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(maxName, 16u);
    EXPECT_EQ(maxData, 7u);
}

TEST_F(RegistryTest, DeletingKeys)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kApp), ERROR_SUCCESS);
    CRegKey box;
    ASSERT_EQ(box.Create(key, "MessageBoxDontShow\\Nested"), ERROR_SUCCESS);
    ASSERT_EQ(box.SetDWORDValue("1234", 0), ERROR_SUCCESS);
    ASSERT_EQ(CRegKey().Create(key, "Other"), ERROR_SUCCESS);

    // A key with sub-keys is refused by the plain delete.
    EXPECT_EQ(key.DeleteSubKey("MessageBoxDontShow"), ERROR_ACCESS_DENIED);
    // RecurseDeleteKey removes the key and everything below it, found by name in any case.
    EXPECT_EQ(key.RecurseDeleteKey("messageboxdontshow"), ERROR_SUCCESS);
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyEx(key, "MessageBoxDontShow", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    // The open handle below the deleted key now fails.
    EXPECT_EQ(box.SetDWORDValue("x", 1), ERROR_KEY_DELETED);
    // Other has no sub-keys, so the plain delete succeeds.
    EXPECT_EQ(key.DeleteSubKey("Other"), ERROR_SUCCESS);

    // RegDeleteTree without a sub-key empties the key and keeps it.
    ASSERT_EQ(CRegKey().Create(key, "A\\B"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue("v", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTree(key, nullptr), ERROR_SUCCESS);
    // Starting at 9 shows the call really wrote both counts.
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys + values, 0u);
    ASSERT_EQ(CRegKey().Create(key, "C\\D"), ERROR_SUCCESS);
    // With a sub-key name the whole sub-tree goes, D included, and the key itself with it.
    EXPECT_EQ(RegDeleteTree(key, "C"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(key, "C", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, AnInstallationsRegistrationsLieUnderTheAdministratorsValues)
{
    // What the package registered, the administrator's file over it; both writable here (root),
    // and still neither is written.
    ::mkdir((m_dir + "/etc").c_str(), 0755);
    ::mkdir((m_dir + "/lib").c_str(), 0755);
    // The package's file holds two values and a Codecs sub-key, the lowest layer.
    WriteFile(m_dir + "/lib/machine.reg", "PellixRegistry 1\n"
                                          "[SOFTWARE\\Vendor\\Pellix]\n"
                                          "\"Mikrofon\"=\"Package\"\n"
                                          "\"Filter\"=\"onset\"\n"
                                          "[SOFTWARE\\Vendor\\Pellix\\Codecs]\n"
                                          "\"mp3\"=dword:00000001\n");
    // The administrator's file overrides Mikrofon only.
    WriteFile(m_dir + "/etc/machine.reg", "PellixRegistry 1\n"
                                          "[SOFTWARE\\Vendor\\Pellix]\n"
                                          "\"Mikrofon\"=\"Admin\"\n");
    HiveFiles files = Files(-1);
    // machineDefaults adds the package's file beneath the administrator's.
    files.machineDefaults = m_dir + "/lib/machine.reg";
    pellix::registry::SetDefaultStore(std::make_unique<RegistryStore>(files));
    const std::string adminBefore = ReadFile(m_dir + "/etc/machine.reg");
    const std::string packageBefore = ReadFile(m_dir + "/lib/machine.reg");

    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kApp, KEY_ALL_ACCESS), ERROR_SUCCESS);
    char buf[64];
    ULONG n = sizeof buf;
    ASSERT_EQ(key.QueryStringValue("Mikrofon", buf, &n), ERROR_SUCCESS);
    // The administrator's value wins. Filter and the Codecs key come through from the package
    // because the administrator's file lacks them.
    EXPECT_STREQ(buf, "Admin");
    n = sizeof buf;
    ASSERT_EQ(key.QueryStringValue("Filter", buf, &n), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "onset");
    CRegKey codecs;
    ASSERT_EQ(codecs.Open(key, "Codecs", KEY_READ), ERROR_SUCCESS);

    // The write goes to the overlay, which then wins over both files.
    ASSERT_EQ(key.SetStringValue("Mikrofon", "USB headset"), ERROR_SUCCESS);
    n = sizeof buf;
    ASSERT_EQ(key.QueryStringValue("Mikrofon", buf, &n), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "USB headset");
    // Both machine files must be byte for byte what they were before the write.
    EXPECT_EQ(ReadFile(m_dir + "/etc/machine.reg"), adminBefore);
    EXPECT_EQ(ReadFile(m_dir + "/lib/machine.reg"), packageBefore);
    EXPECT_NE(ReadFile(m_dir + "/config/machine-overlay.reg").find("USB headset"), std::string::npos);
}

TEST_F(RegistryTest, AnAdministratorsKeysThatThePackageLacksAreAllFoundUnderTheirOwnNames)
{
    // An upgrade: the package keeps one registration, the administrator's file still has it from
    // the version before and has several keys beside it, at more than one level, that the
    // package's file lacks. Laying one over the other inserts keys between those already there.
    ::mkdir((m_dir + "/etc").c_str(), 0755);
    ::mkdir((m_dir + "/lib").c_str(), 0755);
    // The package's file has one deep key. The administrator's file repeats it and adds keys that
    // sort before, between and after it at several depths, all of which must stay reachable.
    WriteFile(m_dir + "/lib/machine.reg", "PellixRegistry 1\n"
                                          "[SOFTWARE\\Classes\\CLSID\\{6C1B}\\InprocServer32]\n"
                                          "@=\"package\"\n");
    WriteFile(m_dir + "/etc/machine.reg", "PellixRegistry 1\n"
                                          "[SOFTWARE\\Classes\\CLSID\\{6C1B}\\InprocServer32]\n"
                                          "@=\"admin\"\n"
                                          "[SOFTWARE\\Alpha\\One]\n\"v\"=\"a1\"\n"
                                          "[SOFTWARE\\Alpha\\Two]\n\"v\"=\"a2\"\n"
                                          "[SOFTWARE\\Beta]\n\"v\"=\"b\"\n"
                                          "[SOFTWARE\\Morvath Applications\\Pellix]\n"
                                          "\"DocumentPath\"=\"/srv/schule\"\n"
                                          "[SOFTWARE\\Zeta\\Inner\\Deep]\n\"v\"=\"z\"\n");
    HiveFiles files = Files(0);
    files.machineDefaults = m_dir + "/lib/machine.reg";
    // A store used directly, without installing it as the default.
    RegistryStore store(files);

    const struct {
        const char* key;
        const char* value;
        const char* expected;
    } cases[] = {
        {"SOFTWARE\\Classes\\CLSID\\{6C1B}\\InprocServer32", "", "admin"},
        {"SOFTWARE\\Alpha\\One", "v", "a1"},
        {"SOFTWARE\\Alpha\\Two", "v", "a2"},
        {"SOFTWARE\\Beta", "v", "b"},
        {"SOFTWARE\\Morvath Applications\\Pellix", "DocumentPath", "/srv/schule"},
        {"SOFTWARE\\Zeta\\Inner\\Deep", "v", "z"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels any failure in this iteration with its key.
        SCOPED_TRACE(c.key);
        pellix::registry::ValueData out;
        // An empty value name reads the default value, written as @ in the file.
        ASSERT_EQ(store.QueryValue(pellix::registry::Hive::LocalMachine, c.key, c.value, &out), ERROR_SUCCESS);
        std::string text(out.data.begin(), out.data.end());
        // Strips the trailing zeros of the REG_SZ data so only the text is compared.
        text.erase(text.find_last_not_of('\0') + 1);
        EXPECT_EQ(text, c.expected);
    }
}

// A pipe where the installation's or the administrator's file should be (a shared installation
// folder) is no file: it is passed over at once, never waited on for a writer.
TEST_F(RegistryTest, APipeInPlaceOfAMachineFileIsPassedOver)
{
    ::mkdir((m_dir + "/etc").c_str(), 0755);
    ::mkdir((m_dir + "/lib").c_str(), 0755);
    // Both machine files are FIFOs, which a plain open for reading would block on. The query must
    // return without waiting and without finding the value.
    ASSERT_EQ(::mkfifo((m_dir + "/etc/machine.reg").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((m_dir + "/lib/machine.reg").c_str(), 0644), 0);
    HiveFiles files = Files(0);
    files.machineDefaults = m_dir + "/lib/machine.reg";
    RegistryStore store(files);
    pellix::registry::ValueData out;
    EXPECT_NE(store.QueryValue(pellix::registry::Hive::LocalMachine, "SOFTWARE\\Beta", "v", &out), ERROR_SUCCESS);
}

TEST_F(RegistryTest, MachineWritesOfANormalUserGoToTheOverlay)
{
    // The administrator's file, not writable for the user.
    ::mkdir((m_dir + "/etc").c_str(), 0755);
    // dword:00003e80 is read back below as 16000.
    WriteFile(m_dir + "/etc/machine.reg", "PellixRegistry 1\n"
                                          "[SOFTWARE\\Vendor\\Pellix]\n"
                                          "\"Mikrofon\"=\"Admin's choice\"\n"
                                          "\"SamplesPerSec\"=dword:00003e80\n");
    // The machine file is not writable for this store, so machine writes go to the overlay.
    Install(0);
    const std::string machineBefore = ReadFile(m_dir + "/etc/machine.reg");

    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kApp, KEY_ALL_ACCESS), ERROR_SUCCESS);
    char buf[64];
    ULONG n = sizeof buf;
    ASSERT_EQ(key.QueryStringValue("Mikrofon", buf, &n), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "Admin's choice");

    ASSERT_EQ(key.SetStringValue("Mikrofon", "USB headset"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue("ASRMicGain", 80), ERROR_SUCCESS);
    CRegKey dic;
    // New machine sub-keys go to the overlay too, nested two levels deep.
    ASSERT_EQ(dic.Create(key, "Hyphora\\DIC"), ERROR_SUCCESS);
    ASSERT_EQ(dic.SetDWORDValue("de_DE", 1), ERROR_SUCCESS);
    // After all three writes the administrator's file is unchanged.
    EXPECT_EQ(ReadFile(m_dir + "/etc/machine.reg"), machineBefore);

    // Another store on the same files sees the user's values over the administrator's.
    Install(0);
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kApp, KEY_READ), ERROR_SUCCESS);
    n = sizeof buf;
    ASSERT_EQ(key.QueryStringValue("Mikrofon", buf, &n), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "USB headset");
    DWORD dw = 0;
    ASSERT_EQ(key.QueryDWORDValue("SamplesPerSec", dw), ERROR_SUCCESS);
    EXPECT_EQ(dw, 16000u);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    // Mikrofon, SamplesPerSec and ASRMicGain make 3: the overlay's Mikrofon replaces the
    // administrator's instead of adding a second entry.
    EXPECT_EQ(values, 3u); // Mikrofon once
    // The sub-key made through the overlay is visible to a new store.
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Pellix\\Hyphora\\DIC", KEY_READ), ERROR_SUCCESS);

    // The user's own value can go; the administrator's stays.
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kApp), ERROR_SUCCESS);
    EXPECT_EQ(key.DeleteValue("ASRMicGain"), ERROR_SUCCESS);
    // A value that exists only in the administrator's file cannot be deleted through the overlay
    // and stays readable.
    EXPECT_EQ(key.DeleteValue("SamplesPerSec"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key.QueryDWORDValue("SamplesPerSec", dw), ERROR_SUCCESS);

    // With a writable machine file the value lands there and the older overlay value goes.
    Install(1);
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kApp), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("Mikrofon", "Line in"), ERROR_SUCCESS);
    n = sizeof buf;
    ASSERT_EQ(key.QueryStringValue("Mikrofon", buf, &n), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "Line in");
    // The new value is found in the administrator's file itself.
    EXPECT_NE(ReadFile(m_dir + "/etc/machine.reg").find("Line in"), std::string::npos);
}

TEST_F(RegistryTest, TwoStoresOnTheSameFilesSeeEachOthersWrites)
{
    RegistryStore first(Files(1));
    RegistryStore second(Files(1));
    using pellix::registry::Hive;
    // Two stores on one set of files. Each must reread them, since second writes into the key that
    // first made and first then reads what second wrote.
    ASSERT_EQ(first.CreateKey(Hive::CurrentUser, kApp, nullptr), ERROR_SUCCESS);
    const char text[] = "C:\\Homework\\a.hal";
    ASSERT_EQ(second.SetValue(Hive::CurrentUser, kApp, "HaToOpen", REG_SZ, reinterpret_cast<const BYTE*>(text),
                              sizeof text),
              ERROR_SUCCESS);
    pellix::registry::ValueData v;
    // Value names match without regard to case.
    ASSERT_EQ(first.QueryValue(Hive::CurrentUser, kApp, "hatoopen", &v), ERROR_SUCCESS);
    // sizeof text includes the terminator, and so does the stored data.
    EXPECT_EQ(std::string(v.data.begin(), v.data.end()), std::string(text, sizeof text));

    // Read-modify-write: each keeps the other's value.
    const DWORD one = 1, two = 2;
    // Each store sets its own value after the other's writes. Neither write may drop what the
    // other stored.
    ASSERT_EQ(first.SetValue(Hive::CurrentUser, kApp, "A", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(second.SetValue(Hive::CurrentUser, kApp, "B", REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(first.QueryValue(Hive::CurrentUser, kApp, "B", &v), ERROR_SUCCESS);
    EXPECT_EQ(second.QueryValue(Hive::CurrentUser, kApp, "A", &v), ERROR_SUCCESS);
    ASSERT_EQ(first.DeleteValue(Hive::CurrentUser, kApp, "HaToOpen"), ERROR_SUCCESS);
    // A delete through one store is seen by the other.
    EXPECT_EQ(second.QueryValue(Hive::CurrentUser, kApp, "HaToOpen", &v), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesLoseNothing)
{
    using pellix::registry::Hive;
    // The key exists before the fork, so both processes only add values to it.
    RegistryStore(Files(1)).CreateKey(Hive::CurrentUser, kApp, nullptr);
    constexpr int kEach = 40;
    auto writeMany = [&](const char* prefix) {
        RegistryStore store(Files(1));
        for (DWORD i = 0; i < kEach; ++i) {
            const std::string name = prefix + std::to_string(i);
            if (store.SetValue(Hive::CurrentUser, kApp, name, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4)
                != ERROR_SUCCESS)
                return false;
        }
        return true;
    };
    // After the fork, the child writes child0 to child39 while the parent writes parent0 to
    // parent39, both into the same file at once.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running the parent's test teardown or exit handlers. Its status
    // tells the parent whether every write succeeded.
    if (child == 0)
        _exit(writeMany("child") ? 0 : 1);
    const bool parentOk = writeMany("parent");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(parentOk);
    pellix::registry::KeyInfo info;
    ASSERT_EQ(RegistryStore(Files(1)).QueryInfo(Hive::CurrentUser, kApp, &info), ERROR_SUCCESS);
    // 2 × 40 = 80, so no value of either process was lost to the other's rewrite of the file.
    EXPECT_EQ(info.values, 2u * kEach);
}

TEST_F(RegistryTest, BrokenLinesAreSkippedAndKept)
{
    ::mkdir((m_dir + "/config").c_str(), 0700);
    // One good value among lines that fail in different ways: a value before any section, bad
    // dword digits, an unclosed string, a bad hex byte, raw control bytes, an unclosed section
    // header, and two values after that header.
    const std::string broken = "PellixRegistry 1\n"
                               "\"orphan\"=dword:1\n"
                               "[SOFTWARE\\Vendor\\Pellix]\n"
                               "\"Good\"=dword:0000000a\n"
                               "\"Bad\"=dword:zz\n"
                               "\"Unclosed\"=\"text\n"
                               "\"Hex\"=hex:01,0g\n"
                               "garbage \x01\x02\xff\n"
                               "[Unclosed\n"
                               "\"Multi\"=multi:\"a\",\n"
                               "\"Typed\"=hex(7):61,00,00\n";
    WriteFile(m_dir + "/config/user.reg", broken);
    Install(1);
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kApp), ERROR_SUCCESS);
    DWORD dw = 0;
    ASSERT_EQ(key.QueryDWORDValue("Good", dw), ERROR_SUCCESS);
    EXPECT_EQ(dw, 10u);
    // The line with bad digits is skipped, so its value is missing rather than zero.
    EXPECT_EQ(key.QueryDWORDValue("Bad", dw), ERROR_FILE_NOT_FOUND);
    char buf[8];
    ULONG n = sizeof buf;
    // Lines after a broken section header belong to no key.
    EXPECT_EQ(key.QueryMultiStringValue("Typed", buf, &n), ERROR_FILE_NOT_FOUND);

    // The first write keeps the unreadable original beside the hive.
    ASSERT_EQ(key.SetDWORDValue("New", 1), ERROR_SUCCESS);
    // The kept copy must match the text written at the start, byte for byte.
    EXPECT_EQ(ReadFile(m_dir + "/config/user.reg.broken"), broken);
    Install(1);
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kApp), ERROR_SUCCESS);
    // After the rewrite and a fresh store, the good old value and the new one are both there.
    EXPECT_EQ(key.QueryDWORDValue("Good", dw), ERROR_SUCCESS);
    EXPECT_EQ(key.QueryDWORDValue("New", dw), ERROR_SUCCESS);
}

TEST_F(RegistryTest, KeysNestAtMost512Deep)
{
    // Builds a key path of the given number of D segments. deep(3) is D\D\D.
    auto deep = [](size_t levels) {
        std::string path = "D";
        for (size_t i = 1; i < levels; ++i)
            path += "\\D";
        return path;
    };
    ::mkdir((m_dir + "/config").c_str(), 0700);
    // A hive with a key at the limit, one past it and one as deep as a hostile file makes it.
    const std::string text = "PellixRegistry 1\n[" + deep(512) + "]\n\"v\"=dword:00000001\n[" + deep(513)
        + "]\n\"w\"=dword:00000002\n[" + deep(300000) + "]\n\"x\"=dword:00000003\n";
    // Written back, the two lines past the limit go and their values with them; the rest keeps.
    size_t bad = 0;
    // NormalizeHiveText gives the text as it would be written back and counts the lines it drops.
    const std::string normal = pellix::registry::NormalizeHiveText(text, &bad);
    // Four dropped lines: the 513-deep and 300000-deep headers and the value line under each.
    EXPECT_EQ(bad, 4u);
    EXPECT_NE(normal.find(deep(512) + "]"), std::string::npos);
    EXPECT_EQ(normal.find(deep(513)), std::string::npos);
    size_t badAgain = 0;
    // Normalizing the result again changes nothing and drops nothing.
    EXPECT_EQ(pellix::registry::NormalizeHiveText(normal, &badAgain), normal);
    EXPECT_EQ(badAgain, 0u);

    WriteFile(m_dir + "/config/user.reg", text);
    Install(1);
    DWORD dw = 0;
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, deep(512).c_str()), ERROR_SUCCESS);
    EXPECT_EQ(key.QueryDWORDValue("v", dw), ERROR_SUCCESS);
    // The key one level past the limit was never loaded.
    EXPECT_EQ(key.Open(HKEY_CURRENT_USER, deep(513).c_str()), ERROR_FILE_NOT_FOUND);
    // Creating past the limit is refused as well.
    CRegKey created;
    // 513 levels is one past the limit, and creating it is refused with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(created.Create(HKEY_CURRENT_USER, deep(513).c_str()), ERROR_INVALID_PARAMETER);
    // The deep lines were broken lines: dropped on the next write, the original kept.
    ASSERT_EQ(created.Create(HKEY_CURRENT_USER, kApp), ERROR_SUCCESS);
    ASSERT_EQ(created.SetDWORDValue("n", 1), ERROR_SUCCESS);
    // The first write keeps the original text, deep lines included, as user.reg.broken.
    EXPECT_EQ(ReadFile(m_dir + "/config/user.reg.broken"), text);
    Install(1);
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, deep(512).c_str()), ERROR_SUCCESS);
    // After the rewrite, the key at the limit and its value remain.
    EXPECT_EQ(key.QueryDWORDValue("v", dw), ERROR_SUCCESS);
}

TEST(RegistryPlaces, EnvironmentChoosesTheFiles)
{
    // PELLIX_REGISTRY_DIR places the machine and overlay files, PELLIX_REGISTRY_USER moves the
    // user file alone, and the read-only flag gives machineWritable 0.
    setenv("PELLIX_REGISTRY_DIR", "/tmp/hives", 1);
    setenv("PELLIX_REGISTRY_USER", "/tmp/elsewhere/u.reg", 1);
    setenv("PELLIX_REGISTRY_MACHINE_READONLY", "1", 1);
    const HiveFiles f = HiveFiles::FromEnvironment();
    // Unset right after reading, so later tests see the defaults again.
    unsetenv("PELLIX_REGISTRY_DIR");
    unsetenv("PELLIX_REGISTRY_USER");
    unsetenv("PELLIX_REGISTRY_MACHINE_READONLY");
    EXPECT_EQ(f.machine, "/tmp/hives/machine.reg");
    EXPECT_EQ(f.overlay, "/tmp/hives/machine-overlay.reg");
    EXPECT_EQ(f.user, "/tmp/elsewhere/u.reg");
    EXPECT_EQ(f.machineWritable, 0);

    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    // Without the overrides, the user and overlay files go under XDG_CONFIG_HOME/pellix, the
    // machine file under an etc/pellix folder, and the package defaults under lib/pellix.
    const HiveFiles d = HiveFiles::FromEnvironment();
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(d.user, "/tmp/cfg/pellix/user.reg");
    EXPECT_EQ(d.overlay, "/tmp/cfg/pellix/machine-overlay.reg");
    EXPECT_NE(d.machine.find("/etc/pellix/machine.reg"), std::string::npos);
    EXPECT_NE(d.machineDefaults.find("/lib/pellix/machine.reg"), std::string::npos);
    // machineWritable is 0 in this run even without the read-only variable.
    EXPECT_EQ(d.machineWritable, 0);
}

} // namespace
