#pragma once
// What the start-up tests share: a scratch home (registry hives, XDG folders, a private runtime
// folder for the single-instance endpoint, a documents folder), scripted message and dialog
// sinks, and the real application object started on a command line and closed the way the
// learner closes it.
#include "core/tests/TestDir.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/PellixApp.h"
#include "pellix/app/tests/UserInput.h"
#include "pellix/panes/SprachSelectorView.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A native path as the program's 8-bit text.
inline CString Native(const std::filesystem::path& p)
{
    return pellix::FromUtf8(p.string());
}

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("pellix-app");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "runtime");
        std::filesystem::permissions(m_dir / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        const pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder((m_dir / "registry").string(), 1);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        SetEnv("HOME", m_dir / "home");
        SetEnv("XDG_DATA_HOME", m_dir / "home/.local/share");
        SetEnv("XDG_CONFIG_HOME", m_dir / "home/.config");
        SetEnv("XDG_CACHE_HOME", m_dir / "home/.cache");
        SetEnv("XDG_RUNTIME_DIR", m_dir / "runtime");
        std::filesystem::create_directories(m_dir / "home/.config");
        // A German learner, whatever language the machine running the tests speaks.
        MachineKey().SetDWORDValue("SpracheInterface", 7);
        MachineKey().SetDWORDValue("SpracheKontent", 7);
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        pellix::ui::SetDialogSink(&m_dialogs);
    }

    void TearDown() override
    {
        Close();
        m_app.reset();
        pellix::ui::PumpMessages();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pellix::ui::SetDialogSink(nullptr);
        m_sink.reset();
        m_machineKey.Close();
        pellix::registry::SetDefaultStore(nullptr);
        for (const auto& [name, value] : m_savedEnv) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::filesystem::remove_all(m_dir);
    }

    void SetEnv(const std::string& name, const std::filesystem::path& value)
    {
        if (!m_savedEnv.count(name)) {
            const char* old = std::getenv(name.c_str());
            m_savedEnv[name] = old ? old : "";
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // The application key of the machine hive, made when missing.
    CRegKey& MachineKey()
    {
        if (!m_machineKey.m_hKey)
            EXPECT_EQ(m_machineKey.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications\\Pellix"), ERROR_SUCCESS);
        return m_machineKey;
    }

    // Builds an application object on this command line (arguments after the program's name).
    CPellixApp& MakeApp(std::vector<std::string> args = {})
    {
        m_args = std::move(args);
        m_args.insert(m_args.begin(), "pellix");
        m_argv.clear();
        for (std::string& a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        m_app = std::make_unique<CPellixApp>();
        m_app->m_argc = static_cast<int>(m_args.size());
        m_app->m_argv = m_argv.data();
        return *m_app;
    }

    // Starts the program as main() would, up to its message loop.
    BOOL Start(std::vector<std::string> args = {})
    {
        MakeApp(std::move(args));
        return m_app->InitInstance();
    }

    CPellixDoc* Profile() const
    {
        if (!m_app || !m_app->m_pDocTemplate)
            return nullptr;
        POSITION pos = m_app->m_pDocTemplate->GetFirstDocPosition();
        return pos ? dynamic_cast<CPellixDoc*>(m_app->m_pDocTemplate->GetNextDoc(pos)) : nullptr;
    }

    // The learner clicks a language in the main window's language strip.
    void ClickLanguage(UINT button)
    {
        auto* frame = m_app ? dynamic_cast<CMainFrame*>(m_app->m_pMainWnd) : nullptr;
        ASSERT_NE(frame, nullptr);
        auto* strip = dynamic_cast<CSprachSelectorView*>(frame->GetSprachSelectorView());
        ASSERT_NE(strip, nullptr);
        CProButtonCtrl* target = strip->GetButton(button);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->IsWindowEnabled());
        LeftClick(*target);
        pellix::ui::PumpMessages();
        pellix::ui::PumpMessages();
    }

    // Closes the main window as the learner does (the profile is saved) and runs the exit steps.
    void Close()
    {
        if (!m_app)
            return;
        if (CWnd* main = m_app->m_pMainWnd) {
            main->SendMessage(WM_CLOSE, 0, 0);
            pellix::ui::PumpMessages();
            // The main window's end asked Qt to quit, which would end every later modal loop of
            // this test program at once; one turn of the application loop takes that back.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        if (!m_exited)
            m_app->ExitInstance();
        m_exited = true;
    }

    std::filesystem::path DefaultProfile() const
    {
        return m_dir / "home/.local/share/Morvath/Pellix/LastData.pdt";
    }

    std::filesystem::path m_dir;
    std::map<std::string, std::string> m_savedEnv;
    pellix::ScriptedSink m_messages;
    pellix::ui::ScriptedDialogSink m_dialogs;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    CRegKey m_machineKey;
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
    std::unique_ptr<CPellixApp> m_app;
    bool m_exited = false;
};
