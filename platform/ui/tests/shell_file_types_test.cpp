/*
 * Tests how entries of the desktop-entry format are read (which MIME types the [Desktop Entry]
 * group claims, which of them the system lacks, which program its Exec key starts), and how
 * UpdateShellRegistration writes, keeps or removes a build tree's entry and MIME package in a
 * user's home. A fixture makes a temporary root holding a build-tree program with its
 * desktop/<id>.desktop and .xml, an empty home data folder and a system data folder. Places aims a
 * ShellPlaces at these folders, saying whether the program runs from the build tree and whether
 * the system already knows its types. Each case seeds the home, runs the registration, then
 * compares the home's file set, file contents, the user's mimeinfo.cache and the ShellChanges
 * flags.
 */
#include "platform/ui/ShellFileTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ShellFileTypes, TypesOfTheDesktopEntryGroupAndWhichTheSystemLacks)
{
    // Only the [Desktop Entry] group counts: the spaces around an item and the empty items between
    // semicolons are dropped, and the action group's MimeType is ignored.
    const QString entry = QStringLiteral(
        "[Desktop Entry]\n"
        "Name=Pellix\n"
        "MimeType=application/x-pellix-homework; text/plain;;\n"
        "[Desktop Action Print]\n"
        "MimeType=application/x-other\n");
    const QStringList types = pellix::ui::DesktopEntryMimeTypes(entry);
    EXPECT_EQ(types, (QStringList{"application/x-pellix-homework", "text/plain"}));
    EXPECT_TRUE(pellix::ui::DesktopEntryMimeTypes(QStringLiteral("[Other]\nMimeType=text/plain\n")).isEmpty());
    // text/plain is expected to be in the system's database, so only the made-up type is reported
    // as lacking.
    EXPECT_EQ(pellix::ui::UnknownMimeTypes({"text/plain", "application/x-pellix-not-a-type"}),
              QStringList{"application/x-pellix-not-a-type"});
}

} // namespace

