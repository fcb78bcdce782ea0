#include "pellix/app/StartupProbe.h"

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
    PaintWatcher(QWidget* window, int fd, bool wantBook, bool (*selectBook)())
        : QObject(qApp), m_window(window), m_fd(fd), m_wantBook(wantBook), m_selectBook(selectBook)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_pending) {
            auto* widget = qobject_cast<QWidget*>(watched);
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
        if (m_stage == 0) {
            Write("painted\n");
            m_stage = 1;
            if (!m_wantBook)
                return Done();
            if (!m_selectBook || !m_selectBook()) {
                Write("nobook\n");
                return Done();
            }
            return;
        }
        Write("book\n");
        Done();
    }
    void Write(const char* text)
    {
        const ssize_t written = ::write(m_fd, text, std::strlen(text));
        (void)written;
    }
    void Done()
    {
        qApp->removeEventFilter(this);
        ::close(m_fd);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    int m_fd;
    bool m_wantBook;
    bool (*m_selectBook)();
    bool m_pending = false;
    int m_stage = 0;
};

} // namespace

void InstallStartupProbe(CWnd* mainWnd, bool (*selectBook)())
{
    const char* fdText = std::getenv("PELLIX_STARTUP_FD");
    if (!fdText || !*fdText || !mainWnd || !mainWnd->GetWidget() || !qApp)
        return;
    const int fd = std::atoi(fdText);
    if (fd <= 2)
        return;
    const char* select = std::getenv("PELLIX_STARTUP_SELECT");
    const bool wantBook = select && std::string(select) == "book";
    qApp->installEventFilter(new PaintWatcher(mainWnd->GetWidget()->window(), fd, wantBook, selectBook));
}

} // namespace pellix::app
