/*
 * Answers WMI class queries from a fixed table that maps each class and property to a Linux
 * source. QueryClass picks the rows of one class, builds one object for the machine or one per
 * physical drive, and fills every property by reading its source, so each query reads the files
 * again. A source that cannot be read gives a Null value. FindProperty and EqualNoCase provide the
 * case-insensitive name matching the exports rely on.
 */
#include "sysprobe/WmiTable.h"

#include <charconv>
#include <system_error>

#include "sysprobe/LinuxSources.h"

namespace sysprobe {
namespace {

// Row order becomes property order in each object. QueryClass decides from a class's first row
// whether the class is per drive, so Win32_PhysicalMedia uses only medium sources and the other
// classes use none.
constexpr WmiPropertySource kTable[] = {
    {"Win32_ComputerSystem", "Manufacturer", Source::Dmi, "sys_vendor"},
    {"Win32_ComputerSystem", "Model", Source::Dmi, "product_name"},
    {"Win32_ComputerSystem", "SystemFamily", Source::Dmi, "product_family"},
    {"Win32_ComputerSystem", "SystemSKUNumber", Source::Dmi, "product_sku"},
    {"Win32_ComputerSystemProduct", "Name", Source::Dmi, "product_name"},
    {"Win32_ComputerSystemProduct", "Vendor", Source::Dmi, "sys_vendor"},
    {"Win32_ComputerSystemProduct", "Version", Source::Dmi, "product_version"},
    {"Win32_ComputerSystemProduct", "IdentifyingNumber", Source::Dmi, "product_serial"},
    {"Win32_ComputerSystemProduct", "UUID", Source::Dmi, "product_uuid"},
    {"Win32_BIOS", "Manufacturer", Source::Dmi, "bios_vendor"},
    {"Win32_BIOS", "SMBIOSBIOSVersion", Source::Dmi, "bios_version"},
    {"Win32_BIOS", "SerialNumber", Source::Dmi, "product_serial"},
    {"Win32_BaseBoard", "Manufacturer", Source::Dmi, "board_vendor"},
    {"Win32_BaseBoard", "Product", Source::Dmi, "board_name"},
    {"Win32_BaseBoard", "Version", Source::Dmi, "board_version"},
    {"Win32_BaseBoard", "SerialNumber", Source::Dmi, "board_serial"},
    {"Win32_SystemEnclosure", "Tag", Source::EnclosureTag, nullptr},
    {"Win32_SystemEnclosure", "ChassisTypes", Source::ChassisTypes, "chassis_type"},
    {"Win32_SystemEnclosure", "Manufacturer", Source::Dmi, "chassis_vendor"},
    {"Win32_SystemEnclosure", "Version", Source::Dmi, "chassis_version"},
    {"Win32_SystemEnclosure", "SerialNumber", Source::Dmi, "chassis_serial"},
    {"Win32_SystemEnclosure", "SMBIOSAssetTag", Source::Dmi, "chassis_asset_tag"},
    {"Win32_PhysicalMedia", "Tag", Source::MediumTag, nullptr},
    {"Win32_PhysicalMedia", "SerialNumber", Source::MediumSerial, nullptr},
};

// Only ASCII letters are folded; the bytes of UTF-8 multi-byte characters must match exactly.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// An absent text gives a Null value with empty text.
WmiValue Text(std::optional<std::string> text) {
    WmiValue value;
    if (text) {
        value.kind = WmiValue::Kind::Text;
        value.text = std::move(*text);
    }
    return value;
}

// The attribute must be a whole non-negative decimal number: "10" gives {10}, while "abc", "-1" or
// "10x" give Null.
WmiValue ChassisTypes(const std::string& root, const char* attribute) {
    WmiValue value;
    auto text = ReadDmi(root, attribute);
    if (!text) return value;
    int type = 0;
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, type);
    if (ec != std::errc() || ptr != end || type < 0) return value;
    value.kind = WmiValue::Kind::Numbers;
    value.numbers.push_back(type);
    return value;
}

}  // namespace

std::span<const WmiPropertySource> WmiPropertyTable() { return kTable; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Linear search; the first property whose name matches without regard to case wins.
const WmiValue* FindProperty(const WmiObject& object, std::string_view property) {
    for (const auto& [name, value] : object)
        if (EqualNoCase(name, property)) return &value;
    return nullptr;
}

std::optional<std::vector<WmiObject>> QueryClass(std::string_view wmiClass, const std::string& root) {
    std::vector<const WmiPropertySource*> rows;
    for (const WmiPropertySource& row : kTable)
        if (EqualNoCase(row.wmiClass, wmiClass)) rows.push_back(&row);
    // An unknown class gives nothing, which callers tell apart from a per-drive class that has no
    // drives and so gives an empty list.
    if (rows.empty()) return std::nullopt;

    const bool perMedium = rows.front()->source == Source::MediumTag ||
                           rows.front()->source == Source::MediumSerial;
    std::vector<PhysicalMedium> media;
    if (perMedium) media = ListPhysicalMedia(root);

    // Machine classes always give exactly one object; media are listed only for per-drive classes,
    // so `media[i]` is read only then.
    std::vector<WmiObject> objects(perMedium ? media.size() : 1);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        for (const WmiPropertySource* row : rows) {
            WmiValue value;
            switch (row->source) {
            case Source::Dmi: value = Text(ReadDmi(root, row->detail)); break;
            // Every enclosure object gets the same tag because only one enclosure is described.
            case Source::EnclosureTag: value = Text(std::string("System Enclosure 0")); break;
            case Source::ChassisTypes: value = ChassisTypes(root, row->detail); break;
            case Source::MediumTag: value = Text(media[i].tag); break;
            case Source::MediumSerial: value = Text(media[i].serial); break;
            }
            // Names are stored as the table spells them, whatever case the query used.
            objects[i].emplace_back(row->property, std::move(value));
        }
    }
    return objects;
}

}  // namespace sysprobe
