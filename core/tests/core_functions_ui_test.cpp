// The screen functions against a real (offscreen) Qt screen.
#ifdef PELLIX_HAVE_PLATFORM_UI

#include <algorithm>

#include "core/CoreFunctions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {

TEST(ScreensFromQt, MainWindowScreenAndDesktop)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect expected = primary->geometry();

    // No window yet: the desktop is the primary screen, and there is no display scale.
    EXPECT_EQ(GetScreenSize(), CSize(expected.width(), expected.height()));
    EXPECT_DOUBLE_EQ(GetScaleFactorForAktMonitor(), 1.0);

    QWidget window;
    window.resize(200, 100);
    window.show();
    EXPECT_EQ(GetScreenSize(), CSize(expected.width(), expected.height()));
    EXPECT_DOUBLE_EQ(GetScaleFactorForAktMonitor(), primary->devicePixelRatio() * primary->logicalDotsPerInch() / 96.0);
    const int larger = std::max(expected.width(), expected.height());
    EXPECT_EQ(ConvertMillimeterToPixel(10, 0), static_cast<int>(larger / 1024.0 * 32.0 + 0.5));
}

} // namespace

#endif
