// The window layer's part of the core functions: the screens come from Qt, the folder browser
// is Qt's directory dialog.
#ifdef PELLIX_HAVE_PLATFORM_UI

#include "core/CoreFunctions.h"

#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/Controls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

bool HaveGuiApplication()
{
    // False for a plain QCoreApplication or for no application, where screen calls are not
    // available.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void Describe(const QScreen* screen, pellix::core::MonitorInfo& info)
{
    // Device pixels, as the Windows edition measures the monitor.
    const QRect g = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    // Qt geometry is in logical pixels, and multiplying by the ratio gives device pixels: 1280 x
    // 720 at ratio 1.5 becomes 1920 x 1080.
    auto px = [ratio](int v) { return static_cast<LONG>(std::lround(v * ratio)); };
    info.rect = RECT{px(g.left()), px(g.top()), px(g.left() + g.width()), px(g.top() + g.height())};
    const QSizeF mm = screen->physicalSize();
    // The physical size is rounded to whole millimetres, halves away from zero.
    info.physicalMm = SIZE{static_cast<LONG>(std::lround(mm.width())), static_cast<LONG>(std::lround(mm.height()))};
    // The display scale: device pixel ratio times the logical dpi against 96.
    info.scale = ratio * screen->logicalDotsPerInch() / 96.0;
}

QWidget* MainWindow()
{
    // Widgets need a QApplication, so a GUI-only or console application has no window to offer.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // Prefers the application's main window, then the active window, then the first visible
    // top-level window.
    if (CWnd* main = AfxGetMainWnd())
        if (QWidget* widget = main->GetWidget())
            return widget;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isWindow() && top->isVisible())
            return top;
    return nullptr;
}

bool MainWindowMonitor(pellix::core::MonitorInfo& info)
{
    QWidget* window = MainWindow();
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        return false;
    Describe(screen, info);
    return true;
}

bool PrimaryScreen(pellix::core::MonitorInfo& info)
{
    QScreen* screen = HaveGuiApplication() ? QGuiApplication::primaryScreen() : nullptr;
    // Without a GUI application or a primary screen, the reference desktop answers, so this query
    // never returns false.
    if (!screen)
        return pellix::core::ReferenceDesktop(info);
    Describe(screen, info);
    return true;
}

} // namespace

pellix::core::PlatformScreens pellix::core::GetPlatformScreens()
{
    return PlatformScreens{&MainWindowMonitor, &PrimaryScreen};
}

void pellix::core::StepProgress(CProgressCtrl* progress)
{
    // A control that has no window yet is skipped.
    if (progress && progress->GetSafeHwnd())
        progress->StepIt();
}

int SelectDirectory(CWnd* parent, const CString& caption, const CString& prompt, CString& folder)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    QFileDialog dialog(parent ? parent->GetWidget() : nullptr);
    dialog.setWindowTitle(pellix::ui::ToQt(caption));
    dialog.setLabelText(QFileDialog::LookIn, pellix::ui::ToQt(prompt));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The dialog opens at the current value of folder, converted to a native path.
    dialog.setDirectory(QString::fromStdString(pellix::ToNativePath(folder)));
    pellix::ModalScope modal;
    // A cancelled dialog or an empty selection leaves folder unchanged and returns 0.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    // Only the first selected entry is taken, converted back from the native path form.
    folder = pellix::FromNativePath(dialog.selectedFiles().first().toStdString());
    return 1;
}

#endif
