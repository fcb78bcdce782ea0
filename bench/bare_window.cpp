// The yardstick of the start-up benchmark: a bare Qt main window with a menu, a status bar and a
// tree, started and measured the way the program is: with PELLIX_STARTUP_FD set, "painted\n" goes
// to that pipe once a widget of the window has painted for the first time.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget* window, int fd) : QObject(qApp), m_window(window), m_fd(fd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && m_fd > 2 && widget && widget->window() == m_window) {
            const int fd = m_fd;
            m_fd = -1;
            QTimer::singleShot(0, [fd] {
                const char* text = "painted\n";
                (void)!::write(fd, text, std::strlen(text));
                ::close(fd);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    int m_fd;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("Datei");
    window.statusBar()->showMessage("Bereit");
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"Lesen"}));
    window.setCentralWidget(tree);
    window.resize(1024, 700);
    if (const char* fdText = std::getenv("PELLIX_STARTUP_FD"))
        app.installEventFilter(new PaintWatcher(&window, std::atoi(fdText)));
    window.show();
    return app.exec();
}
