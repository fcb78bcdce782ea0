// RTF pages from arbitrary bytes: read into a document, written back, and the written form read
// again, which must give the same text.
#include "platform/ui/Rtf.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Documents measure their fonts through the GUI application.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 18)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    QTextDocument doc;
    QTextCursor c(&doc);
    if (pellix::ui::rtf::LooksLikeRtf(bytes))
        pellix::ui::rtf::ReadRtf(bytes, c);
    else
        pellix::ui::rtf::ReadPlain(bytes, c);
    const std::string written = pellix::ui::rtf::WriteRtf(doc);
    QTextDocument again;
    QTextCursor c2(&again);
    pellix::ui::rtf::ReadRtf(written, c2);
    if (again.toRawText() != doc.toRawText())
        std::abort();
    (void)pellix::ui::rtf::WritePlain(doc);
    return 0;
}
