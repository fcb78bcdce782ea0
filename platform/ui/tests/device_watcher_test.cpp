// Device notices from a fixture mount table and sysfs tree.
#include "platform/ui/DeviceWatcher.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndPrivate_p.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Records each WM_DEVICECHANGE with the GetTickCount value at the moment it is handled, so a test
// can check both the order of the events and when each one arrived. In this file that tick follows
// the VirtualClock.
class NoticeWnd : public CWnd {
public:
    struct Notice {
        UINT event;
        DWORD tick;
        bool operator==(const Notice&) const = default;
    };
    std::vector<Notice> notices;
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR)
    {
        notices.push_back({nEventType, GetTickCount()});
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NoticeWnd, CWnd)
    ON_WM_DEVICECHANGE()
END_MESSAGE_MAP()

struct DeviceNotices : ::testing::Test {
    // The temporary directory is declared before the paths built from it, because members are
    // initialised in declaration order. Each test gets a fresh tree, which is removed when the
    // fixture goes.
    QTemporaryDir dir;
    std::filesystem::path root{dir.path().toStdString()};
    std::filesystem::path mountInfo = root / "mountinfo";
    std::filesystem::path sys = root / "sys";
    // The root mount on 8:1 begins every table that Write produces, so the inside disk is always
    // mounted and never counts as a volume.
    const std::string base = "22 1 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n";

    // Builds a small sysfs: one block device directory per disk, each with a removable file and a
    // partition subdirectory. Both disks say removable is 0, so that flag cannot be what tells the
    // stick from the inside disk.
    void SetUp() override
    {
        // A USB stick's partition, 8:17, and the inside disk, 8:1.
        const auto stick = sys / "devices/pci0000:00/0000:00:14.0/usb2/2-1/host6/block/sdb";
        const auto inside = sys / "devices/pci0000:00/0000:00:17.0/ata1/host0/block/sda";
        std::filesystem::create_directories(stick / "sdb1");
        std::filesystem::create_directories(inside / "sda1");
        std::filesystem::create_directories(sys / "dev/block");
        std::ofstream(stick / "removable") << "0\n";
        std::ofstream(inside / "removable") << "0\n";
        std::ofstream(stick / "sdb1/partition") << "1\n";
        std::ofstream(inside / "sda1/partition") << "1\n";
        // The relative targets climb from sys/dev/block back up to sys. This lets the major:minor
        // field of a mount line lead to the partition's directory under devices.
        std::filesystem::create_symlink("../../devices/pci0000:00/0000:00:14.0/usb2/2-1/host6/block/sdb/sdb1", sys / "dev/block/8:17");
        std::filesystem::create_symlink("../../devices/pci0000:00/0000:00:17.0/ata1/host0/block/sda/sda1", sys / "dev/block/8:1");
        // Creates the table with only the root line, before any watcher reads it.
        Write("");
    }
    // Truncates the file and rewrites it whole, so each call replaces the table rather than adding
    // to it.
    void Write(const std::string& lines) { std::ofstream(mountInfo, std::ios::trunc) << base << lines; }
    pellix::paths::MountSources Sources() const { return {mountInfo.string(), sys.string()}; }
};

TEST_F(DeviceNotices, EachChangeOfTheTableGivesItsNotices)
{
    // The clock starts at 1000 ms. Advancing it 50 ms after each step gives the stamps 1000, 1050
    // and 1100 expected below.
    pellix::ui::VirtualClock clock(1'000);
    NoticeWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    pellix::ui::DeviceWatcher watcher([&] { return frame.m_hWnd; }, Sources());
    EXPECT_FALSE(watcher.IsWatching()) << "a fixture file is read on request only";
    EXPECT_TRUE(watcher.Volumes().empty());

    const std::string stick = "40 22 8:17 / /home/lea/stick rw - vfat /dev/sdb1 rw\n";
    const std::string disc = "44 22 11:0 / /srv/disc ro - iso9660 /dev/sr0 ro\n";
    const std::string data = "45 22 8:1 /data /data rw - ext4 /dev/sda1 rw\n";
    struct Step {
        std::string table;
        std::vector<std::string> volumes;
    };
    // The first step adds the stick, giving an arrival. The second adds the disc and a second
    // mount of 8:1; that is one arrival, for the disc only. The third drops the stick, giving a
    // removal.
    const Step steps[] = {
        {stick, {"/home/lea/stick"}},
        {stick + disc + data, {"/home/lea/stick", "/srv/disc"}}, // the inside disk is no volume
        {disc + data, {"/srv/disc"}},
    };
    for (const Step& s : steps) {
        Write(s.table);
        watcher.Rescan();
        EXPECT_EQ(watcher.Volumes(), s.volumes);
        clock.Advance(50);
    }
    // Three changes 50 ms apart: three notices, none held back.
    const std::vector<NoticeWnd::Notice> want = {
        {DBT_DEVICEARRIVAL, 1'000}, {DBT_DEVICEARRIVAL, 1'050}, {DBT_DEVICEREMOVECOMPLETE, 1'100}};
    EXPECT_EQ(frame.notices, want);

    // Nothing changed: nothing said. A swap is a removal, then an arrival.
    watcher.Rescan();
    // Going from the disc to the stick removes one volume and adds another. The order asserted
    // below is the removal first.
    Write(stick + data);
    watcher.Rescan();
    // Delivers anything still queued for the window before the notices are counted.
    pellix::ui::PumpMessages();
    ASSERT_EQ(frame.notices.size(), 5u);
    EXPECT_EQ(frame.notices[3].event, static_cast<UINT>(DBT_DEVICEREMOVECOMPLETE));
    EXPECT_EQ(frame.notices[4].event, static_cast<UINT>(DBT_DEVICEARRIVAL));
}

TEST_F(DeviceNotices, TheKernelsTableIsWatchedAndNoWindowMeansNoNotice)
{
    // A watcher given no sources reads the kernel's own table, and is the only kind that watches.
    pellix::ui::DeviceWatcher kernel([] { return static_cast<HWND>(nullptr); });
    EXPECT_TRUE(kernel.IsWatching());
    pellix::ui::DeviceWatcher fixture([] { return static_cast<HWND>(nullptr); }, Sources());
    Write("40 22 8:17 / /home/lea/stick rw - vfat /dev/sdb1 rw\n");
    fixture.Rescan(); // posts nowhere, still takes the reading
    EXPECT_EQ(fixture.Volumes(), (std::vector<std::string>{"/home/lea/stick"}));
}

} // namespace
