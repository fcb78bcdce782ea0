#pragma once
// Device notices: watches the mount table and posts WM_DEVICECHANGE to a window (the main frame)
// when a removable volume or an optical drive (paths::RemovableVolumes / OpticalDrives, which
// say what counts) comes, DBT_DEVICEARRIVAL, or goes, DBT_DEVICEREMOVECOMPLETE: one notice per
// volume, removals first, lParam 0. The kernel flags /proc/self/mountinfo as exceptional (POLLPRI)
// after every mount change, which wakes a QSocketNotifier; each wake reads the table again.
// Notices are not held back: settling a burst of them is the receiver's business.
// User-interface thread only. The application object runs one for its main window (Run).
#include "platform/base/Paths.h"
#include "platform/ui/UiTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#define DBT_DEVICEARRIVAL 0x8000
#define DBT_DEVICEREMOVECOMPLETE 0x8004

class QSocketNotifier;

namespace pellix::ui {

class DeviceWatcher {
public:
    // `target` names the window at the time of each notice (null: the notice is dropped).
    explicit DeviceWatcher(std::function<HWND()> target, pellix::paths::MountSources sources = {});
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // Reads the table again and posts a notice per volume that came or went since the last
    // reading. The notifier calls it; a fixture table (which no kernel flags) needs a call.
    void Rescan();
    // The volumes and drives of the last reading, sorted.
    const std::vector<std::string>& Volumes() const { return m_volumes; }
    // Whether the kernel wakes this watcher (false for a fixture table or when it cannot be opened).
    bool IsWatching() const { return m_notifier != nullptr; }

private:
    std::vector<std::string> Read() const;

    std::function<HWND()> m_target;
    pellix::paths::MountSources m_sources;
    std::vector<std::string> m_volumes;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace pellix::ui
