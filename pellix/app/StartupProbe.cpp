/*
 * Watches the paints of the main window through an application-wide event filter and reports
 * start-up progress on a descriptor inherited from the environment. The watcher steps through a
 * small stage machine: the first paint writes "painted", and then, by goal, it either finishes,
 * posts WM_CLOSE to the main window, or selects a book through the hooks. In the book case it
 * waits until bookShown holds and a later paint has arrived, and only then writes "book". Done
 * removes the filter, closes the descriptor and deletes the watcher, so each path that finishes
 * writes its last line before the pipe closes.
 */
#include "pellix/app/StartupProbe.h"

#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace pellix::app {

namespace {

class PaintWatcher : public QObject {
public:
    enum class Goal { Paint, Book, Close };

    // Parented to qApp, so the watcher outlives the window it watches; m_window is a QPointer, so
    // a destroyed window simply stops matching.
    PaintWatcher(QWidget* window, int fd, Goal goal, StartupProbeHooks hooks)
        : QObject(qApp), m_window(window), m_fd(fd), m_goal(goal), m_hooks(hooks)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_pending folds all paints before the queued report into one report, so a stage advances
        // at most once per report.
        if (event->type() == QEvent::Paint && !m_pending) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Paints of child widgets count too, because widget->window() compares their top-level
            // window.
            if (widget && m_window && widget->window() == m_window) {
                // Reported once the paint in hand has been carried out.
                m_pending = true;
                QTimer::singleShot(0, this, [this] { Painted(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Painted()
    {
        m_pending = false;
        switch (m_stage) {
        case Stage::FirstPaint:
            Write("painted\n");
            if (m_goal == Goal::Close) {
                Done();
                if (CWnd* main = AfxGetMainWnd())
                    main->PostMessage(WM_CLOSE, 0, 0);
                return;
            }
            if (m_goal != Goal::Book)
                return Done();
            // selectBook is called only when both hooks are set; the next stage calls bookShown
            // without a check, and this guard makes sure it is set.
            if (!m_hooks.selectBook || !m_hooks.bookShown || !m_hooks.selectBook()) {
                Write("nobook\n");
                return Done();
            }
            m_stage = Stage::BookSelected;
            return;
        case Stage::BookSelected:
            // The pane is made and filled through a posted message after the selection; the
            // report waits for it and for a paint that comes after it.
            if (!m_hooks.bookShown())
                return;
            // Nothing is written yet: update() asks for one more paint, which the BookShown case
            // reports, so "book" follows a paint of the filled pane.
            m_stage = Stage::BookShown;
            if (m_window)
                m_window->update();
            return;
        case Stage::BookShown:
            Write("book\n");
            return Done();
        }
    }
    void Write(const char* text)
    {
        const ssize_t written = ::write(m_fd, text, std::strlen(text));
        (void)written;
    }
    void Done()
    {
        // The filter is removed before the close, so no later paint reaches a watcher whose
        // descriptor is closed.
        qApp->removeEventFilter(this);
        ::close(m_fd);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    int m_fd;
    Goal m_goal;
    StartupProbeHooks m_hooks;
    bool m_pending = false;
    enum class Stage { FirstPaint, BookSelected, BookShown } m_stage = Stage::FirstPaint;
};

} // namespace

void InstallStartupProbe(CWnd* mainWnd, StartupProbeHooks hooks)
{
    const char* fdText = std::getenv("PELLIX_STARTUP_FD");
    if (!fdText || !*fdText || !mainWnd || !mainWnd->GetWidget() || !qApp)
        return;
    const int fd = std::atoi(fdText);
    // Descriptors 0 to 2 are refused, and so is an unparsable value, which atoi turns into 0.
    if (fd <= 2)
        return;
    const char* select = std::getenv("PELLIX_STARTUP_SELECT");
    const std::string goal = select ? select : "";
    // Any PELLIX_STARTUP_SELECT value other than "book" or "close", or no value at all, gives the
    // Paint goal.
    qApp->installEventFilter(new PaintWatcher(mainWnd->GetWidget()->window(), fd,
                                              goal == "book"    ? PaintWatcher::Goal::Book
                                              : goal == "close" ? PaintWatcher::Goal::Close
                                                                : PaintWatcher::Goal::Paint,
                                              hooks));
}

} // namespace pellix::app
