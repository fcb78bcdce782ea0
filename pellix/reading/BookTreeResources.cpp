// The book tree's resources: its node icons (our own drawings, under the ids that are the node
// kinds; the navigation tree already brings the book icons 256, 259, 260 and 337) and the texts
// of its tool tips, info boxes and checks.
#include "pellix/app/PellixModule.h"
#include "pellix/reading/BookTreeRules.h"
#include "platform/ui/IconResource.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

using namespace pellix::reading;

// Drawing on a 25-unit square.
void Page(QPainter& p, QColor paper = QColor(252, 252, 246))
{
    p.setPen(QPen(QColor(95, 95, 95), 1.2));
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 2.5, 14, 20));
    p.setPen(QPen(QColor(40, 70, 160), 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(7, 7 + 3.6 * i), QPointF(i % 2 ? 13.5 : 16, 7 + 3.6 * i));
}

// How much of the text was read: a bar under the page, full or half.
void ReadBar(QPainter& p, bool half)
{
    p.setPen(QPen(QColor(40, 120, 40), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 18.5, 18, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 170, 60));
    p.drawRect(QRectF(3.2, 19.2, half ? 7.5 : 16.6, 3.6));
}

// The last text or book read: an orange star at the bottom right.
void Star(QPainter& p, double cx = 19, double cy = 9)
{
    p.setPen(QPen(QColor(170, 90, 0), 0.8));
    p.setBrush(QColor(250, 160, 20));
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 2.8 : 6.2;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(cx + r * std::cos(angle), cy + r * std::sin(angle));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.drawPath(star);
}

void Cover(QPainter& p, QColor cover, double x, double y, double w, double h)
{
    p.setPen(QPen(cover.darker(160), 1.1));
    p.setBrush(cover);
    p.drawRoundedRect(QRectF(x, y, w, h), 1.2, 1.2);
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(QRectF(x + w - 2.5, y + 2, 1.6, h - 4));
}

QImage PaintBookTreeIcon(int kind, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 25.0, size / 25.0);
    switch (kind) {
    case kChapterNew:
        Page(p);
        break;
    case kChapterRead:
    case kChapterShort:
        Page(p);
        ReadBar(p, kind == kChapterShort);
        break;
    case kChapterLast:
    case kChapterLastShort:
        Page(p);
        ReadBar(p, kind == kChapterLastShort);
        Star(p);
        break;
    case kBookGroup:
    case kBookGroupLast:
        // Two books standing together.
        Cover(p, QColor(60, 120, 200), 2.5, 4, 10, 18);
        Cover(p, QColor(200, 80, 60), 11, 2.5, 10, 19.5);
        if (kind == kBookGroupLast)
            Star(p);
        break;
    case kBookNoTexts:
        Cover(p, QColor(175, 175, 175), 4, 3, 17, 19);
        break;
    case kFolder:
        p.setPen(QPen(QColor(150, 110, 20), 1.2));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(2, 8, 21, 14));
        p.drawRect(QRectF(2, 5.5, 8, 2.5));
        Cover(p, QColor(40, 90, 170), 8.5, 10, 8, 10);
        break;
    case kHomework: {
        // A notebook with a ring binding and a page on it.
        p.setPen(QPen(QColor(140, 50, 20), 1.2));
        p.setBrush(QColor(230, 110, 50));
        p.drawRoundedRect(QRectF(5, 2.5, 16, 20), 1.5, 1.5);
        p.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QRectF(3, 4.5 + 4.6 * i, 4, 2.4));
        p.setPen(QPen(QColor(40, 70, 160), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(QColor(252, 252, 246));
        p.drawRect(QRectF(10, 6, 8, 12));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(11.5, 9 + 3 * i), QPointF(16.5, 9 + 3 * i));
        break;
    }
    case kNoTexts:
        // An empty page with a dash: nothing to read here.
        p.setPen(QPen(QColor(120, 120, 120), 1.2));
        p.setBrush(QColor(236, 236, 236));
        p.drawRect(QRectF(5, 2.5, 15, 20));
        p.setPen(QPen(QColor(150, 150, 150), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.5, 12.5), QPointF(16.5, 12.5));
        break;
    default:
        break;
    }
    return image;
}

void AddBookTreeResources(HINSTANCE module)
{
    // 256, 259, 260 and 337 are the navigation tree's; 2255 is the word-list tree's "nothing yet"
    // picture. The text 61545 is shared with the homework panes: whoever registers first brings it.
    for (int kind : kBookTreeIcons) {
        if (kind == kBookRead || kind == kBookLast || kind == kBookNew || kind == kBookPlain || kind == kNoTexts)
            continue;
        pellix::ui::AddIconResource(module, static_cast<UINT>(kind), [kind] {
            return std::vector<QImage>{PaintBookTreeIcon(kind, 20), PaintBookTreeIcon(kind, 40)};
        });
    }
    pellix::AddStrings(module, {
        {61215, "Kapitel"},
        {61216, "Wörter"},
        {61218, "Buchtitel"},
        {61229, "Dieser Text liegt in der gewählten Segmentierung nicht vor. Er wird angeboten in:"},
        {61230, "Bitte schalten Sie die Tastatursteuerung ein oder wählen Sie eine Lesegeschwindigkeit."},
        {61254, "Dies ist die falsche Hausaufgabendiskette."},
        {61256, "Der Text wurde zu %s% gelesen"},
        {61258, "Info über Lesetext"},
        {61259, "Der Text wurde noch nicht gelesen"},
        {61280, "Bei einem Textkontrast von 100 % muss der Lesetextcursor sichtbar sein."},
        {61282, "Alle Kapitel enthalten sinnentnehmende Fragen"},
        {61283, "Einige Kapitel enthalten sinnentnehmende Fragen"},
        {61284, "Keine sinnentnehmende Fragen enthalten"},
        {61285, "Sinnentnehmende Fragen:"},
    });
    if (CString shared; !pellix::FindString(module, 61545, shared))
        pellix::AddStrings(module, {{61545, "keine Lesetexte enthalten"}});
}

struct BookTreeResources {
    BookTreeResources() { AddBookTreeResources(pellix::ProgramResources()); }
};

const BookTreeResources g_bookTreeResources;

} // namespace
