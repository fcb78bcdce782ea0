/*
 * Reads sysfs, DMI and udev files below a root prefix and turns the block devices into a numbered
 * list of physical drives with their serial numbers. The small readers return nothing for a file
 * that is unreadable or holds no text, so callers can chain one fallback after another.
 * ListPhysicalMedia lists /sys/block, keeps entries that have a device entry, sorts them, and
 * numbers disks and optical drives separately. For each drive, SerialOf looks in the udev record
 * first and in sysfs files after.
 */
#include "sysprobe/LinuxSources.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace sysprobe {
namespace {

// A udev record longer than this is cut; properties past the limit are not found.
constexpr std::size_t kUdevRecordLimit = 64 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Removes blanks from both ends and keeps every line, whereas ReadAttribute keeps only the first
// line and trims only its end.
std::string Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Reads at most `maxBytes` in a single fread, so a longer file is cut without notice. A read error
// gives nothing, but a short or empty file gives its bytes. The buffer is allocated at full size
// first and then shrunk to what was read.
std::optional<std::string> ReadWhole(const std::string& path, std::size_t maxBytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string data(maxBytes, '\0');
    const std::size_t got = std::fread(data.data(), 1, maxBytes, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    data.resize(got);
    return data;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// An empty or all-blank file reads as nothing, so a blank serial never stops the fallback chain.
std::optional<std::string> ReadTrimmed(const std::string& path) {
    auto text = ReadWhole(path, 4096);
    if (!text) return std::nullopt;
    std::string value = Trim(*text);
    if (value.empty()) return std::nullopt;
    return value;
}

// The block device's dev attribute reads "major:minor", and udev stores that device's record as
// b<major>:<minor> under /run/udev/data.
std::optional<std::string> SerialOf(const std::string& root, const std::string& blockDir) {
    if (auto dev = ReadAttribute(blockDir + "/dev")) {
        if (auto record = ReadWhole(root + "/run/udev/data/b" + *dev, kUdevRecordLimit)) {
            // ID_SERIAL_SHORT is preferred over ID_SCSI_SERIAL. A key that is present but blank
            // falls through to the next key, and then to sysfs.
            for (std::string_view key : {"ID_SERIAL_SHORT", "ID_SCSI_SERIAL"}) {
                if (auto serial = UdevProperty(*record, key)) {
                    std::string value = Trim(*serial);
                    if (!value.empty()) return value;
                }
            }
        }
    }
    // Without udev: NVMe and some SCSI disks name it under device/, virtio disks beside it.
    if (auto serial = ReadTrimmed(blockDir + "/device/serial")) return serial;
    return ReadTrimmed(blockDir + "/serial");
}

// A name is optical when it starts with "sr", for example "sr0"; rfind at position 0 acts as a
// prefix test.
bool IsOptical(const std::string& name) { return name.rfind("sr", 0) == 0; }

}  // namespace

// For example, a file holding "8:0\n" gives "8:0", and a file holding only "\n" gives nothing.
std::optional<std::string> ReadAttribute(const std::string& path, std::size_t maxBytes) {
    auto text = ReadWhole(path, maxBytes);
    if (!text) return std::nullopt;
    std::string_view line(*text);
    if (auto end = line.find('\n'); end != std::string_view::npos) line = line.substr(0, end);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (line.empty()) return std::nullopt;
    return std::string(line);
}

std::optional<std::string> ReadDmi(const std::string& root, std::string_view attribute) {
    return ReadAttribute(root + "/sys/class/dmi/id/" + std::string(attribute));
}

// Lines look like "E:ID_SERIAL_SHORT=ABC". The length check keeps the index of '=' inside the
// line, and requiring '=' right after the key stops "E:ID_SERIAL_SHORTX=..." from matching.
// "E:KEY=" gives an empty string, not nothing. The first matching line wins.
std::optional<std::string> UdevProperty(std::string_view record, std::string_view key) {
    while (!record.empty()) {
        const std::size_t end = record.find('\n');
        std::string_view line = record.substr(0, end);
        record = end == std::string_view::npos ? std::string_view() : record.substr(end + 1);
        if (line.size() > key.size() + 2 && line.substr(0, 2) == "E:" &&
            line.substr(2, key.size()) == key && line[2 + key.size()] == '=') {
            line.remove_prefix(key.size() + 3);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return std::string(line);
        }
    }
    return std::nullopt;
}

std::vector<PhysicalMedium> ListPhysicalMedia(const std::string& root) {
    const std::string blockRoot = root + "/sys/block";
    std::vector<std::string> names;
    // An unreadable /sys/block gives an empty list, not an error.
    if (DIR* dir = ::opendir(blockRoot.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') continue;
            // Loop, RAM, zram, device-mapper and md devices have no hardware behind them.
            if (!Exists(blockRoot + "/" + name + "/device")) continue;
            names.push_back(std::move(name));
        }
        ::closedir(dir);
    }
    // "sdb" before "sdaa", "nvme0n1" after "sda": shorter kernel names were enumerated first.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // The names "sdaa", "sr0", "nvme0n1", "sdb" and "sda" sort as sda, sdb, sr0, sdaa,
        // nvme0n1.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });

    std::vector<PhysicalMedium> media;
    // Disks and optical drives are counted separately, so sda, sr0, sdb become PHYSICALDRIVE0,
    // CDROM0, PHYSICALDRIVE1.
    int disks = 0;
    int opticals = 0;
    for (const std::string& name : names) {
        PhysicalMedium medium;
        medium.name = name;
        medium.tag = IsOptical(name) ? "\\\\.\\CDROM" + std::to_string(opticals++)
                                     : "\\\\.\\PHYSICALDRIVE" + std::to_string(disks++);
        medium.serial = SerialOf(root, blockRoot + "/" + name);
        media.push_back(std::move(medium));
    }
    return media;
}

}  // namespace sysprobe
