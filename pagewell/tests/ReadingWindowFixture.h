#pragma once
// The reading window under test: a virtual clock, a message sink that answers and records, a
// three-word text, and a window whose tool bar is the test's own unless it asks for the real one.
#include "pagewell/LesenReadOnly2.h"
#include "pagewell/tests/PagewellTestSupport.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/CoreFunctions.h"
#include "core/classes/text/Book.h"
#include "core/classes/values/Guid.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/VirtualClock.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

using pagewell_test::Click;
using pagewell_test::FillText;
using pagewell_test::Words;

namespace reading_test {

class CountingBeeper : public CCursorBeeper {
public:
    void Beep(DWORD, DWORD) override { ++beeps; }
    int beeps = 0;
};

// The window with the tool bar and the open-at-start switch replaced by the test's.
class TestWindow : public CLesenReadOnly2 {
public:
    TestWindow() : CLesenReadOnly2(nullptr, 1) {}
    std::function<INT_PTR(TestWindow&)> bar = [](TestWindow&) { return INT_PTR(IDOK); };
    // The real tool bar instead of the script above.
    bool realBar = false;
    // A recording that starts (as a derived window's own start of recording may): the onset
    // handling runs although no device records.
    bool recordingStarts = false;
    int StartMultimedia() override { return recordingStarts ? 1 : CLesenReadOnly2::StartMultimedia(); }
    CLesenLeiste* Leiste() const { return m_pLeiste; }
    int openBarAtStart = 0;
    int barRuns = 0;
    int FontSize() const { return m_nFontSize; }
    const LOGFONTA& LogFont() const { return m_lfFont; }
    void OnCancel() override
    {
        cancelled = true;
        CLesenReadOnly2::OnCancel();
    }
    bool cancelled = false;
    CString Status() const
    {
        CString text;
        if (m_pStatusLine)
            m_pStatusLine->GetWindowText(text);
        return text;
    }

protected:
    int GetOpenLeisteAtStartup() override { return openBarAtStart; }
    INT_PTR RunLeiste(int startedFromKey) override
    {
        ++barRuns;
        return realBar ? CLesenReadOnly2::RunLeiste(startedFromKey) : bar(*this);
    }
};

inline CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A 1024 x 768 monitor at scale 1 for the window's placement and font while it exists.
struct TestMonitor {
    TestMonitor()
    {
        pellix::core::SetMonitorQuery([](pellix::core::MonitorInfo& info) {
            info.rect = RECT{0, 0, 1024, 768};
            info.scale = 1.0;
            return true;
        });
    }
    ~TestMonitor() { pellix::core::SetMonitorQuery(nullptr); }
    TestMonitor(const TestMonitor&) = delete;
    TestMonitor& operator=(const TestMonitor&) = delete;
};

struct WindowFixture : ::testing::Test {
    TestMonitor monitor;
    pellix::ui::VirtualClock clock;
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scoped{&sink};
    QTemporaryDir dir;
    std::string file;
    CountingBeeper beeper;

    void SetUp() override
    {
        file = (dir.path() + "/drei.qby").toStdString();
        Write(file, {{"Ein", " "}, {"Hund", " "}, {"bellt", "."}});
    }

    static void Write(const std::string& path, const Words& words)
    {
        CLesenbase text;
        FillText(text, words);
        text.m_TextID.CoCreateGuid();
        for (UINT i = 0; i < text.m_nWort; ++i) {
            text.m_pWort[i].m_TimeOut = 500;
            for (UINT k = 0; k < text.m_pWort[i].m_nPhoneme; ++k)
                text.m_pWort[i].m_pPhonem[k].m_nTimeOut = 200;
        }
        ASSERT_EQ(text.Save(path.c_str()), 0);
    }

    static CTextProp Props(int timer)
    {
        CTextProp props;
        props.nRecogniserMode = 0x200;
        props.bEnableKeyBoard = 1;
        props.bEnableTimer = timer;
        props.nJumpMode = 0;
        props.m_bUseSecondLoopForPresegments = 0;
        for (const char* entry : {"100 %", "80 %", "60 %", "40 %"})
            props.m_KontrastListe.AddTail(entry);
        return props;
    }

    // Delivers posted messages and what their handlers post in turn (one pass of the queue
    // leaves what was posted during it).
    void Drain()
    {
        for (int i = 0; i < 16; ++i)
            clock.Settle();
    }

    // Runs the window modally from the start word with the script inside its loop; a window the
    // script leaves open is ended so that the test cannot hang.
    INT_PTR Run(TestWindow& window, const std::function<void(TestWindow&)>& script, DWORD startWord = 0)
    {
        return RunScripted(window, window.cancelled, script, startWord);
    }

    // The same for any reading window whose flag tells that it closed itself. The result of DoModal.
    template <class Window>
    INT_PTR RunScripted(Window& window, const bool& closed, const std::function<void(Window&)>& script, DWORD startWord)
    {
        window.SetBeeper(&beeper);
        QTimer::singleShot(0, [&] {
            Drain();
            script(window);
            if (!closed)
                window.EndDialog(-5);
        });
        return window.DoModal(startWord);
    }

    static void Press(CWnd& window, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier);
        QApplication::sendEvent(window.GetWidget(), &press);
    }
};

} // namespace reading_test
