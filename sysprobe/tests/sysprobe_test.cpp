/*
 * Tests the probes against fake system folders built in temporary trees, then loads the exported
 * functions from the built shared library and calls them on the live machine. Most tests build one
 * laptop tree and check each call's return value, the text it writes and the length it leaves
 * behind. Output buffers are pre-filled with '#' so each test can see a write past the room it
 * gave. UTF-16 output is narrowed to ASCII before it is compared with the expected text. The
 * resolver tests query localhost, check the address list's shape, and read back the last stored
 * error.
 */
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "sysprobe/LinuxSources.h"
#include "sysprobe/Probes.h"
#include "sysprobe/SysProbe.h"
#include "sysprobe/WmiTable.h"
#include "sysprobe/tests/FakeTree.h"

using namespace sysprobe;

namespace {

// Keeps 7-bit code units and turns every other unit into '?', so ASCII expectations compare
// directly. It stops at the first zero unit, so the input must be terminated.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

// A laptop with DMI data, one SATA disk known to udev, one NVMe disk, a loop device and a CD.
void BuildLaptop(const FakeTree& tree) {
    tree.Write("sys/class/dmi/id/sys_vendor", "LENOVO\n");
    tree.Write("sys/class/dmi/id/product_name", "20HRCTO1WW\n");
    tree.Write("sys/class/dmi/id/chassis_type", "10\n");
    // A product family of only blanks, which the WMI test expects to read as not found.
    tree.Write("sys/class/dmi/id/product_family", "   \n");
    // sda has a dev number and a device folder but no serial file, so its serial must come from
    // the udev record named after its major:minor pair, b8:0.
    tree.Write("sys/block/sda/dev", "8:0\n");
    tree.MakeDir("sys/block/sda/device");
    tree.Write("run/udev/data/b8:0", "S:disk/by-id/ata-X\nE:ID_SERIAL=Samsung_SSD_S3Z9NB0K\nE:ID_SERIAL_SHORT=S3Z9NB0K\n");
    tree.Write("sys/block/nvme0n1/dev", "259:0\n");
    // The NVMe serial has blanks around it, which the listing test expects trimmed away.
    tree.Write("sys/block/nvme0n1/device/serial", "  PHBT7233  \n");
    // loop0 has no device folder, and the listing test expects it left out.
    tree.Write("sys/block/loop0/dev", "7:0\n");
    // sr0 has a device folder but neither a serial file nor a udev record, so it is listed without
    // a serial.
    tree.Write("sys/block/sr0/dev", "11:0\n");
    tree.MakeDir("sys/block/sr0/device");
}

}  // namespace

// Every row must name both a class and a property. No class and property pair may appear twice,
// and rows read from DMI or chassis types must carry a detail.
TEST(SysprobeTable, EveryRowIsComplete) {
    std::set<std::pair<std::string, std::string>> seen;
    for (const WmiPropertySource& row : WmiPropertyTable()) {
        ASSERT_TRUE(row.wmiClass && row.property);
        EXPECT_TRUE(seen.emplace(row.wmiClass, row.property).second) << row.wmiClass << "." << row.property;
        if (row.source == Source::Dmi || row.source == Source::ChassisTypes) {
            EXPECT_TRUE(row.detail);
        }
    }
    // The questions the system itself asks must be answerable.
    for (auto [cls, prop] : {std::pair{"Win32_ComputerSystem", "Model"}, {"Win32_ComputerSystem", "Manufacturer"},
                             {"Win32_SystemEnclosure", "Tag"}, {"Win32_SystemEnclosure", "ChassisTypes"},
                             {"Win32_PhysicalMedia", "Tag"}, {"Win32_PhysicalMedia", "SerialNumber"}})
        EXPECT_TRUE(seen.count({cls, prop})) << cls << "." << prop;
}

