/*
 * Runs thread objects with their own message queues on std::thread and standard locking.
 * CreateThread gives the object an id, records it in a global id map and starts a std::thread.
 * That thread waits while suspended, then runs either the thread function or
 * InitInstance/Run/ExitInstance, stores the exit code and may delete its own object.
 * PostThreadMessage appends to the object's queue under its mutex, and Run drains that queue until
 * WM_QUIT. The free PostThreadMessage sends id 1 to the registered user-interface object and other
 * ids through the map. AfxEndThread unwinds a worker by throwing a private exception that only the
 * thread body catches.
 */
#include "platform/base/Thread.h"

#include "platform/base/Time.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

namespace pellix {

// One mutex guards the queue, suspended, finished and exitCode, and the one condition variable is
// notified for every kind of change, so each wait on it uses a predicate.
struct ThreadState {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<MSG> queue;
    bool suspended = false;
    bool finished = false;
    DWORD exitCode = 0;
    std::thread thread;
};

namespace {
std::mutex g_threadsMutex;
// Filled by CreateThread and emptied by the destructor; the free PostThreadMessage looks ids up
// here while holding g_threadsMutex.
std::unordered_map<DWORD, CWinThread*> g_threads;
// Worker ids count up from 100, which keeps them clear of 1, the id the free functions give the
// user-interface thread.
std::atomic<DWORD> g_nextThreadId{100};
// Set only inside the thread body, so it is null on the user-interface thread and on any thread
// not started by CreateThread.
thread_local CWinThread* t_current = nullptr;
std::atomic<CWinThread*> g_uiThread{nullptr};

// Caught only by the thread body in CreateThread, whose exit code becomes `code`.
struct EndThread {
    UINT code;
};
} // namespace

CWinThread* CurrentWorkerThread()
{
    return t_current;
}

} // namespace pellix

using namespace pellix;

CWinThread::CWinThread() : m_state(std::make_unique<ThreadState>()) {}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_state(std::make_unique<ThreadState>()), m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
    {
        // Unregistering first stops the free PostThreadMessage from reaching this object while it
        // is torn down; that function posts under the same lock, so a post already in progress
        // finishes before the erase.
        std::lock_guard lock(g_threadsMutex);
        g_threads.erase(m_nThreadID);
    }
    if (m_state->thread.joinable()) {
        // This is the auto-delete path, where the thread deletes its own object; joining itself
        // would throw, so it detaches instead.
        if (m_state->thread.get_id() == std::this_thread::get_id()) {
            m_state->thread.detach();
        } else {
            // WM_QUIT only ends Run; a thread function that never reads the queue has to return on
            // its own before join comes back. ResumeThread releases a thread that is still
            // suspended so that it can reach the end.
            PostThreadMessage(WM_QUIT, 0, 0);
            ResumeThread();
            m_state->thread.join();
        }
    }
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT, LPSECURITY_ATTRIBUTES)
{
    // A second call fails while the first thread is still joinable.
    if (m_state->thread.joinable())
        return FALSE;
    m_nThreadID = g_nextThreadId.fetch_add(1);
    {
        std::lock_guard lock(g_threadsMutex);
        g_threads[m_nThreadID] = this;
    }
    // Set before the std::thread exists, so the new thread's first wait already sees it.
    m_state->suspended = (dwCreateFlags & CREATE_SUSPENDED) != 0;
    m_state->finished = false;
    m_state->thread = std::thread([this] {
        t_current = this;
        {
            std::unique_lock lock(m_state->mutex);
            // With CREATE_SUSPENDED this blocks until ResumeThread clears the flag; otherwise it
            // passes at once.
            m_state->cv.wait(lock, [this] { return !m_state->suspended; });
        }
        DWORD code = 0;
        try {
            // A thread function takes precedence. A derived class runs Run when InitInstance
            // succeeds, and Run returns ExitInstance's code; otherwise ExitInstance is called
            // directly, so it runs once on either path.
            if (m_pfnThreadProc) {
                code = m_pfnThreadProc(m_pThreadParams);
            } else if (InitInstance()) {
                code = static_cast<DWORD>(Run());
            } else {
                code = static_cast<DWORD>(ExitInstance());
            }
        } catch (const EndThread& e) {
            code = e.code;
        } catch (const std::exception& e) {
            // Any other exception is logged and the exit code stays 0.
            pellix::LogHandlerException("a worker thread", e.what());
        } catch (...) {
            pellix::LogHandlerException("a worker thread", nullptr);
        }
        bool autoDelete;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->exitCode = code;
            // finished is set under the lock, then all waiters are woken: WaitForExit, and
            // PostThreadMessage, which refuses posts from here on.
            m_state->finished = true;
            autoDelete = m_bAutoDelete;
        }
        m_state->cv.notify_all();
        if (autoDelete) {
            // Detaching first leaves the thread unjoinable, so the destructor only unregisters the
            // id.
            m_state->thread.detach();
            delete this;
        }
    });
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    DWORD was;
    {
        std::lock_guard lock(m_state->mutex);
        // There is no suspend count: the return value is 1 if the thread was waiting and 0
        // otherwise, and a single call releases it.
        was = m_state->suspended ? 1 : 0;
        m_state->suspended = false;
    }
    m_state->cv.notify_all();
    return was;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(m_state->mutex);
        // Posting to a thread that has finished fails, so no message is queued that nobody will
        // read.
        if (m_state->finished)
            return FALSE;
        m_state->queue.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}});
    }
    m_state->cv.notify_all();
    return TRUE;
}

