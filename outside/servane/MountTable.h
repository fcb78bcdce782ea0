#pragma once
// Network paths through the mount table: a path below a cifs or nfs mount is named as the share
// it comes from ("\\server\share\rest"), and such a name maps back to the local mount point.
// The table is /proc/self/mounts, or the file PELLIX_MOUNT_TABLE names (tests use a fixture).
#include <optional>
#include <string>
#include <vector>

namespace servane {

struct NetworkMount {
    std::string unc;        // "\\server\share" (nfs: "\\server\export\path")
    std::string mountPoint; // "/mnt/schule"
};

// The network mounts of a table in /proc/self/mounts form (octal escapes decoded).
std::vector<NetworkMount> NetworkMountsFrom(const std::string& tableText);
std::vector<NetworkMount> NetworkMounts();

// Native UTF-8 path -> UNC name; nullopt when it lies on no network mount (a local path).
std::optional<std::string> ToUnc(const std::string& path, const std::vector<NetworkMount>& mounts);
// UNC name ('\' or '/' separators) -> native path; nullopt when no mount serves that share.
std::optional<std::string> FromUnc(const std::string& unc, const std::vector<NetworkMount>& mounts);

} // namespace servane