TEST(SysprobeSources, UdevAndAttributeParsing) {
    // The record mixes a CRLF ending, a key that is a prefix of another and a key that extends
    // one. The lookup must therefore match the whole key up to '=' and drop the trailing '\r'.
    const char* record = "S:x\nE:ID_SERIAL=long_name\nE:ID_SERIAL_SHORT=ABC 1\r\nE:ID_SERIAL_SHORTER=no\n";
    EXPECT_EQ(UdevProperty(record, "ID_SERIAL_SHORT"), "ABC 1");
    EXPECT_EQ(UdevProperty(record, "ID_SERIAL"), "long_name");
    EXPECT_EQ(UdevProperty(record, "ID_MODEL"), std::nullopt);
    // A key with no '=' after it yields no value.
    EXPECT_EQ(UdevProperty("E:ID_SERIAL", "ID_SERIAL"), std::nullopt);

    FakeTree tree;
    tree.Write("a", "first line  \nsecond\n");
    tree.Write("blank", " \n");
    // Only the first line is read and its trailing blanks are cut. A line of blanks counts as
    // absent, and the optional limit cuts to that many characters: 3 gives "fir".
    EXPECT_EQ(ReadAttribute(tree.root() + "/a"), "first line");
    EXPECT_EQ(ReadAttribute(tree.root() + "/blank"), std::nullopt);
    EXPECT_EQ(ReadAttribute(tree.root() + "/missing"), std::nullopt);
    EXPECT_EQ(ReadAttribute(tree.root() + "/a", 3), "fir");
}

TEST(SysprobeSources, PhysicalMediaSkipVirtualDevicesAndNumberDisks) {
    FakeTree tree;
    BuildLaptop(tree);
    const auto media = ListPhysicalMedia(tree.root());
    // Three entries: loop0 is dropped. sda and nvme0n1 take drive numbers 0 and 1, while sr0 gets
    // its own CD numbering, and the test expects the order sda, sr0, nvme0n1.
    ASSERT_EQ(media.size(), 3u);
    EXPECT_EQ(media[0].name, "sda");
    EXPECT_EQ(media[0].tag, "\\\\.\\PHYSICALDRIVE0");
    EXPECT_EQ(media[0].serial, "S3Z9NB0K");
    EXPECT_EQ(media[1].name, "sr0");
    EXPECT_EQ(media[1].tag, "\\\\.\\CDROM0");
    EXPECT_EQ(media[1].serial, std::nullopt);
    EXPECT_EQ(media[2].tag, "\\\\.\\PHYSICALDRIVE1");
    EXPECT_EQ(media[2].serial, "PHBT7233");
}

TEST(SysprobeWmi, ReadsPropertiesAndReportsErrors) {
    FakeTree tree;
    BuildLaptop(tree);
    // length is the room given, not counting the terminator: 10 fits "20HRCTO1WW". lengthAfter is
    // what the call leaves there; when the room is too small, the needed 10 is reported back and
    // the error text is cut to the 9 units given.
    struct Case {
        const char* cls;
        const char* prop;
        size_t length;
        int result;
        const char* text;
        size_t lengthAfter;
    } cases[] = {
        {"Win32_ComputerSystem", "Model", 100, 1, "20HRCTO1WW", 100},
        {"win32_computersystem", "MANUFACTURER", 100, 1, "LENOVO", 100},
        {"Win32_ComputerSystem", "Model", 10, 1, "20HRCTO1WW", 10},  // exactly fits
        {"Win32_ComputerSystem", "Model", 9, 0, "Buffer to", 10},   // error text cut to the length
        {"Win32_ComputerSystem", "Colour", 100, 0, "Property not found", 100},
        {"Win32_ComputerSystem", "SystemFamily", 100, 0, "Property not found", 100},  // blank in DMI
        {"Win32_BIOS", "Manufacturer", 100, 0, "Property not found", 100},            // file missing
        {"Win32_SystemEnclosure", "ChassisTypes", 100, 0, "Property not found", 100}, // not text
        {"Win32_Fan", "Name", 100, 0, "Query for Win32_Fan", 100},
        {"Win32_PhysicalMedia", "SerialNumber", 100, 0, "Property not found", 100},   // the CD has none
    };
    for (const Case& c : cases) {
        char16_t out[128];
        // With '#' everywhere, the check at out[length + 1], just past the terminator slot,
        // catches any write beyond the room given.
        std::fill(std::begin(out), std::end(out), u'#');
        size_t length = c.length;
        EXPECT_EQ(WmiData(tree.root(), c.cls, c.prop, out, &length), c.result) << c.cls << "." << c.prop;
        EXPECT_EQ(Narrow(out), c.text) << c.cls << "." << c.prop;
        EXPECT_EQ(out[c.length + 1], u'#') << "written past the buffer";
        EXPECT_EQ(length, c.lengthAfter);
    }
}