BOOL CWinThread::WaitForExit(DWORD ms)
{
    std::unique_lock lock(m_state->mutex);
    // 0xFFFFFFFF waits without a limit; any other value limits the wait to that many milliseconds,
    // and the result reports whether the thread finished in time.
    if (ms == 0xFFFFFFFFu)
        m_state->cv.wait(lock, [this] { return m_state->finished; });
    else
        m_state->cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_state->finished; });
    return m_state->finished;
}

DWORD CWinThread::GetExitCode() const
{
    std::lock_guard lock(m_state->mutex);
    // A thread that really exits with 259 cannot be told apart from one that is still running.
    return m_state->finished ? m_state->exitCode : STILL_ACTIVE;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::Run()
{
    // OnIdle is called with 0, 1, 2… while the queue stays empty, and the count resets after each
    // message. If it returns TRUE for 0 and 1 and FALSE for 2, the loop then blocks until a post
    // arrives.
    LONG idle = 0;
    for (;;) {
        MSG m;
        {
            std::unique_lock lock(m_state->mutex);
            if (m_state->queue.empty()) {
                // The lock is released around OnIdle, so posters are not blocked while idle work
                // runs.
                lock.unlock();
                if (OnIdle(idle++))
                    continue;
                lock.lock();
                m_state->cv.wait(lock, [this] { return !m_state->queue.empty(); });
            }
            m = m_state->queue.front();
            m_state->queue.pop_front();
        }
        idle = 0;
        // WM_QUIT ends the loop without being dispatched, and any messages still queued behind it
        // are left unread.
        if (m.message == WM_QUIT)
            break;
        if (!PreTranslateMessage(&m))
            DispatchThreadMessage(&m);
    }
    return ExitInstance();
}

int CWinThread::ExitInstance()
{
    return 0;
}

BOOL CWinThread::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG)
{
    return FALSE;
}

BOOL CWinThread::DispatchThreadMessage(MSG* pMsg)
{
    // Entries are matched on the message number alone; a message with no map entry returns FALSE.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), pMsg->message, 0, 0);
    if (!e)
        return FALSE;
    AFX_MSGCALL call{pMsg->message, pMsg->wParam, pMsg->lParam, 0, 0, nullptr, 0, TRUE};
    return CallEntry(this, e, call);
}

void CWinThread::SetUiThreadObject(CWinThread* pThread)
{
    g_uiThread.store(pThread);
}

// ---------------------------------------------------------------------------------------------

CWinThread* AfxGetThread()
{
    // Falls back to the registered user-interface object, which may be null.
    return t_current ? t_current : g_uiThread.load();
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    CWinThread* ui = g_uiThread.load();
    // Id 1, or the user-interface object's own id, goes to that object without taking the map
    // lock. With no object registered, id 1 finds nothing in the map and fails.
    if (ui && (idThread == ui->m_nThreadID || idThread == 1))
        return ui->PostThreadMessage(Msg, wParam, lParam);
    std::lock_guard lock(g_threadsMutex);
    auto it = g_threads.find(idThread);
    if (it == g_threads.end())
        return FALSE;
    return it->second->PostThreadMessage(Msg, wParam, lParam);
}

DWORD GetCurrentThreadId()
{
    if (t_current)
        return t_current->m_nThreadID;
    // Any thread not started by CreateThread reports 1.
    return 1;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc)
        return nullptr;
    // m_bAutoDelete is TRUE by default, so this object deletes itself when the thread function
    // returns.
    auto* t = new CWinThread(pfnThreadProc, pParam);
    if (!t->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
        delete t;
        return nullptr;
    }
    return t;
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // Classes not derived from CWinThread are refused before any object is created.
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    auto* t = static_cast<CWinThread*>(pThreadClass->CreateObject());
    if (!t)
        return nullptr;
    if (!t->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
        delete t;
        return nullptr;
    }
    return t;
}

void AfxEndThread(UINT nExitCode, BOOL)
{
    // Throwing unwinds the worker's stack so its destructors run; the second argument is ignored.
    throw EndThread{nExitCode};
}
