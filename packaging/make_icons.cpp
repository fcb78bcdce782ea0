// Draws the program's icon once, as a scalable SVG and as PNG files of the sizes asked for, from
// one list of shapes: an open book on a blue tile, a reading cursor under its first line.
// Usage: make_icons <out.svg> <size>:<out.png>...
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every shape coordinate lives in this 256 by 256 space: the SVG viewBox states it directly, and
// Png scales by size divided by this value.
constexpr double kCanvas = 256.0;

// Shapes are painted in list order in both outputs, so a later shape covers an earlier one where
// they overlap.
struct Shape {
    enum Kind { RoundedRect, Polygon } kind;
    std::vector<QPointF> points; // RoundedRect: top-left and bottom-right
    // Corner radius in canvas units; polygons leave it at 0 and it is never read for them.
    double radius = 0;
    QColor fill;
};

// The order is tile, two pages, spine, text bars and then the cursor, so the cursor is drawn on
// top of everything else.
std::vector<Shape> IconShapes()
{
    const QColor tile(0x2f, 0x6d, 0xb5), page(0xfb, 0xf8, 0xef), spine(0xd9, 0xd2, 0xbf),
        ink(0x3a, 0x3f, 0x4a), cursor(0xf2, 0xb1, 0x1d);
    std::vector<Shape> shapes;
    shapes.push_back({Shape::RoundedRect, {{8, 8}, {248, 248}}, 44, tile});
    shapes.push_back({Shape::Polygon, {{36, 72}, {124, 84}, {124, 204}, {36, 190}}, 0, page});
    shapes.push_back({Shape::Polygon, {{132, 84}, {220, 72}, {220, 190}, {132, 204}}, 0, page});
    shapes.push_back({Shape::Polygon, {{124, 84}, {132, 84}, {132, 204}, {124, 204}}, 0, spine});
    // Lines of text: words on the left page, the line being read on the right.
    for (int row = 0; row < 4; ++row) {
        // The rows fall at y 104, 126, 148 and 170. Each bar is 8 tall, and the inner words sit 1
        // lower than the outer ones.
        const double y = 104 + row * 22;
        shapes.push_back({Shape::RoundedRect, {{50, y}, {86, y + 8}}, 4, ink});
        shapes.push_back({Shape::RoundedRect, {{92, y + 1}, {112, y + 9}}, 4, ink});
        shapes.push_back({Shape::RoundedRect, {{146, y + 1}, {172, y + 9}}, 4, ink});
        shapes.push_back({Shape::RoundedRect, {{178, y}, {206, y + 8}}, 4, ink});
    }
    // At y 116 to 124 this bar falls in the gap below the first right-page row (105 to 113), and
    // its x span of 144 to 174 runs just past that row's first word (146 to 172).
    shapes.push_back({Shape::RoundedRect, {{144, 116}, {174, 124}}, 4, cursor});
    return shapes;
}

QString Svg(const std::vector<Shape>& shapes)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                                 "viewBox=\"0 0 256 256\">\n");
    for (const Shape& s : shapes) {
        if (s.kind == Shape::RoundedRect) {
            // Width and height come from the corner difference; for example, the tile's 8 to 248
            // gives 240.
            const QPointF a = s.points[0], b = s.points[1];
            out += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
                       .arg(a.x()).arg(a.y()).arg(b.x() - a.x()).arg(b.y() - a.y()).arg(s.radius)
                       .arg(s.fill.name());
        } else {
            QString points;
            for (const QPointF& p : s.points)
                points += QStringLiteral("%1,%2 ").arg(p.x()).arg(p.y());
            // trimmed() drops the space left after the last x,y pair.
            out += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"/>\n").arg(points.trimmed(), s.fill.name());
        }
    }
    return out + QStringLiteral("</svg>\n");
}

QImage Png(const std::vector<Shape>& shapes, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A transparent start keeps the 8-unit margin and the area outside the rounded tile corners
    // clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 0.125, so the tile's 44 radius becomes 5.5 pixels.
    painter.scale(size / kCanvas, size / kCanvas);
    // With no pen, shapes are filled only, matching the SVG elements, which have no stroke.
    painter.setPen(Qt::NoPen);
    for (const Shape& s : shapes) {
        painter.setBrush(s.fill);
        if (s.kind == Shape::RoundedRect)
            painter.drawRoundedRect(QRectF(s.points[0], s.points[1]), s.radius, s.radius);
        else
            painter.drawPolygon(QPolygonF(QList<QPointF>(s.points.begin(), s.points.end())));
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Only the SVG path is required; PNG arguments may be absent.
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_icons <out.svg> <size>:<out.png>...\n");
        return 2;
    }
    const std::vector<Shape> shapes = IconShapes();
    QFile svg(QString::fromLocal8Bit(argv[1]));
    // The SVG is written first; if it fails, the program stops before any PNG is drawn.
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(Svg(shapes).toUtf8()) < 0) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t colon = arg.find(':');
        // With no colon the size is 0, and text such as "abc:x.png" also gives 0 through atoi.
        const int size = colon == std::string::npos ? 0 : std::atoi(arg.substr(0, colon).c_str());
        // Because a missing colon gives size 0, the range test succeeds first and short-circuits
        // the save, so substr(npos + 1) is never evaluated. The first bad argument ends the run,
        // and any PNGs written before it remain on disk.
        if (size < 16 || size > 1024 || !Png(shapes, size).save(QString::fromStdString(arg.substr(colon + 1)), "PNG")) {
            std::fprintf(stderr, "%s: cannot write\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
