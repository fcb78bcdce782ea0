/*
 * Reports a lock as on when any LED folder ending in its suffix has a nonzero brightness.
 */
#include "platform/ui/KeyLocks.h"

#include "platform/ui/UiTypes.h"

#include <filesystem>
#include <fstream>

namespace pellix::ui {

bool KeyLockOn(int vk, const std::string& ledsRoot)
{
    const char* suffix = vk == VK_CAPITAL ? "::capslock" : vk == VK_NUMLOCK ? "::numlock" : vk == VK_SCROLL ? "::scrolllock" : nullptr;
    if (!suffix)
        return false;
    const std::string end = suffix;
    std::error_code ec;
    // A missing folder only sets ec and yields no entries, so the answer is off.
    for (const auto& entry : std::filesystem::directory_iterator(ledsRoot, ec)) {
        const std::string name = entry.path().filename().string();
        // The name must have a device part before the suffix: "input3::capslock" matches, while a
        // bare "::capslock" does not.
        if (name.size() <= end.size() || name.compare(name.size() - end.size(), end.size(), end) != 0)
            continue;
        std::ifstream in(entry.path() / "brightness");
        int brightness = 0;
        if (in >> brightness && brightness > 0)
            return true;
    }
    return false;
}

} // namespace pellix::ui
