#pragma once
// What the demos share for their screenshots: letting the windows settle, saving what the screen
// or one window shows, and clicking a dialog's button as the button reports it.
#include "platform/ui/Dialog.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <string>

inline void Settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Saves the window's picture (0: the whole screen) once the windows settled and says so on the
// output; whether it was saved.
inline bool SaveShot(const std::string& path, WId window = 0)
{
    Settle();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window);
    const bool saved = shot.save(QString::fromStdString(path));
    std::printf("%s: %s\n", path.c_str(), saved ? "saved" : "FAILED");
    return saved;
}

inline bool SaveShot(CWnd& window, const std::string& path)
{
    return SaveShot(path, window.GetWidget()->winId());
}

// Sent, or posted for a button whose handler runs a modal loop of its own.
inline void Click(CWnd& dialog, UINT id, bool post = false)
{
    CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
    const WPARAM command = MAKEWPARAM(id, BN_CLICKED);
    const LPARAM from = reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr);
    if (post)
        dialog.PostMessage(WM_COMMAND, command, from);
    else
        dialog.SendMessage(WM_COMMAND, command, from);
}
