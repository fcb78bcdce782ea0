#pragma once
// The WMI classes and properties the library can answer on Linux, and where each answer comes
// from. A class missing from the table cannot be queried; a listed property whose source holds
// nothing on this machine reads as null.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sysprobe {

enum class Source {
    Dmi,           // a file of /sys/class/dmi/id named by `detail`
    EnclosureTag,  // "System Enclosure 0": Linux describes one enclosure
    ChassisTypes,  // DMI chassis_type, as a one-element array
    MediumTag,     // "\\.\PHYSICALDRIVE<n>" / "\\.\CDROM<n>" per drive
    MediumSerial,  // udev ID_SERIAL_SHORT / ID_SCSI_SERIAL, else the serial in sysfs
};

struct WmiPropertySource {
    const char* wmiClass;
    const char* property;
    Source source;
    const char* detail;
};

// The one mapping table.
std::span<const WmiPropertySource> WmiPropertyTable();

struct WmiValue {
    enum class Kind { Null, Text, Numbers };
    Kind kind = Kind::Null;
    std::string text;          // UTF-8
    std::vector<int> numbers;  // array values
};

// One object of a query result: property name -> value, names as the table spells them.
using WmiObject = std::vector<std::pair<std::string, WmiValue>>;

// The value of `property` (case-insensitive, as WQL compares names); nothing when the object
// has no such property.
const WmiValue* FindProperty(const WmiObject& object, std::string_view property);

// "SELECT * FROM <wmiClass>": nothing when the class is unknown, else its objects (drives: one
// per drive; the machine's classes: one object).
std::optional<std::vector<WmiObject>> QueryClass(std::string_view wmiClass, const std::string& root);

bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace sysprobe
