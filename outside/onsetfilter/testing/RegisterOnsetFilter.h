#pragma once
// For tests: registers the built onset filter in the machine hive the test runs with (and can
// take the registration away again to show the paths without it).
#include "outside/onsetfilter/OnsetDetect.h"

#include "platform/base/Registry.h"

#include <cstring>
#include <string>

namespace pellix::onsetfilter::testing {

inline bool RegisterOnsetFilter()
{
    // Written only when missing or different: test programs running side by side share the hive.
    const std::string key = std::string("SOFTWARE\\Classes\\CLSID\\{2FA4F053-6D60-4CB0-9503-8E89234F3F74}\\InprocServer32");
    HKEY hkey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hkey) == ERROR_SUCCESS) {
        char path[1024] = {};
        DWORD size = sizeof(path) - 1;
        const LONG rc = RegQueryValueEx(hkey, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size);
        RegCloseKey(hkey);
        if (rc == ERROR_SUCCESS && std::strcmp(path, PELLIX_ONSETFILTER_PATH) == 0)
            return true;
    }
    return pellix::media::RegisterInprocServer(CLSID_OnsetDetect, PELLIX_ONSETFILTER_PATH);
}

inline bool UnregisterOnsetFilter()
{
    return pellix::media::UnregisterInprocServer(CLSID_OnsetDetect);
}

} // namespace pellix::onsetfilter::testing
