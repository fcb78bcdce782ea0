#pragma once
// The registry key of this program under the company's name: SOFTWARE\<string 27057>\<app name>.
#include "platform/base/String.h"
#include "platform/ui/WinApp.h"

namespace pellix::core {

inline CString CompanyAppKeyPath()
{
    const char* app = AfxGetAppName();
    return "SOFTWARE\\" + pellix::LoadText(27057) + "\\" + (app ? app : "");
}

} // namespace pellix::core
