#pragma once
// Reading the Linux places that describe the machine. Every path is taken below `root`
// ("" on a live system) so that tests can build a small fake tree.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sysprobe {

// The first line of a small text file (sysfs attribute), trailing blanks removed; nothing when
// the file cannot be read or holds no text. Reads at most `maxBytes`.
std::optional<std::string> ReadAttribute(const std::string& path, std::size_t maxBytes = 4096);

// A DMI attribute from /sys/class/dmi/id.
std::optional<std::string> ReadDmi(const std::string& root, std::string_view attribute);

// The value of "E:<key>=" in a udev database record.
std::optional<std::string> UdevProperty(std::string_view record, std::string_view key);

struct PhysicalMedium {
    std::string name;                   // kernel name: "sda", "nvme0n1", "sr0"
    std::string tag;                    // "\\.\PHYSICALDRIVE0", "\\.\CDROM0"
    std::optional<std::string> serial;  // hardware serial number when one is known
};

// Drives backed by hardware (no loop, RAM or mapper devices), disks numbered in a stable order
// from 0, optical drives numbered separately.
std::vector<PhysicalMedium> ListPhysicalMedia(const std::string& root);

}  // namespace sysprobe