namespace {

namespace fs = std::filesystem;
using pellix::ui::ShellChanges;
using pellix::ui::ShellPlaces;

const QString kId = QStringLiteral("de.morvath.Pellix");

TEST(ShellFileTypes, ProgramOfTheExecKey)
{
    struct Case {
        const char* entry;
        const char* program;
    };
    // The second entry's text holds pel\\"lix inside quotes, which the string escape and then
    // Exec's quoting turn into pel"lix; a bare name without a path and an Exec found only in
    // another group both give an empty program; an unclosed quote yields the rest of the line.
    const Case cases[] = {
        {"[Desktop Entry]\nExec=/opt/p/bin/pellix %f\n", "/opt/p/bin/pellix"},
        {"[Desktop Entry]\nExec=\"/home/a b/bin/pel\\\\\"lix\" %f\n", "/home/a b/bin/pel\"lix"},
        {"[Desktop Entry]\nExec=pellix %f\n", ""},
        {"[Desktop Action X]\nExec=/opt/other\n[Desktop Entry]\nName=P\n", ""},
        {"[Desktop Entry]\nExec=\"/unterminated\n", "/unterminated"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pellix::ui::DesktopEntryProgram(QString::fromUtf8(c.entry)), QString::fromUtf8(c.program)) << c.entry;
}

// A home, the system's data folder and a build tree whose program registers desktop/<id>.desktop.
class ShellRegistration : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place, giving each test its own root, which TearDown
        // removes.
        char pattern[] = "/tmp/pellix-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_program = m_root / "build/bin/pellix";
        Write(m_program, "");
        // The entry the build tree ships; the tests compare the home's copy with it byte for byte.
        m_template = Entry(m_program.string());
        Write(m_root / "build/bin/desktop" / (kId.toStdString() + ".desktop"), m_template);
        Write(m_root / "build/bin/desktop" / (kId.toStdString() + ".xml"), "<mime-info/>\n");
        fs::create_directories(m_root / "home/data");
        fs::create_directories(m_root / "sys");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // An entry whose Exec starts program; the tests mark an entry "gone" by pointing it at a
    // program that does not exist.
    static std::string Entry(const std::string& program)
    {
        return "[Desktop Entry]\nType=Application\nName=Pellix\nExec=" + program +
               " %f\nMimeType=application/x-pellix-homework;\n";
    }
    static void Write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Without buildTree the build entry and package stay empty, which is how the installed program
    // is modelled; typesKnown reports whether the system already knows the types.
    ShellPlaces Places(bool buildTree, bool typesKnown) const
    {
        ShellPlaces p;
        p.dataHome = QString::fromStdString((m_root / "home/data").string());
        p.dataDirs = {QString::fromStdString((m_root / "sys").string())};
        // Lies under the temporary home, so anything written to this older menu folder appears in
        // HomeFiles.
        p.legacyMenuDir = QString::fromStdString((m_root / "home/.gnome/apps").string());
        if (buildTree) {
            p.buildEntry = QString::fromStdString((m_root / "build/bin/desktop" / (kId.toStdString() + ".desktop")).string());
            p.buildPackage = QString::fromStdString((m_root / "build/bin/desktop" / (kId.toStdString() + ".xml")).string());
        }
        p.typesKnown = typesKnown;
        return p;
    }
    // Every file below the home, relative to it.
    std::set<std::string> HomeFiles() const
    {
        std::set<std::string> files;
        // Folders are skipped, so a folder emptied by the registration counts as nothing.
        for (const auto& e : fs::recursive_directory_iterator(m_root / "home"))
            if (!e.is_directory())
                files.insert(fs::relative(e.path(), m_root / "home").string());
        return files;
    }

    fs::path m_root, m_program;
    std::string m_template;
    // Relative to the home, like HomeFiles' entries; the build tree registers under the id with
    // ".BuildTree" added, never under the bare id.
    const std::string kApps = "data/applications/";
    const std::string kPackages = "data/mime/packages/";
    const std::string kBuildEntry = "data/applications/de.morvath.Pellix.BuildTree.desktop";
    const std::string kBuildPackage = "data/mime/packages/de.morvath.Pellix.BuildTree.xml";
};

TEST_F(ShellRegistration, BuildTreeRegistersOnlyItsEntryAndTypesUnderItsOwnName)
{
    // First start from the build tree with the types still unknown: both flags report a change and
    // just the two BuildTree files appear.
    const ShellChanges changes = pellix::ui::UpdateShellRegistration(kId, Places(true, false));
    EXPECT_TRUE(changes.desktop);
    EXPECT_TRUE(changes.mime);
    // Nothing under the package's own name, no menu files, no copies for older desktops.
    EXPECT_EQ(HomeFiles(), (std::set<std::string>{kBuildEntry, kBuildPackage}));
    EXPECT_EQ(Read(m_root / "home" / kBuildEntry), m_template);

    // Registered and known: the next start changes nothing.
    const ShellChanges again = pellix::ui::UpdateShellRegistration(kId, Places(true, true));
    EXPECT_FALSE(again.desktop || again.mime);
    EXPECT_EQ(HomeFiles(), (std::set<std::string>{kBuildEntry, kBuildPackage}));
}

TEST_F(ShellRegistration, EntriesOfGoneProgramsAndBuildTreesUnderThePackagesNameGo)
{
    const std::string gone = Entry((m_root / "old-clone/bin/pellix").string());
    const std::string own = "[Desktop Entry]\nName=Mein Pellix\nExec=pellix --x %f\n";
    struct Case {
        const char* what;
        bool buildTree;
        std::map<std::string, std::string> before;
        std::set<std::string> after;
    };
    const std::string legacy = kApps + "de.morvath.Pellix.desktop";
    const std::string gnome = ".gnome/apps/de.morvath.Pellix.desktop";
    // Four runs: a registration under the bare id is cleared away and the BuildTree pair written;
    // an entry naming a gone program is rewritten; the installed program removes every file; a
    // user's own entry, one whose Exec runs a plain installed name, survives along with the cache.
    const std::vector<Case> cases = {
        {"an older build tree's registration under the package's name, started from the build tree", true,
         {{legacy, m_template}, {gnome, m_template + "OnlyShowIn=Old;\n"}},
         {kBuildEntry, kBuildPackage}},
        {"the build tree's entry for a program that is gone is made anew", true,
         {{kBuildEntry, gone}, {kBuildPackage, "<mime-info/>\n"}},
         {kBuildEntry, kBuildPackage}},
        {"the installed program removes the build tree's registration and older ones", false,
         {{legacy, m_template}, {kBuildEntry, m_template}, {kBuildPackage, "x"}, {kPackages + "de.morvath.Pellix.xml", "x"}},
         {}},
        {"the installed program keeps the user's own entry, which starts the installed one", false,
         {{legacy, own}, {kApps + "mimeinfo.cache", "[MIME Cache]\n"}},
         {legacy, kApps + "mimeinfo.cache"}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty home, so files left by earlier cases do not count.
        fs::remove_all(m_root / "home");
        for (const auto& [file, text] : c.before)
            Write(m_root / "home" / file, text);
        pellix::ui::UpdateShellRegistration(kId, Places(c.buildTree, true));
        EXPECT_EQ(HomeFiles(), c.after) << c.what;
        // A surviving build entry must equal the template, even where it named a gone program
        // before.
        if (c.after.count(kBuildEntry)) {
            EXPECT_EQ(Read(m_root / "home" / kBuildEntry), m_template) << c.what;
        }
    }
}

TEST_F(ShellRegistration, AnInstalledEntryWinsOverTheBuildTree)
{
    // Another clone registered first; this build tree leaves it alone.
    const fs::path other = m_root / "other/bin/pellix";
    Write(other, "");
    Write(m_root / "home" / kBuildEntry, Entry(other.string()));
    Write(m_root / "home" / kBuildPackage, "<mime-info/>\n");
    // The existing entry names a program that exists, so this build tree leaves it as it is.
    pellix::ui::UpdateShellRegistration(kId, Places(true, true));
    EXPECT_EQ(Read(m_root / "home" / kBuildEntry), Entry(other.string()));

    // Once the package's entry is in the system's data folders, no build tree's entry is left.
    Write(m_root / "sys/applications/de.morvath.Pellix.desktop", Entry("pellix"));
    // Once an entry with the bare id sits in the system folder, the build tree's files are removed
    // and both flags report it.
    const ShellChanges changes = pellix::ui::UpdateShellRegistration(kId, Places(true, true));
    EXPECT_TRUE(changes.desktop && changes.mime);
    EXPECT_TRUE(HomeFiles().empty());
    // Types unknown does not bring the build tree's files back while the installed entry exists.
    pellix::ui::UpdateShellRegistration(kId, Places(true, false));
    EXPECT_TRUE(HomeFiles().empty());
}

// The user's desktop database ranks above an installation's: listed there, the build tree's entry
// would still open homework once the package is installed. It never is, whether the build tree
// registers or the installed program cleans up; the package's name goes only where the user's
// folder lacks that entry, and the other programs' lines stay as they were.
TEST_F(ShellRegistration, TheUsersDesktopDatabaseNeverListsTheBuildTree)
{
    const std::string cache = kApps + "mimeinfo.cache";
    const std::string listed = "[MIME Cache]\n"
                               "application/x-pellix-homework=de.morvath.Pellix.BuildTree.desktop;\n"
                               "application/x-pellix-profile=de.morvath.Pellix.desktop;de.morvath.Pellix.BuildTree.desktop;\n"
                               "text/plain=gedit.desktop;de.morvath.Pellix.BuildTree.desktop;vim.desktop;\n";
    const std::string own = "[Desktop Entry]\nName=Mein Pellix\nExec=pellix --x %f\n";
    struct Case {
        const char* what;
        bool buildTree, installed;
        std::map<std::string, std::string> before;
        std::string after;
    };
    // In the first case the homework line listed only the build entry and goes, the profile line
    // goes because the home has no entry under the bare id, and text/plain keeps gedit and vim in
    // order; with the user's own entry present, the profile line keeps the bare id.
    const std::vector<Case> cases = {
        {"a build tree registers", true, false, {{cache, listed}}, "[MIME Cache]\ntext/plain=gedit.desktop;vim.desktop;\n"},
        {"a build tree registered before", true, false, {{cache, listed}, {kBuildEntry, m_template}},
         "[MIME Cache]\ntext/plain=gedit.desktop;vim.desktop;\n"},
        {"the installed program", false, true, {{cache, listed}, {kBuildEntry, m_template}},
         "[MIME Cache]\ntext/plain=gedit.desktop;vim.desktop;\n"},
        {"the user's own entry under the package's name", false, true,
         {{cache, listed}, {kApps + "de.morvath.Pellix.desktop", own}},
         "[MIME Cache]\napplication/x-pellix-profile=de.morvath.Pellix.desktop;\n"
         "text/plain=gedit.desktop;vim.desktop;\n"},
        {"nothing of ours listed", true, false, {{cache, "[MIME Cache]\ntext/plain=gedit.desktop\n"}},
         "[MIME Cache]\ntext/plain=gedit.desktop\n"},
        {"another program's comment names our entry", true, false,
         {{cache, "[MIME Cache]\n# was: text/plain=de.morvath.Pellix.BuildTree.desktop;\ntext/plain=gedit.desktop;\n"}},
         "[MIME Cache]\n# was: text/plain=de.morvath.Pellix.BuildTree.desktop;\ntext/plain=gedit.desktop;\n"},
        {"a database with Windows line ends", true, false,
         {{cache, "[MIME Cache]\r\ntext/plain=gedit.desktop;de.morvath.Pellix.BuildTree.desktop;\r\n"
                  "text/x-hal=de.morvath.Pellix.BuildTree.desktop;\r\ntext/html=firefox.desktop\r\n"}},
         "[MIME Cache]\r\ntext/plain=gedit.desktop;\r\ntext/html=firefox.desktop\r\n"},
    };
    for (const Case& c : cases) {
        fs::remove_all(m_root / "home");
        // The system folder is emptied too, so only a case with installed set has a system entry.
        fs::remove_all(m_root / "sys");
        for (const auto& [file, text] : c.before)
            Write(m_root / "home" / file, text);
        if (c.installed)
            Write(m_root / "sys/applications/de.morvath.Pellix.desktop", Entry("pellix"));
        pellix::ui::UpdateShellRegistration(kId, Places(c.buildTree, true));
        EXPECT_EQ(Read(m_root / "home" / cache), c.after) << c.what;
        // The build entry exists afterwards exactly when nothing is installed in the system
        // folder.
        EXPECT_EQ(fs::exists(m_root / "home" / kBuildEntry), !c.installed) << c.what;
    }
}

// A cache that is no plain file (a pipe someone made there) is left alone: reading it would wait
// for a writer, and the program's start with it.
TEST_F(ShellRegistration, ADesktopDatabaseThatIsNoFileIsNotRead)
{
    const fs::path cache = m_root / "home" / kApps / "mimeinfo.cache";
    fs::create_directories(cache.parent_path());
    ASSERT_EQ(mkfifo(cache.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    // Registration runs on its own thread so that a read blocked on the pipe can be noticed
    // instead of hanging the test.
    std::thread registration([&] {
        pellix::ui::UpdateShellRegistration(kId, Places(true, false));
        done = true;
    });
    // A reader waiting in the pipe lets a writer open it without waiting; that writer, closing,
    // then ends the reader's wait, so this loop ends either way.
    bool read = false;
    while (!done && !read) {
        // A nonblocking open for writing fails when no reader holds the pipe open, so success
        // means the registration opened the cache for reading.
        const int fd = ::open(cache.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        read = fd >= 0;
        if (read)
            ::close(fd);
        std::this_thread::yield();
    }
    registration.join();
    EXPECT_FALSE(read) << "the start waited on the pipe for a writer";
    // The pipe is neither replaced nor removed by the registration.
    EXPECT_TRUE(fs::is_fifo(cache));
}

} // namespace
