#pragma once
// Every picture decoded from bytes that came from outside (files on USB sticks, library
// resources) goes through here. What the program shows fits a few screens, while a header may
// claim any size and decoding costs memory and time for every pixel it claims; so a picture is
// held to at most kMaxPictureSide on either side and kMaxPicturePixels in all, by its header
// before a pixel is decoded. The sides count as absolute: a BMP stored top-down gives its height
// negative.
#include <QImage>
#include <QSize>

class QImageReader;

namespace pellix::ui {

inline constexpr int kMaxPictureSide = 8192;
inline constexpr qint64 kMaxPicturePixels = qint64{8192} * 4096;

// Whether a picture of these sides (either may be negative) is within the bounds.
bool PictureSizeFits(const QSize& size);
// The reader's next image when its size fits, read within an allocation limit of the same bound
// (for a reader that cannot tell the size beforehand); null when it is larger or broken. The
// caller has chosen the format and, for an icon, the image.
QImage ReadBoundedPicture(QImageReader& reader);

} // namespace pellix::ui
