#pragma once
// The program's places on Linux, as native UTF-8 paths without a trailing '/'. Every place
// follows the standard environment variables (XDG_*, HOME, TMPDIR), so tests point them at
// temporary folders; PELLIX_PREFIX overrides the installation prefix.
#include <optional>
#include <string>
#include <vector>

namespace pellix::paths {

// The running program (/proc/self/exe) and its folder.
std::string ProgramPath();
std::string ProgramDir();
// The installation prefix: the parent of the program's folder when that is named "bin"
// (<prefix>/bin/pellix), else the program's folder itself (a build tree or an unpacked folder).
std::string InstallPrefix();
// Read-only configuration of the installation: <prefix>/etc/pellix, or /etc/pellix for /usr.
std::string MachineConfigDir();
// Libraries and plug-ins of the installation beside the program: <prefix>/lib/pellix.
std::string InstallLibDir();
// The data a binary in `folder` ships with (instruction pages, tables, pictures, dictionaries):
// <prefix>/share/pellix when `folder` is <prefix>/bin or <prefix>/lib/pellix and that folder
// exists (an installed program), else `folder` itself (a build tree keeps data beside binaries).
std::string DataDirBeside(const std::string& folder);
// DataDirBeside(ProgramDir()).
std::string DataDir();

std::string HomeDir();          // $HOME, else the password database
std::string XdgConfigHome();    // $XDG_CONFIG_HOME or ~/.config
std::string XdgDataHome();      // $XDG_DATA_HOME or ~/.local/share
std::string XdgCacheHome();     // $XDG_CACHE_HOME or ~/.cache
std::string AppConfigDir();     // <config home>/pellix
std::string AppDataDir();       // <data home>/pellix: per-user application data
std::string AppCacheDir();      // <cache home>/pellix
// XDG_DOCUMENTS_DIR from <config home>/user-dirs.dirs ("$HOME/..." or absolute), else ~/Documents.
std::string DocumentsDir();
std::string TempDir();          // $TMPDIR when it is an absolute path, else /tmp

// /proc/self/mountinfo, or the file PELLIX_MOUNT_TABLE names: the one seam through which tests
// (and the stations of the network tests) give every reader of the mount table a fixture.
std::string MountInfoPath();

// Where the mount table and sysfs are read from; tests point both at fixtures.
struct MountSources {
    std::string mountInfo = MountInfoPath();
    std::string sysRoot = "/sys";
};

// Mount points of removable volumes, sorted, no duplicates. A mount counts when
// - its mount point is below /media/<user>, /run/media/<user>, straight below /media, or below
//   /mnt (where desktops and people mount sticks and cards), or
// - its block device (the mount table's major:minor, through <sys>/dev/block) is a disk, or a
//   partition of a disk, whose sysfs "removable" flag is 1 or that hangs off a USB bus (USB
//   hard disks report 0), wherever it is mounted; except "/" and optical drives (below);
// plus the ':'-separated folders in PELLIX_EXTRA_VOLUMES that exist.
std::vector<std::string> RemovableVolumes(const MountSources& sources = {});
// Mount points of mounted optical drives (iso9660 or udf on /dev/sr*), in mount order, plus the
// ':'-separated folders in PELLIX_EXTRA_OPTICAL_DRIVES that exist (tests cannot mount a disc).
std::vector<std::string> OpticalDrives(const MountSources& sources = {});

// Mount table parsing, exposed for tests: the mount points of `mountsText` (the format of
// /proc/self/mounts, octal escapes decoded) that the location and optical rules keep.
std::vector<std::string> RemovableVolumesFrom(const std::string& mountsText, const std::string& user);
std::vector<std::string> OpticalDrivesFrom(const std::string& mountsText);
// The same for /proc/self/mountinfo's format, with the disk rule read from sysRoot.
std::vector<std::string> RemovableVolumesFromMountInfo(const std::string& mountInfoText, const std::string& user,
                                                       const std::string& sysRoot);
std::vector<std::string> OpticalDrivesFromMountInfo(const std::string& mountInfoText);

// A network share of the mount table (cifs or smb3, nfs*): its name as a Windows station names
// it, "\\server\share" (nfs: "\\server\export\path"), and where it is mounted here.
struct NetworkMount {
    std::string unc;
    std::string mountPoint;
};
std::vector<NetworkMount> NetworkMountsFromMountInfo(const std::string& mountInfoText);
std::vector<NetworkMount> NetworkMounts(const MountSources& sources = {});
// Native path -> "\\server\share\rest" of the deepest mount it lies in; nullopt for a local path.
std::optional<std::string> ToUncPath(const std::string& nativePath, const std::vector<NetworkMount>& mounts);
// "\\server\share\rest" ('\' or '/' separators; server and share in any case) -> the native
// path below the mount point; nullopt when no mount serves that share.
std::optional<std::string> FromUncPath(const std::string& unc, const std::vector<NetworkMount>& mounts);

} // namespace pellix::paths
