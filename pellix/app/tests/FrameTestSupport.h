#pragma once
// What the frame and options tests share: a scratch folder with its own registry hives and
// installation folder, the program's application object named "PellixTest", a profile document,
// scripted message and dialog sinks, and a way to act inside a modal dialog.
#include "core/tests/TestDir.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/PellixApp.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

class FrameTestBase : public ::testing::Test {
protected:
    static constexpr const char* kAppKey = "SOFTWARE\\Morvath Applications\\PellixTest";

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path()
                / FolderName("pellix_frame_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        m_base = m_dir / "base";
        std::filesystem::create_directories(m_base);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(
            pellix::registry::HiveFiles::InFolder(m_dir.string(), 1)));
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kAppKey), ERROR_SUCCESS);
        key.SetStringValue("Path", m_base.string().c_str());
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        pellix::ui::SetDialogSink(&m_dialogs);
        m_app = std::make_unique<CPellixApp>();
        m_app->m_pszAppName = "PellixTest";
        // The documents' folders lie in the test's own folder: an empty path would make the
        // tree's own-texts project in the file system's root.
        m_app->m_PathDocuments = (m_dir / "docs").string().c_str();
        m_app->m_PathVorlagen = (m_dir / "docs/Vorlagen").string().c_str();
        m_app->m_PathTexte = (m_dir / "docs/Texte").string().c_str();
        m_app->m_PathWortlisten = (m_dir / "docs/Wortlisten").string().c_str();
        m_app->m_PathTrash = (m_dir / "docs/Papierkorb").string().c_str();
        m_doc = std::make_unique<CPellixDoc>();
        m_doc->m_bAutoDelete = FALSE; // the test owns it; the frame's views only show it
    }

    void TearDown() override
    {
        pellix::ui::PumpMessages();
        m_doc.reset();
        m_app.reset();
        pellix::ui::PumpMessages();
        pellix::ui::SetDialogSink(nullptr);
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        std::filesystem::remove_all(m_dir);
    }

    // Runs fn once the modal loop that starts next is running; a dialog still open after a long
    // while is cancelled so that a wrong path fails instead of hanging (a hang breaker only).
    static void InModal(std::function<void()> fn)
    {
        QTimer::singleShot(0, std::move(fn));
    }
    struct HangBreaker {
        HangBreaker()
        {
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, [] {
                if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget())))
                    dlg->EndDialog(IDCANCEL);
            });
            timer.start(120'000);
        }
        QTimer timer;
    };

    void WriteFile(const std::filesystem::path& p, const std::string& bytes)
    {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_base;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    pellix::ui::ScriptedDialogSink m_dialogs;
    std::unique_ptr<CPellixApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
};
