/*
 * Keeps a sorted list of the removable volumes and optical drives named by the mount sources, and
 * turns each difference between two readings into a posted WM_DEVICECHANGE. The constructor takes
 * the first reading. When the mount info path lies under /proc/, it also opens that file and lets
 * a QSocketNotifier call Rescan on each wake. Rescan compares the new reading with the stored one
 * and posts removals before arrivals. The application object creates one lazily. Its target looks
 * up the main window at each notice, so a window made later is still found.
 */
#include "platform/ui/DeviceWatcher.h"

#include "platform/ui/WinApp.h"

#include <QSocketNotifier>

#include <algorithm>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace pellix::ui {

DeviceWatcher::DeviceWatcher(std::function<HWND()> target, pellix::paths::MountSources sources)
    : m_target(std::move(target)), m_sources(std::move(sources))
{
    // This is the baseline: volumes already mounted at construction never produce an arrival
    // notice.
    m_volumes = Read();
    // Only the kernel's table signals changes; a regular file never does.
    if (m_sources.mountInfo.rfind("/proc/", 0) != 0)
        return;
    m_fd = ::open(m_sources.mountInfo.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // The Exception kind matches the priority flag the kernel raises after a mount change.
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { Rescan(); });
}

DeviceWatcher::~DeviceWatcher()
{
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<std::string> DeviceWatcher::Read() const
{
    std::vector<std::string> all = pellix::paths::RemovableVolumes(m_sources);
    const std::vector<std::string> optical = pellix::paths::OpticalDrives(m_sources);
    all.insert(all.end(), optical.begin(), optical.end());
    // Sorting and removing duplicates lists a path that both sources report only once. It also
    // gives the order that set_difference in Rescan requires.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

void DeviceWatcher::Rescan()
{
    std::vector<std::string> now = Read();
    std::vector<std::string> gone, came;
    // Both lists are sorted. An old reading {a, b} and a new one {b, c} give gone {a} and came
    // {c}.
    std::set_difference(m_volumes.begin(), m_volumes.end(), now.begin(), now.end(), std::back_inserter(gone));
    std::set_difference(now.begin(), now.end(), m_volumes.begin(), m_volumes.end(), std::back_inserter(came));
    // The new reading is stored before the target check, so a notice dropped for want of a window
    // is not sent again at the next change.
    m_volumes = std::move(now);
    const HWND hwnd = m_target ? m_target() : nullptr;
    if (!hwnd)
        return;
    // The notices carry no path, only one message per volume that went or came.
    for (size_t i = 0; i < gone.size(); ++i)
        ::PostMessage(hwnd, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    for (size_t i = 0; i < came.size(); ++i)
        ::PostMessage(hwnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
}

} // namespace pellix::ui

void CWinApp::StartDeviceNotices()
{
    // A second call keeps the watcher already running.
    if (m_pDeviceWatcher)
        return;
    // The watcher uses the default mount sources. The main window is asked for at each notice, not
    // now.
    m_pDeviceWatcher = std::make_unique<pellix::ui::DeviceWatcher>([] {
        CWnd* main = AfxGetMainWnd();
        return main ? main->m_hWnd : nullptr;
    });
}
