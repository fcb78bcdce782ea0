/*
 * Turns cursor and icon requests into Qt objects cached for the whole run. Each handle is the
 * address of a CursorData or IconData owned by one of the maps below, and no map entry is erased,
 * so handles stay valid and loading the same id again returns the same handle. Standard cursor ids
 * with no instance become Qt shapes, and other ids look up images registered as resources. One
 * mutex guards the maps, while SetCursor and ShowCursor act on the widget under the mouse and on
 * the application's override cursor.
 */
#include "platform/ui/Cursor.h"

#include "platform/base/Resources.h"
#include "platform/ui/IconResource.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <map>
#include <memory>
#include <mutex>

namespace {

struct CursorData {
    QCursor cursor;
};
struct IconData {
    QIcon icon;
};

std::mutex g_mutex;
std::map<uintptr_t, std::unique_ptr<CursorData>> g_standardCursors;
std::map<std::pair<HINSTANCE, uintptr_t>, std::unique_ptr<CursorData>> g_resourceCursors;
std::map<std::pair<HINSTANCE, uintptr_t>, std::unique_ptr<IconData>> g_icons;
std::map<std::string, std::unique_ptr<IconData>> g_sharedIcons;
HCURSOR g_current = nullptr;

// Each image becomes a pixmap of its own size, so Qt can pick the closest size when drawing.
QIcon IconOf(const std::vector<QImage>& images)
{
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// Maps the numeric ids behind Cursor.h's IDC_ macros to Qt shapes, and returns false for any other
// id.
bool StandardShape(uintptr_t id, Qt::CursorShape& shape)
{
    switch (id) {
    case 32512: shape = Qt::ArrowCursor; return true;
    case 32513: shape = Qt::IBeamCursor; return true;
    case 32514: shape = Qt::WaitCursor; return true;
    case 32515: shape = Qt::CrossCursor; return true;
    case 32644: shape = Qt::SizeHorCursor; return true;
    case 32645: shape = Qt::SizeVerCursor; return true;
    case 32646: shape = Qt::SizeAllCursor; return true;
    case 32648: shape = Qt::ForbiddenCursor; return true;
    case 32649: shape = Qt::PointingHandCursor; return true;
    case 32650: shape = Qt::BusyCursor; return true;
    case 32651: shape = Qt::WhatsThisCursor; return true;
    default: return false;
    }
}

} // namespace

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    const auto id = reinterpret_cast<uintptr_t>(lpCursorName);
    // Values above 0xFFFF are name pointers rather than numeric ids; names are not supported and
    // give null.
    if (id > 0xFFFF)
        return nullptr;
    std::lock_guard lock(g_mutex);
    Qt::CursorShape shape;
    // A non-null instance skips the standard shapes, so that instance's own resource of the same
    // id is used.
    if (!hInstance && StandardShape(id, shape)) {
        auto& d = g_standardCursors[id];
        if (!d)
            d = std::make_unique<CursorData>(CursorData{QCursor(shape)});
        return reinterpret_cast<HCURSOR>(d.get());
    }
    auto img = pellix::FindTypedResource<QImage>(hInstance, pellix::ResourceKind::Cursor, static_cast<UINT>(id));
    if (!img || img->isNull())
        return nullptr;
    auto& d = g_resourceCursors[{hInstance, id}];
    if (!d) {
        bool okX = false, okY = false;
        // A missing or unparsable key gives -1, which Qt takes as the image's centre.
        int hx = img->text("hotX").toInt(&okX), hy = img->text("hotY").toInt(&okY);
        d = std::make_unique<CursorData>(CursorData{QCursor(QPixmap::fromImage(*img), okX ? hx : -1, okY ? hy : -1)});
    }
    return reinterpret_cast<HCURSOR>(d.get());
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName)
{
    const auto id = reinterpret_cast<uintptr_t>(lpIconName);
    if (id > 0xFFFF)
        return nullptr;
    const std::vector<QImage> images = pellix::ui::FindIconImages(hInstance, static_cast<UINT>(id));
    std::lock_guard lock(g_mutex);
    auto& d = g_icons[{hInstance, id}];
    if (!d) {
        if (images.empty()) {
            // An id with no images fails, except 32512 with no instance (IDI_APPLICATION), which
            // falls back to the application's window icon.
            if (hInstance || id != 32512)
                return nullptr;
            d = std::make_unique<IconData>(IconData{QApplication::windowIcon()});
        } else {
            d = std::make_unique<IconData>(IconData{IconOf(images)});
        }
    }
    return reinterpret_cast<HICON>(d.get());
}

BOOL DestroyIcon(HICON)
{
    // Icons are shared for the whole run; nothing to free.
    return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR old = g_current;
    g_current = hCursor;
    // Only the widget now under the mouse takes the shape; a null handle blanks the cursor there.
    if (QWidget* w = QApplication::widgetAt(QCursor::pos())) {
        if (hCursor)
            w->setCursor(pellix::ui::QtCursorOf(hCursor));
        else
            w->setCursor(Qt::BlankCursor);
    }
    return old;
}

HCURSOR GetCursor()
{
    return g_current;
}

namespace pellix::ui {
QCursor QtCursorOf(HCURSOR h)
{
    // Null gives the arrow.
    return h ? reinterpret_cast<CursorData*>(h)->cursor : QCursor(Qt::ArrowCursor);
}

QIcon QtIconOf(HICON h)
{
    return h ? reinterpret_cast<IconData*>(h)->icon : QIcon();
}

HICON SharedIcon(const std::string& key, const std::vector<QImage>& images)
{
    if (images.empty())
        return nullptr;
    std::lock_guard lock(g_mutex);
    auto& d = g_sharedIcons[key];
    // Later calls with the same key get the first icon back and their images are ignored.
    if (!d)
        d = std::make_unique<IconData>(IconData{IconOf(images)});
    return reinterpret_cast<HICON>(d.get());
}
} // namespace pellix::ui

BOOL GetCursorPos(LPPOINT lpPoint)
{
    QPoint p = QCursor::pos();
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

int ShowCursor(BOOL bShow)
{
    static int counter = 0;
    int before = counter;
    // The override changes only when the count crosses zero. From 0, ShowCursor(FALSE) gives -1
    // and hides the cursor, and a second call gives -2 with no change. Two ShowCursor(TRUE) calls
    // then restore the cursor on the second.
    counter += bShow ? 1 : -1;
    if (before >= 0 && counter < 0)
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    else if (before < 0 && counter >= 0)
        QGuiApplication::restoreOverrideCursor();
    return counter;
}