TEST(SysprobeWmi, NoObjectsNullArgumentsAndZeroLength) {
    FakeTree tree;
    // The empty tree holds no physical medium; the test expects success with the buffer left
    // exactly as it was.
    char16_t kept[4] = {u'k', u'\0', u'#', u'#'};
    size_t room = 3;
    EXPECT_EQ(WmiData(tree.root(), "Win32_PhysicalMedia", "SerialNumber", kept, &room), 1);  // no drive
    EXPECT_EQ(kept[0], u'k');

    char16_t out[1] = {u'#'};
    // Zero room still gets its first slot set to the terminator. A missing buffer, length, class
    // or property pointer gives 0.
    size_t length = 0;
    EXPECT_EQ(WmiData(tree.root(), "Win32_Fan", "Name", out, &length), 0);
    EXPECT_EQ(out[0], u'\0');
    EXPECT_EQ(WmiData(tree.root(), "Win32_ComputerSystem", "Model", nullptr, &length), 0);
    EXPECT_EQ(WmiData(tree.root(), "Win32_ComputerSystem", "Model", out, nullptr), 0);
    EXPECT_EQ(WmiData(tree.root(), nullptr, nullptr, out, &length), 0);
}

TEST(SysprobeWmi, TextIsConvertedToUtf16) {
    FakeTree tree;
    // The vendor text holds a two-byte and a four-byte UTF-8 sequence plus one invalid byte. The
    // expected text shows the four-byte sequence becoming a surrogate pair and the invalid byte
    // becoming U+FFFD.
    tree.Write("sys/class/dmi/id/sys_vendor", "Fujitsu Technology Soluti\xC3\xB6ns \xF0\x9F\x98\x80 \xFF\n");
    char16_t out[64] = {};
    size_t length = 63;
    ASSERT_EQ(WmiData(tree.root(), "Win32_ComputerSystem", "Manufacturer", out, &length), 1);
    const std::u16string text(out);
    EXPECT_EQ(text, u"Fujitsu Technology Soluti\u00F6ns \U0001F600 \uFFFD");
    // A sequence cut short becomes one replacement character. An overlong form is replaced rather
    // than decoded, and the 'a' after it survives.
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF" "a"), u"\uFFFDa");  // overlong form
}

