#include "platform/ui/BoundedPicture.h"

#include <QImageReader>

#include <cstdlib>

namespace pellix::ui {

bool PictureSizeFits(const QSize& size)
{
    const qint64 width = std::llabs(qint64{size.width()});
    const qint64 height = std::llabs(qint64{size.height()});
    return width <= kMaxPictureSide && height <= kMaxPictureSide && width * height <= kMaxPicturePixels;
}

QImage ReadBoundedPicture(QImageReader& reader)
{
    // Four bytes a pixel, in megabytes.
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)));
    // A reader that cannot tell gives (-1, -1), which fits: the allocation limit and the check
    // of what was decoded hold it then.
    if (!PictureSizeFits(reader.size()))
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() <= 0 || image.height() <= 0
        || !PictureSizeFits(image.size()))
        return {};
    return image;
}

} // namespace pellix::ui
