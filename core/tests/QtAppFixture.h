#pragma once
// For core tests whose widgets need Qt: the test program's one application (platform_ui_testing
// makes it for the whole run) is there, and each test ends with what its widgets left behind
// delivered.
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QApplication>

class QtAppTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr); }
    void TearDown() override { pellix::ui::PumpMessages(); }
};
