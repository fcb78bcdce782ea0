#pragma once
// Pictures from outside (files on USB sticks, library resources): BMP, GIF, ICO and JPEG,
// decoded by their content alone (a PNG or anything else is refused, whatever its name says).
// A picture keeps its pixel size, which is at most 8192 on a side and 8192 x 4096 pixels in all
// (a larger one is refused by its header); an icon gives its largest image, a GIF its first frame.
#include "platform/base/WinTypes.h"

#include <QImage>

class QIODevice;

namespace pellix::imaging {

// Null when the bytes are no picture of the four kinds, or a broken one.
QImage DecodePicture(QIODevice& device);
QImage DecodePicture(const BYTE* data, size_t size);
// The picture composed over the background colour, or over black (a fresh bitmap) when the
// background is 0xFFFFFFFF; opaque 32-bit.
QImage ComposePicture(const QImage& picture, COLORREF background);

} // namespace pellix::imaging
