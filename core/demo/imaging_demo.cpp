// A small window showing the picture classes at work: a BMP, a GIF with a transparent area, an
// icon and a JPEG are written to a scratch folder, each is loaded with CEnBitmap, faded to
// contrast 20 and resized to fit 200 x 150, then drawn transparently (top row) and blended at
// 50 % (bottom row) onto a striped background through the window layer's CDC.
//
//   core_imaging_demo [--screenshot out.png]   (with the option: grab the screen after a moment
//                                              and quit; run it under Xvfb for a picture)
#include "core/classes/imaging/EnBitmap.h"
#include "core/tests/PictureFiles.h"
#include "platform/ui/DC.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

// A house under a sun on white, the white to be left out when drawing.
QImage Scene(int w, int h, QColor wall, QColor roof)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 200, 0));
    p.drawEllipse(QPoint(w * 3 / 4, h / 4), w / 8, w / 8);
    p.setBrush(wall);
    p.drawRect(w / 5, h / 2, w * 2 / 5, h * 2 / 5);
    p.setBrush(roof);
    p.drawPolygon(QPolygon({QPoint(w / 6, h / 2), QPoint(w * 2 / 5, h / 5), QPoint(w * 19 / 30, h / 2)}));
    p.setBrush(QColor(90, 60, 30));
    p.drawRect(w * 7 / 20, h * 7 / 10, w / 10, h / 5);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const char* screenshot = argc == 3 && std::strcmp(argv[1], "--screenshot") == 0 ? argv[2] : nullptr;

    QTemporaryDir scratch;
    const std::filesystem::path dir = scratch.path().toStdString();
    using namespace picture_files;
    struct Source {
        const char* name;
        QByteArray bytes;
    } sources[] = {
        {"house.bmp", Encode(Scene(320, 240, QColor(200, 60, 60), QColor(120, 30, 30)), "bmp")},
        {"house.gif", GifBytes(Scene(320, 240, QColor(60, 160, 60), QColor(20, 90, 20)), qRgb(255, 255, 255))},
        {"house.ico", IcoBytes({Scene(32, 32, QColor(60, 60, 200), QColor(20, 20, 120)),
                                Scene(128, 128, QColor(60, 60, 200), QColor(20, 20, 120))})},
        {"house.jpg", Encode(Scene(400, 300, QColor(160, 60, 160), QColor(90, 20, 90)), "jpeg", 100)},
    };

    const int cellW = 220, cellH = 190;
    QImage canvas(4 * cellW, 2 * cellH, QImage::Format_RGB32);
    {
        CDC dc;
        dc.AttachImage(&canvas);
        for (int y = 0; y < canvas.height(); y += 10)
            dc.FillSolidRect(0, y, canvas.width(), 10, (y / 10) % 2 ? RGB(70, 110, 160) : RGB(90, 140, 190));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        for (int i = 0; i < 4; ++i) {
            const std::filesystem::path file = dir / sources[i].name;
            WriteFile(file, sources[i].bytes);
            CEnBitmap picture(RGB(255, 255, 255));
            const bool ok = picture.LoadImageA(file.string().c_str()) && picture.SetKontrast(20) &&
                            picture.ResizeImage(CSize(200, 150));
            const CSize size = picture.GetBitmapSize();
            const CString label = CString(sources[i].name) + (ok ? "" : " (failed)");
            std::cout << sources[i].name << ": " << (ok ? "ok " : "FAILED ") << size.cx << "x" << size.cy << "\n";
            for (int row = 0; row < 2; ++row) {
                const CPoint at(i * cellW + (cellW - size.cx) / 2, row * cellH + 30 + (150 - size.cy) / 2);
                if (row == 0)
                    picture.DrawBitmap(&dc, at);
                else
                    picture.DrawBitmap(&dc, at, 50);
                dc.TextOut(i * cellW + 10, row * cellH + 8, label + (row == 0 ? ": transparent" : ": blended 50 %"));
            }
        }
    }

    QLabel window;
    window.setWindowTitle("Pellix pictures");
    window.setPixmap(QPixmap::fromImage(canvas));
    window.resize(canvas.size());
    window.move(0, 0);
    window.show();
    if (screenshot) {
        QTimer::singleShot(1500, [&] {
            const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
            shot.save(screenshot);
            app.quit();
        });
    }
    return app.exec();
}
