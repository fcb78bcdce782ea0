#pragma once
// Pictures of windows for people to look at: saved when PELLIX_SCREENSHOT_DIR names a folder
// (the tests are then run under Xvfb), nothing otherwise.
#include "platform/ui/Wnd.h"

#include <QString>
#include <QWidget>

#include <cstdlib>

inline void SaveScreenshot(CWnd& wnd, const char* name)
{
    if (const char* dir = std::getenv("PELLIX_SCREENSHOT_DIR"))
        wnd.GetWidget()->window()->grab().save(QString(dir) + "/" + name + ".png");
}
