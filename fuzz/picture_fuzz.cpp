// Pictures from arbitrary bytes, the way a file or a library resource reaches CEnBitmap: decoded
// by content among BMP, GIF, ICO and JPEG, then composed over a background into a bitmap.
//
// What this reaches: our own code (the sniffing, the icon directory walk, the composing) under
// the sanitizers and coverage. What it cannot reach well: Qt's decoders are not instrumented, so
// libFuzzer gets no coverage from inside them and mutates blindly there; a fault in them shows
// only when it crashes. Qt's warnings about broken pictures go nowhere: printed, they cost more
// than the decoding and flood the log.
#include "core/classes/imaging/EnBitmap.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(Quiet);
    // The image format plugins are found through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QImage picture = CEnBitmap::LoadFromBuffer(data, static_cast<int>(size));
    const COLORREF background = size % 2 ? 0xFFFFFFFF : RGB(255, 255, 255);
    if (HBITMAP bitmap = CEnBitmap::ExtractBitmap(picture, background))
        ::DeleteObject(bitmap);
    return 0;
}
