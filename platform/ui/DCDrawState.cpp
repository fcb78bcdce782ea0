// DrawState for icons: the normal or the disabled look at a size.
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"

#include <QIcon>
#include <QPixmap>

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH)
{
    // Only the icon kind in the low four bits of nFlags is drawn. Text, bitmaps, any other kind
    // and a null icon all return FALSE.
    if (!hIcon || (nFlags & 0x000Fu) != DST_ICON)
        return FALSE;
    QIcon icon = pellix::ui::QtIconOf(hIcon);
    if (icon.isNull())
        return FALSE;
    QSize want(size.cx, size.cy);
    // A zero or negative size means the icon's own size: the last size it lists, or 32 by 32 when
    // it lists none.
    if (want.isEmpty()) {
        const auto sizes = icon.availableSizes();
        want = sizes.isEmpty() ? QSize(32, 32) : sizes.last();
    }
    const QIcon::Mode mode = (nFlags & DSS_DISABLED) ? QIcon::Disabled : QIcon::Normal;
    QImage image = icon.pixmap(want, mode).toImage();
    // Qt may return a pixmap of another size, so it is stretched to exactly the requested box.
    if (image.size() != want)
        image = image.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    DrawImage(RECT{pt.x, pt.y, pt.x + want.width(), pt.y + want.height()}, image, TRUE);
    return TRUE;
}