TEST(SysprobeChassis, CopiesTypesOfTheWantedEnclosure) {
    FakeTree laptop;
    BuildLaptop(laptop);
    FakeTree bare;
    FakeTree garbled;
    garbled.Write("sys/class/dmi/id/chassis_type", "ten\n");
    // capacity is the list room passed in through count, and countAfter is what count holds
    // afterwards. With room for one, the single type is still written, but count becomes -1 and
    // the result is 0.
    struct Case {
        const FakeTree* tree;
        unsigned enclosure;
        int capacity;
        int result;
        int countAfter;
    } cases[] = {
        {&laptop, 0, 100, 1, 1},
        {&laptop, 1, 100, 0, 0},   // no such enclosure
        {&laptop, 0, 1, 0, -1},    // the list became full
        {&laptop, 0, 0, 0, 0},
        {&bare, 0, 100, 0, 0},     // no DMI at all
        {&garbled, 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        // -7 marks slots never written; the check at types[capacity] catches a write past the room
        // given.
        int types[4] = {-7, -7, -7, -7};
        int count = c.capacity;
        EXPECT_EQ(ChassisType(c.tree->root(), c.enclosure, types, &count), c.result) << c.enclosure << "/" << c.capacity;
        EXPECT_EQ(count, c.countAfter);
        // The laptop's chassis_type file holds 10, so that value must come first both on success
        // and when the list filled.
        if (c.result == 1 || c.countAfter == -1) {
            EXPECT_EQ(types[0], 10);
        }
        if (c.capacity < 4) {
            EXPECT_EQ(types[c.capacity], -7) << "written past the list";
        }
    }
    // Null list and count pointers give 0.
    EXPECT_EQ(ChassisType(laptop.root(), 0, nullptr, nullptr), 0);
}

TEST(SysprobeDrive, SerialByDriveNumber) {
    FakeTree tree;
    BuildLaptop(tree);
    // Here length counts the terminator: 9 fits the 8-character serial, and 8 fails with the error
    // text cut to 7 characters plus its terminator. A serial is never cut.
    struct Case {
        unsigned drive;
        unsigned length;
        int result;
        const char* text;
    } cases[] = {
        {0, 1000, 1, "S3Z9NB0K"},
        {1, 1000, 1, "PHBT7233"},
        {0, 9, 1, "S3Z9NB0K"},
        {0, 8, 0, "Buffer "},  // does not fit with its terminator: never cut
        {2, 1000, 0, ""},
    };
    for (const Case& c : cases) {
        char16_t out[1001];
        std::fill(std::begin(out), std::end(out), u'#');
        // out[0] is cleared, so a call that writes nothing, as for the missing drive 2, reads as
        // empty.
        out[0] = u'\0';
        unsigned length = c.length;
        EXPECT_EQ(DriveSerial(tree.root(), c.drive, out, &length), c.result) << c.drive << "/" << c.length;
        EXPECT_EQ(Narrow(out), c.text);
        // The slot at length must stay untouched, and the length must come back as given, even on
        // failure.
        EXPECT_EQ(out[c.length], u'#');
        EXPECT_EQ(length, c.length);
    }
    // Zero room gives 0.
    unsigned zero = 0;
    char16_t out[1];
    EXPECT_EQ(DriveSerial(tree.root(), 0, out, &zero), 0);
}

TEST(SysprobeAddress, ResolverErrorsMapToTheFixedTexts) {
    struct Case {
        int eai;
        int number;
    } cases[] = {{EAI_MEMORY, 8},     {EAI_BADFLAGS, 10022}, {EAI_SOCKTYPE, 10044}, {EAI_FAMILY, 10047},
                 {EAI_SERVICE, 10109}, {EAI_NONAME, 11001},  {EAI_AGAIN, 11002},    {EAI_FAIL, 11003},
                 {EAI_SYSTEM, -1}};
    // Each resolver error maps to a fixed number; EAI_SYSTEM has none and maps to -1.
    for (const Case& c : cases) EXPECT_EQ(WindowsResolverError(c.eai), c.number) << c.eai;
    EXPECT_STREQ(ResolverErrorText(11002), "A temporary failure in name resolution occurred.");
    EXPECT_STREQ(ResolverErrorText(-1), "Unbekannter Fehler");
    size_t longest = 0;
    // Every fixed text must fit, with its terminator, in a SYSPROBE_MAX_ERROR_TEXT buffer, which
    // the error reads below rely on.
    for (int n : {8, 10022, 10044, 10047, 10109, 11001, 11002, 11003}) longest = std::max(longest, std::strlen(ResolverErrorText(n)));
    EXPECT_LT(longest, static_cast<size_t>(SYSPROBE_MAX_ERROR_TEXT));
}

TEST(SysprobeAddress, SizeQueryThenAddressesAndTheLastError) {
    // A null buffer makes the call report the room needed in size: one SYSPROBE_ADDRESS_SLOT per
    // address plus one for the terminator, so size - 1 is a whole number of slots.
    int size = 0;
    ASSERT_EQ(GetIPAdressFromHostName("localhost", nullptr, &size, nullptr), 1);
    ASSERT_GT(size, 1);
    EXPECT_EQ((size - 1) % SYSPROBE_ADDRESS_SLOT, 0);
    const int addresses = (size - 1) / SYSPROBE_ADDRESS_SLOT;

    // Eight spare '#' after the stated size reveal any write past it.
    std::string buffer(size + 8, '#');
    int given = size;
    ASSERT_EQ(GetIPAdressFromHostName("localhost", buffer.data(), &given, nullptr), 1);
    const std::string text(buffer.c_str());
    // "addr;addr;": address characters only, each address ended by ';', none empty.
    EXPECT_TRUE(!text.empty() && text.back() == ';' && text.front() != ';' && text.find(";;") == std::string::npos &&
                text.find_first_not_of("0123456789abcdef.:;") == std::string::npos)
        << text;
    // One ';' per address, so the count matches the slots the size query reported.
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), ';')), addresses);
    EXPECT_EQ(buffer[size], '#');

    // A null host with an error buffer reads the last stored error. 0 means none is stored,
    // because the call before it succeeded.
    char error[SYSPROBE_MAX_ERROR_TEXT];
    EXPECT_EQ(GetIPAdressFromHostName(nullptr, error, nullptr, nullptr), 0);  // success cleared it

    char small[SYSPROBE_ADDRESS_SLOT] = {};
    int smallSize = SYSPROBE_ADDRESS_SLOT;  // one slot lacks room for the terminator
    EXPECT_EQ(GetIPAdressFromHostName("localhost", small, &smallSize, nullptr), 0);
    ASSERT_EQ(GetIPAdressFromHostName(nullptr, error, nullptr, nullptr), 1);
    EXPECT_STREQ(error, "Buffer for ip-adresses too smal");

    // A zero size fails, and so does an unknown service name. The second stores a resolver text,
    // which the test expects to start with "The ".
    int zero = 0;
    EXPECT_EQ(GetIPAdressFromHostName("localhost", small, &zero, nullptr), 0);
    EXPECT_EQ(GetIPAdressFromHostName("localhost", nullptr, &size, "no-such-service-name"), 0);
    ASSERT_EQ(GetIPAdressFromHostName(nullptr, error, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(error).substr(0, 4), "The ");
}

