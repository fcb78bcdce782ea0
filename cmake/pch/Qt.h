// The Qt headers the window layer and the libraries above it include most. A target sees a Qt
// module's folder only when it links that module, so each part is taken only where it could be
// included anyway: a target without Qt gets none of it.
#if __has_include(<QCoreApplication>)
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#endif
#if __has_include(<QGuiApplication>)
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#endif
#if __has_include(<QApplication>)
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QWidget>
#endif
