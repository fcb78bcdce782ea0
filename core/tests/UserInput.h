#pragma once
// Input as the window system delivers it, for tests that drive the real windows: a left click,
// a key on the focused widget, and a window made the active one so that keys reach its focus.
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// A left click in the middle of a window.
inline void LeftClick(CWnd& wnd)
{
    QWidget* widget = wnd.GetWidget();
    ASSERT_NE(widget, nullptr);
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// The window made the active one, as a click on it makes it, so that keys reach its focus.
inline void MakeActive(CWnd& wnd)
{
    QWidget* window = wnd.GetWidget()->window();
    wnd.SetForegroundWindow();
    for (int i = 0; i < 1000 && QApplication::activeWindow() != window; ++i)
        QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window);
}

// A key pressed and released on the widget that has the focus, as the keyboard gives it.
inline void PressKey(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}