TEST(SysprobeLibrary, LoadsByNameAndAnswersLive) {
    // The library sits beside the test in the shared binary folder.
    char self[4096] = {};
    // readlink does not terminate its output, hence the zeroed buffer and the one byte held back.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string folder = self;
    // Keeps the trailing '/', so the library name can be appended directly.
    folder = folder.substr(0, folder.rfind('/') + 1);
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at the first
    // call.
    void* library = dlopen((folder + "libsysprobe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();

    auto wmi = reinterpret_cast<PFN_GetWMIData>(dlsym(library, "GetWMIData"));
    auto chassis = reinterpret_cast<PFN_GetComputerChassisType>(dlsym(library, "GetComputerChassisType"));
    auto serial = reinterpret_cast<PFN_GetPhysicalDriveSerialNumber>(dlsym(library, "GetPhysicalDriveSerialNumber"));
    auto address = reinterpret_cast<PFN_GetIPAdressFromHostName>(dlsym(library, "GetIPAdressFromHostName"));
    ASSERT_TRUE(wmi && chassis && serial && address);

    // Whatever this machine holds, the answers keep their shape.
    char16_t text[1000];
    // 999 units of room leaves the last of the 1000 slots for the terminator.
    size_t length = 999;
    const int model = wmi("Win32_ComputerSystem", "Model", text, &length);
    EXPECT_TRUE(model == 0 || model == 1);
    EXPECT_LE(std::char_traits<char16_t>::length(text), 999u);
    if (model == 0) {
        EXPECT_EQ(Narrow(text), "Property not found");
    }

    int types[100];
    int count = 100;
    const int found = chassis(0, types, &count);
    // On success count holds the number of types written: at least one and below the 100 given. On
    // failure it must be 0.
    EXPECT_TRUE((found == 1 && count >= 1 && count < 100) || (found == 0 && count == 0));

    unsigned int serialLength = 1000;
    // Cleared so that a success can be told apart from a call that wrote nothing.
    text[0] = u'\0';
    const int hasSerial = serial(0, text, &serialLength);
    EXPECT_TRUE(hasSerial == 0 || std::char_traits<char16_t>::length(text) > 0);

    int size = 0;
    // A size query only; it needs a working resolver for localhost.
    EXPECT_EQ(address("localhost", nullptr, &size, nullptr), 1);
    dlclose(library);
}
