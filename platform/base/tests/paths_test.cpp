/*
 * Tests the pellix::paths helpers that choose folders from the environment, the XDG rules, the
 * installation layout and the system's mount tables. EnvTest records each variable the first time
 * a test sets it and restores or unsets it in TearDown, so a test may change the process
 * environment freely. The mount parsers get their input as text. SysFixture builds a small
 * sysfs-like tree in a temporary folder so the removable check can follow its links without
 * touching the real system. The network-share tests turn local paths into UNC names and back
 * through the list that NetworkMountsFromMountInfo parses.
 */
#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace pellix::paths;

// Sets environment variables for one test and restores them afterwards.
class EnvTest : public testing::Test {
protected:
    // Only the first Set of a name saves the old value, so a second Set in the same test cannot
    // overwrite the original that TearDown restores. A null value unsets the variable.
    void Set(const char* name, const char* value)
    {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            // An absent variable is saved as nullopt, so TearDown unsets it again instead of
            // leaving it set to an empty string.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void TearDown() override
    {
        // Every variable touched is put back, whether the test passed or not.
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // Keyed by name, each entry holds the value from before the test, or nullopt if the variable
    // was unset.
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_F(EnvTest, XdgPlacesFollowTheEnvironment)
{
    Set("HOME", "/home/lea");
    // With XDG_CONFIG_HOME unset, the config folder falls back to HOME plus /.config.
    Set("XDG_CONFIG_HOME", nullptr);
    // A trailing slash is dropped: /data/ gives /data, and the app folder is then /data/pellix.
    Set("XDG_DATA_HOME", "/data/");
    // A relative value is not used, so the cache folder falls back to HOME plus /.cache, as the
    // XDG rules treat relative paths as invalid.
    Set("XDG_CACHE_HOME", "relative/ignored");
    // Without TMPDIR the temporary folder is /tmp. With /var/tmp/ the trailing slash is dropped.
    Set("TMPDIR", nullptr);
    EXPECT_EQ(HomeDir(), "/home/lea");
    EXPECT_EQ(XdgConfigHome(), "/home/lea/.config");
    EXPECT_EQ(AppConfigDir(), "/home/lea/.config/pellix");
    EXPECT_EQ(XdgDataHome(), "/data");
    EXPECT_EQ(AppDataDir(), "/data/pellix");
    EXPECT_EQ(XdgCacheHome(), "/home/lea/.cache");
    EXPECT_EQ(TempDir(), "/tmp");
    Set("TMPDIR", "/var/tmp/");
    EXPECT_EQ(TempDir(), "/var/tmp");
}

TEST_F(EnvTest, DocumentsFolderFromUserDirs)
{
    // DocumentsDir reads user-dirs.dirs from XDG_CONFIG_HOME, so pointing that at a fresh empty
    // folder means there is no file at first.
    char tmpl[] = "/tmp/pellix-paths-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    Set("HOME", "/home/lea");
    Set("XDG_CONFIG_HOME", dir.c_str());
    EXPECT_EQ(DocumentsDir(), "/home/lea/Documents"); // no user-dirs file

    // Each case is one line of user-dirs.dirs and the folder expected from it. $HOME expands, and
    // a trailing slash is dropped. A commented line, a relative path and a bare $HOME/ all fall
    // back to HOME/Documents.
    struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "/home/lea/Dokumente"},
        {"  XDG_DOCUMENTS_DIR=\"/srv/docs/\"", "/srv/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"", "/home/lea/Documents"}, // "unset" by the XDG rule
        {"# XDG_DOCUMENTS_DIR=\"/nope\"", "/home/lea/Documents"},
        {"XDG_DOCUMENTS_DIR=\"relative\"", "/home/lea/Documents"},
    };
    for (const auto& c : cases) {
        // The file is rewritten for each case, with a desktop entry first so the parser must pick
        // the documents key. The temporary stream closes at the end of the statement, before
        // DocumentsDir reads the file.
        std::ofstream(dir + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" << c.line << "\n";
        EXPECT_EQ(DocumentsDir(), c.expected) << c.line;
    }
    // Single quotes keep the path one shell argument.
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(EnvTest, InstallationPlaces)
{
    // Unsetting the override makes the prefix come from where the program itself lies.
    Set("PELLIX_PREFIX", nullptr);
    const std::string programDir = ProgramDir();
    ASSERT_FALSE(programDir.empty());
    // rfind at position 0 is a prefix test: the program path must begin with its folder plus a
    // slash.
    EXPECT_EQ(ProgramPath().rfind(programDir + "/", 0), 0u);
    // The tests run from a build tree's bin folder: its parent is the prefix.
    if (programDir.size() > 4 && programDir.substr(programDir.size() - 4) == "/bin") {
        EXPECT_EQ(InstallPrefix(), programDir.substr(0, programDir.size() - 4));
    }
    Set("PELLIX_PREFIX", "/usr");
    // With prefix /usr the machine config folder is /etc/pellix, not /usr/etc/pellix. Any other
    // prefix keeps it below the prefix, as /opt/pellix/ shows, where the trailing slash is
    // dropped.
    EXPECT_EQ(MachineConfigDir(), "/etc/pellix");
    // The library folder follows the prefix as lib/pellix.
    EXPECT_EQ(InstallLibDir(), "/usr/lib/pellix");
    Set("PELLIX_PREFIX", "/opt/pellix/");
    EXPECT_EQ(MachineConfigDir(), "/opt/pellix/etc/pellix");
}

// An installed binary finds the installation's data folder; a build tree keeps data beside it.
TEST(DataFolder, InstalledBinariesLookInShareBuildTreesBesideThemselves)
{
    namespace fs = std::filesystem;
    // The tree lives in a per-process folder under the test temp dir and is cleared first, so an
    // earlier run cannot change the outcome.
    const fs::path root = fs::path(testing::TempDir()) / ("datadir-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/lib/pellix");
    fs::create_directories(root / "usr/share/pellix");
    fs::create_directories(root / "build/bin");
    fs::create_directories(root / "opt/lib/other");
    const std::string r = root.string();
    // Each case pairs a binary's folder with the data folder expected. A bin or lib/pellix folder
    // under a prefix that has share/pellix maps there. Otherwise the binary's own folder is used.
    const struct {
        std::string folder, data;
    } cases[] = {
        {r + "/usr/bin", r + "/usr/share/pellix"},
        {r + "/usr/lib/pellix", r + "/usr/share/pellix"},
        {r + "/build/bin", r + "/build/bin"},          // no share/pellix beside it
        {r + "/opt/lib/other", r + "/opt/lib/other"},  // not the installation's library folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataDirBeside(c.folder), c.data) << c.folder;
    fs::remove_all(root);
}

TEST(Volumes, RemovableAndOpticalFromTheMountTable)
{
    // Lines follow /proc/mounts: device, mount point, type, options. The \040 in a mount point is
    // an escaped space, which the parser must turn back into a space, as the expected USB STICK
    // shows.
    const std::string mounts = "/dev/sda1 / ext4 rw 0 0\n"
                               "/dev/sdb1 /media/lea/USB\\040STICK vfat rw 0 0\n"
                               "/dev/sdc1 /run/media/lea/BACKUP exfat rw 0 0\n"
                               "/dev/sdd1 /media/other/THEIRS vfat rw 0 0\n"
                               "/dev/sde1 /media/CARD vfat rw 0 0\n"
                               "/dev/sdf1 /mnt/extra ext4 rw 0 0\n"
                               "/dev/sr0 /media/lea/CD_ROM iso9660 ro 0 0\n"
                               "/dev/sr1 /srv/dvd udf ro 0 0\n"
                               "/dev/loop0 /srv/image iso9660 ro 0 0\n"
                               "tmpfs /mnt tmpfs rw 0 0\n"
                               "garbage\n";
    // The expected list is sorted. It holds mounts below /media (directly or in this user's
    // folder), below /run/media/<user> and below /mnt. Another user's /media folder, the root,
    // /mnt itself, the /srv mounts and the garbage line are left out.
    EXPECT_EQ(RemovableVolumesFrom(mounts, "lea"),
              (std::vector<std::string>{"/media/CARD", "/media/lea/CD_ROM", "/media/lea/USB STICK", "/mnt/extra",
                                        "/run/media/lea/BACKUP"}));
    // Both optical file systems count wherever they are mounted, but the loop-mounted iso9660
    // image does not. Empty input gives an empty list.
    EXPECT_EQ(OpticalDrivesFrom(mounts), (std::vector<std::string>{"/media/lea/CD_ROM", "/srv/dvd"}));
    EXPECT_TRUE(RemovableVolumesFrom("", "lea").empty());
}

// A sysfs tree as the kernel lays it out: <sys>/dev/block/<maj:min> links into <sys>/devices.
struct SysFixture {
    std::filesystem::path root;
    // Each fixture gets its own per-process folder under the system temp dir. It is emptied first
    // and removed by the destructor.
    explicit SysFixture(const std::string& name)
        : root(std::filesystem::temp_directory_path() / (name + std::to_string(getpid())))
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "dev" / "block");
    }
    ~SysFixture() { std::filesystem::remove_all(root); }
    // A disk below `bus` with the removable flag, and its partition `part` (0: none).
    void Disk(const std::string& bus, const std::string& disk, const char* removable, const std::string& majMin, int part = 0)
    {
        // The disk folder sits below the bus path under devices, the way sysfs lays it out, with
        // its removable flag in a file.
        const std::filesystem::path dir = root / "devices" / bus / "block" / disk;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "removable") << removable << "\n";
        std::filesystem::path dev = dir;
        // For a partition, the link points at the partition's subfolder (disk name plus number)
        // with a partition file. The removable flag stays on the parent disk, so the code under
        // test must look one level up.
        if (part) {
            dev = dir / (disk + std::to_string(part));
            std::filesystem::create_directories(dev);
            std::ofstream(dev / "partition") << part << "\n";
        }
        // A relative link from dev/block to the device folder keeps the tree valid wherever root
        // is.
        std::filesystem::create_symlink(std::filesystem::relative(dev, root / "dev" / "block"), root / "dev" / "block" / majMin);
    }
};

TEST(Volumes, RemovableFromTheMountInfoAndTheDisksSysfsSays)
{
    SysFixture sys("pellix-sysfs-");
    // sdb's removable flag is 0, but its path runs through a USB host, and its mount is still
    // expected in the list.
    sys.Disk("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", "sdb", "0", "8:17", 1); // USB disk
    // The card reader's disk has flag 1, so its partition's mount at /srv/card counts even though
    // /srv is no removable location.
    sys.Disk("pci0000:00/0000:00:1d.0/mmc0/mmc0:0001", "mmcblk0", "1", "179:1", 1); // card reader
    sys.Disk("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0", "sda", "0", "8:1", 1);      // inside
    sys.Disk("pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0", "sr0", "1", "11:0");         // optical
    // Lines follow /proc/self/mountinfo: mount id, parent id, major:minor, root, mount point,
    // options, optional fields, a dash, type, source, super options.
    const std::string info = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "40 22 8:17 / /home/lea/stick rw shared:20 - vfat /dev/sdb1 rw\n"
                             "41 22 179:1 / /srv/card rw - exfat /dev/mmcblk0p1 rw\n"
                             "42 22 8:1 /data /data rw - ext4 /dev/sda1 rw\n"
                             "43 22 0:50 / /media/lea/NET\\040SHARE rw - cifs //nas/x rw\n"
                             "44 22 11:0 / /media/lea/CD iso9660 ro - iso9660 /dev/sr0 ro\n"
                             "45 22 11:0 / /srv/disc ro - udf /dev/sr0 ro\n"
                             "46 22 8:17 / / rw - vfat /dev/sdb1 rw\n"
                             "47 22 99:99 / /srv/gone rw - ext4 /dev/x rw\n"
                             "48 22 ../../x / /srv/escape rw - ext4 /dev/x rw\n"
                             "49 22 8:1 / /broken rw\n"
                             "short line\n";
    // Expected are the stick and the card, found through their sysfs disks, and the CD and network
    // share, found by their place in this user's media folder. Left out are the internal disk, the
    // unknown 99:99, the ../../x id that must not leave the sysfs root, the line without a dash,
    // the short line, the sdb mount at / and /srv/disc.
    EXPECT_EQ(RemovableVolumesFromMountInfo(info, "lea", sys.root.string()),
              (std::vector<std::string>{"/home/lea/stick", "/media/lea/CD", "/media/lea/NET SHARE", "/srv/card"}));
    // Optical drives come from the iso9660 and udf lines wherever they are mounted, and need no
    // sysfs tree.
    EXPECT_EQ(OpticalDrivesFromMountInfo(info), (std::vector<std::string>{"/media/lea/CD", "/srv/disc"}));
    // Without sysfs only the location rule is left.
    EXPECT_EQ(RemovableVolumesFromMountInfo(info, "lea", (sys.root / "none").string()),
              (std::vector<std::string>{"/media/lea/CD", "/media/lea/NET SHARE"}));
}

TEST(NetworkShares, MountedSharesMapToTheirNamesAndBack)
{
    // cifs, smb3 and nfs4 lines give network mounts. The tmpfs line and the sources with no server
    // or no share are expected to give no usable mapping.
    const std::string info = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "50 22 0:50 / /mnt/profile rw - cifs //schule/profile rw,vers=3.0\n"
                             "51 22 0:50 /klasse\\0403 /mnt/klasse\\0403 rw - cifs //schule/profile/klasse\\0403 rw\n"
                             "52 22 0:52 / /srv/texte/ rw - nfs4 nas:/export/texte rw\n"
                             "53 22 0:50 /Lehrer /home/lea/lehrer rw - cifs //schule/profile rw\n"
                             "54 22 0:54 / /mnt/Share\\040Name rw - smb3 //Schule/Share\\040Name rw\n"
                             "55 22 0:53 / /mnt/profilex rw - tmpfs tmpfs rw\n"
                             "56 22 0:55 / /mnt/odd rw - nfs :/export rw\n"
                             "57 22 0:56 / /mnt/bare rw - cifs // rw\n"
                             "short line\n";
    // Parsed once and shared by both directions of the checks below.
    const std::vector<NetworkMount> mounts = NetworkMountsFromMountInfo(info);
    struct Both {
        const char* path;
        const char* unc; // null: a local path
    };
    // Each path must map to its UNC name and back to the same path. When several mounts serve one
    // share, the one whose root covers most of the path wins, so \\schule\profile\Lehrer\Plan.hal
    // comes back as the bound folder and not as /mnt/profile/Lehrer/Plan.hal.
    const Both both[] = {
        {"/mnt/profile", "\\\\schule\\profile"},
        {"/mnt/profile/Anna.pdt", "\\\\schule\\profile\\Anna.pdt"},
        {"/mnt/klasse 3/Ben.pdt", "\\\\schule\\profile\\klasse 3\\Ben.pdt"}, // a folder of a share, mounted
        {"/home/lea/lehrer/Plan.hal", "\\\\schule\\profile\\Lehrer\\Plan.hal"}, // bound from inside a share
        {"/srv/texte/Fabeln/Igel.txt", "\\\\nas\\export\\texte\\Fabeln\\Igel.txt"},
        {"/mnt/Share Name/x.pdt", "\\\\Schule\\Share Name\\x.pdt"},
        {"/mnt/profilex/Anna.pdt", nullptr}, // a neighbour's name is no child
        {"/mnt/odd/a", nullptr},
        {"/home/lea/Anna.pdt", nullptr},
    };
    for (const Both& c : both) {
        const std::optional<std::string> unc = ToUncPath(c.path, mounts);
        // Whether a name exists is asserted first, so a missing name stops the case before it is
        // dereferenced.
        ASSERT_EQ(unc.has_value(), c.unc != nullptr) << c.path;
        if (!c.unc)
            continue;
        EXPECT_EQ(*unc, c.unc) << c.path;
        EXPECT_EQ(FromUncPath(*unc, mounts), std::optional<std::string>(c.path)) << c.path;
    }
    struct Back {
        const char* unc;
        const char* path; // null: no mount serves it
    };
    // Server and share match without regard to case and with either slash, and the rest of the
    // path is kept as written. A neighbour share name, another server, a name without a share, a
    // plain path and empty text map to nothing.
    const Back back[] = {
        {"\\\\schule\\profile", "/mnt/profile"},
        {"\\\\SCHULE\\Profile\\Anna.pdt", "/mnt/profile/Anna.pdt"},
        {"//schule/profile/Anna.pdt", "/mnt/profile/Anna.pdt"},
        {"\\\\schule/profile\\Texte/a.txt", "/mnt/profile/Texte/a.txt"},
        {"\\\\schule\\share name\\x.pdt", "/mnt/Share Name/x.pdt"},
        {"\\\\schule\\profilex\\Anna.pdt", nullptr},
        {"\\\\andere\\profile\\Anna.pdt", nullptr},
        {"\\\\schule", nullptr},
        {"\\\\", nullptr},
        {"/mnt/profile/Anna.pdt", nullptr},
        {"", nullptr},
    };
    for (const Back& c : back)
        EXPECT_EQ(FromUncPath(c.unc, mounts), c.path ? std::optional<std::string>(c.path) : std::nullopt) << c.unc;
    // An empty table gives no mounts.
    EXPECT_TRUE(NetworkMountsFromMountInfo("").empty());
}

TEST(NetworkShares, ASystemMountedFromTheNetworkAtTheRootKeepsItsSeparators)
{
    // A diskless station: "/" itself is an nfs export, with a share mounted further down.
    const std::string info = "20 1 0:20 / / rw - nfs4 server:/srv/ltsp/root rw\n"
                             "50 20 0:50 / /mnt/profile rw - cifs //schule/profile rw\n";
    // The nfs export at / and the cifs share below it both become network mounts.
    const std::vector<NetworkMount> mounts = NetworkMountsFromMountInfo(info);
    // Every local path now has a UNC name. The deeper cifs mount wins inside its folder, and /
    // itself maps to the bare export with no trailing separator.
    const struct {
        const char* path;
        const char* unc;
    } cases[] = {
        {"/mnt/profile/Anna.pdt", "\\\\schule\\profile\\Anna.pdt"},
        {"/opt/pellix", "\\\\server\\srv\\ltsp\\root\\opt\\pellix"},
        {"/home/lea/Anna.pdt", "\\\\server\\srv\\ltsp\\root\\home\\lea\\Anna.pdt"},
        {"/", "\\\\server\\srv\\ltsp\\root"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> unc = ToUncPath(c.path, mounts);
        ASSERT_TRUE(unc.has_value()) << c.path;
        EXPECT_EQ(*unc, c.unc) << c.path;
        // Each name must also lead back to the exact path it came from.
        EXPECT_EQ(FromUncPath(*unc, mounts), std::optional<std::string>(c.path)) << c.path;
    }
}

TEST_F(EnvTest, ExtraFoldersCountAsVolumesAndOpticalDrives)
{
    SysFixture sys("pellix-extra-");
    const std::filesystem::path info = sys.root / "mountinfo";
    // The table names one optical disc. The other entries must come from the two variables.
    std::ofstream(info) << "44 22 11:0 / /media/lea/CD ro - iso9660 /dev/sr0 ro\n";
    const std::string stick = (sys.root / "stick").string(), disc = (sys.root / "disc").string();
    std::filesystem::create_directories(stick);
    std::filesystem::create_directories(disc);
    // Both variables are colon-separated lists. The stick is given with a trailing slash yet found
    // without it, and the relative optical entry is dropped, as the exact list below shows.
    Set("PELLIX_EXTRA_VOLUMES", (stick + "/:/does/not/exist").c_str());
    Set("PELLIX_EXTRA_OPTICAL_DRIVES", (disc + ":relative").c_str());
    // MountSources points the functions at this mountinfo file and the fake sysfs root instead of
    // the system's.
    const MountSources sources{info.string(), sys.root.string()};
    const std::vector<std::string> volumes = RemovableVolumes(sources);
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), stick), volumes.end());
    // The extra drive follows the one from the mount table.
    EXPECT_EQ(OpticalDrives(sources), (std::vector<std::string>{"/media/lea/CD", disc}));
}

} // namespace
