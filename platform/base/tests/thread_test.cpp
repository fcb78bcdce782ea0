// Worker threads with their own message queues.
#include "platform/base/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A worker thread with its own queue.
class CounterThread : public CWinThread {
    // DECLARE_DYNCREATE lets AfxBeginThread create this class from RUNTIME_CLASS. The message map
    // routes WM_USER + 5 to OnAdd.
    DECLARE_DYNCREATE(CounterThread)
public:
    static std::atomic<int> sum;
    BOOL InitInstance() override { return TRUE; }
    // The exit code is the running sum, so it shows which posted messages were handled.
    int ExitInstance() override { return sum.load(); }
    afx_msg void OnAdd(WPARAM w, LPARAM) { sum += static_cast<int>(w); }
    DECLARE_MESSAGE_MAP()
};
std::atomic<int> CounterThread::sum{0};
IMPLEMENT_DYNCREATE(CounterThread, CWinThread)
BEGIN_MESSAGE_MAP(CounterThread, CWinThread)
    ON_THREAD_MESSAGE(WM_USER + 5, OnAdd)
END_MESSAGE_MAP()

TEST(Threads, AThreadClassTakesItsMessagesUntilQuit)
{
    CounterThread::sum = 0;
    CWinThread* t = AfxBeginThread(RUNTIME_CLASS(CounterThread), 0, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    // With auto-delete off, t stays valid after the thread ends, for WaitForExit, GetExitCode and
    // delete.
    t->m_bAutoDelete = FALSE;
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(PostThreadMessage(t->m_nThreadID, WM_USER + 5, static_cast<WPARAM>(i), 0));
    t->ResumeThread();
    // Messages 1 to 4 were queued before the thread ran and WM_QUIT after them, so an exit code of
    // 10 means all four were handled before the quit.
    t->PostThreadMessage(WM_QUIT, 0, 0);
    ASSERT_TRUE(t->WaitForExit(5000));
    EXPECT_EQ(t->GetExitCode(), 10u);
    delete t;
}

TEST(Threads, AThreadFunctionEndsWithItsCode)
{
    static std::atomic<int> ran{0};
    int param = 3;
    CWinThread* t = AfxBeginThread(
        [](LPVOID p) -> UINT {
            ran = *static_cast<int*>(p);
            // AfxEndThread ends the thread here with code 5, so the lambda never returns a value.
            AfxEndThread(5);
        },
        &param, 0, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    ASSERT_TRUE(t->WaitForExit(5000));
    EXPECT_EQ(ran.load(), 3);
    EXPECT_EQ(t->GetExitCode(), 5u);
    delete t;
}

} // namespace
