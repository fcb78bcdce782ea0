#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    void Set(const char* name, const char* value)
    {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_F(EnvTest, XdgPlacesFollowTheEnvironment)
{
    Set("HOME", "/home/lea");
    Set("XDG_CONFIG_HOME", nullptr);
    Set("XDG_DATA_HOME", "/data/");
    Set("XDG_CACHE_HOME", "relative/ignored");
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
    char tmpl[] = "/tmp/pellix-paths-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    Set("HOME", "/home/lea");
    Set("XDG_CONFIG_HOME", dir.c_str());
    EXPECT_EQ(DocumentsDir(), "/home/lea/Documents"); // no user-dirs file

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
        std::ofstream(dir + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" << c.line << "\n";
        EXPECT_EQ(DocumentsDir(), c.expected) << c.line;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(EnvTest, InstallationPlaces)
{
    Set("PELLIX_PREFIX", nullptr);
    const std::string programDir = ProgramDir();
    ASSERT_FALSE(programDir.empty());
    EXPECT_EQ(ProgramPath().rfind(programDir + "/", 0), 0u);
    // The tests run from a build tree's bin folder: its parent is the prefix.
    if (programDir.size() > 4 && programDir.substr(programDir.size() - 4) == "/bin") {
        EXPECT_EQ(InstallPrefix(), programDir.substr(0, programDir.size() - 4));
    }
    Set("PELLIX_PREFIX", "/usr");
    EXPECT_EQ(MachineConfigDir(), "/etc/pellix");
    EXPECT_EQ(InstallLibDir(), "/usr/lib/pellix");
    Set("PELLIX_PREFIX", "/opt/pellix/");
    EXPECT_EQ(MachineConfigDir(), "/opt/pellix/etc/pellix");
}

TEST(Volumes, RemovableAndOpticalFromTheMountTable)
{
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
    EXPECT_EQ(RemovableVolumesFrom(mounts, "lea"),
              (std::vector<std::string>{"/media/CARD", "/media/lea/CD_ROM", "/media/lea/USB STICK", "/mnt/extra",
                                        "/run/media/lea/BACKUP"}));
    EXPECT_EQ(OpticalDrivesFrom(mounts), (std::vector<std::string>{"/media/lea/CD_ROM", "/srv/dvd"}));
    EXPECT_TRUE(RemovableVolumesFrom("", "lea").empty());
}

} // namespace
