#pragma once
// For core tests that open windows (in the test program's one offscreen Qt application): the
// test application object with a scratch registry and installation folder, the user's config
// folder in the scratch folder, and scripted message and dialog sinks. Dialogs are driven from
// timers that fire inside their modal loop.
#include "core/tests/WinAppExTestApp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/QtSink.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>

class WindowFixture : public WinAppExFixture {
protected:
    void SetUp() override
    {
        WinAppExFixture::SetUp();
        m_config = m_dir / "config";
        std::filesystem::create_directories(m_config);
        m_savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        m_base = m_dir / "base";
        std::filesystem::create_directories(m_base);
        MakeApp(m_base);
        pellix::ui::SetDialogSink(&m_dialogs);
    }
    void TearDown() override
    {
        pellix::ui::SetDialogSink(nullptr);
        ::setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
        WinAppExFixture::TearDown();
    }
    // Runs fn once the modal loop that starts next is running.
    static void WhenShown(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }

    std::filesystem::path m_config;
    std::filesystem::path m_base;
    std::string m_savedConfig;
    pellix::ui::ScriptedDialogSink m_dialogs;
};

// Ends whatever modal dialog is still open after a long while, so a dialog that should not have
// appeared fails the test instead of hanging it. The limit only has to catch a real hang: on a
// busy machine a dialog that works can take many seconds, and ending it then would pull it from
// under a test still driving it. A dialog of ours ends the way its own Cancel ends it.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int ms = 120'000)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(modal))) {
                fired = true;
                dlg->EndDialog(IDCANCEL);
            } else if (auto* other = qobject_cast<QDialog*>(modal)) {
                fired = true;
                other->reject();
            }
        });
        m_timer.start(ms);
    }
    bool fired = false;

private:
    QTimer m_timer;
};
