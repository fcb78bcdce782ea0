#pragma once
// What the word-list exercise tests share: the whole program offscreen on a scratch home with a
// word-list folder of its own, J as the "right" key, the self-running virtual clock, and a bot
// that answers the modal windows a run opens as a learner would.
#include "pellix/app/tests/AppTestFixture.h"

#include "outside/diagnose/DiagnoseFenster.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/VirtualClock.h"

#include <QApplication>

#include <filesystem>

// Stands in for the learner: on each turn of its timer it answers the modal window that runs
// (Answer says how; the window is null when none runs).
class ModalBot : public CWnd {
public:
    void Start()
    {
        CreateEx(0, nullptr, "bot", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
        SetTimer(1, 5, nullptr);
    }

protected:
    virtual void Answer(CWnd* active) = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_TIMER)
            return CWnd::WindowProc(message, wParam, lParam);
        Answer(CWnd::FromWidget(QApplication::activeModalWidget()));
        return 0;
    }
};

// Bot is the test's ModalBot; it is stopped before the program closes, so that it cannot answer
// the close's own windows.
template <class Bot>
class ExerciseFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        m_lists = m_dir / "home/Documents/Morvath/Pellix/Vorlagen/de_DE";
        std::filesystem::create_directories(m_lists);
        CDiagnoseFenster::SetScancode(1, 0x24); // J: right
        CDiagLeiste::SetOpenAtStartup(FALSE);
    }
    void TearDown() override
    {
        m_clock.RunWhenIdle(false);
        if (m_bot.GetSafeHwnd())
            m_bot.DestroyWindow();
        AppFixture::TearDown();
    }

    static void SaveList(const std::filesystem::path& path, const CWortListeDlg& list)
    {
        CWortListeDlg copy(list);
        ASSERT_TRUE(copy.OnSaveDocument(pellix::FromNativePath(path.string()), FALSE));
    }

    CTreeCtrl& Tree() { return m_tree->GetTreeCtrl(); }
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
            pellix::ui::PumpMessages();
    }

    pellix::ui::VirtualClock m_clock;
    Bot m_bot;
    std::filesystem::path m_lists;
    CLeftView* m_tree = nullptr;
};
