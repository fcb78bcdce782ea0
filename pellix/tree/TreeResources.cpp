// The navigation tree's resources: the node icons (our own drawings, one per node kind, under the
// kind's id) and the tree's strings.
#include "pellix/app/PellixModule.h"
#include "pellix/tree/TreeNodes.h"
#include "platform/ui/IconResource.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

using namespace pellix::tree;

// Drawing helpers on a 25-unit square.
void Sheet(QPainter& p, QColor paper = QColor(250, 250, 245))
{
    // The sheet spans x 5 to 20 and y 2.5 to 22.5 of the 25-unit square; Lines, Letters and the
    // crossed-out mark are placed inside it.
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(paper);
    p.drawRect(QRectF(5, 2.5, 15, 20));
}

void Lines(QPainter& p, QColor colour, int count = 4)
{
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
    // Rows step 3.8 from y 7, so four fall at 7, 10.8, 14.6 and 18.4, all on the sheet.
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(8, 7 + 3.8 * i), QPointF(17, 7 + 3.8 * i));
}

void Letters(QPainter& p)
{
    // "A" and "a" as strokes: no font needed while the library loads.
    p.setPen(QPen(QColor(30, 60, 150), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath a;
    a.moveTo(7.5, 15);
    a.lineTo(10.5, 6);
    a.lineTo(13.5, 15);
    a.moveTo(8.7, 12);
    a.lineTo(12.3, 12);
    p.drawPath(a);
    // The ellipse with the stem at x 18 forms the small letter; the grey line below stands for
    // more text.
    p.drawEllipse(QRectF(14.5, 10.5, 3.5, 4.5));
    p.drawLine(QPointF(18, 10.5), QPointF(18, 15));
    p.setPen(QPen(QColor(120, 120, 120), 1.2));
    p.drawLine(QPointF(8, 18.5), QPointF(17, 18.5));
}

// Practised: a green tick; practised last: an orange star.
void Badge(QPainter& p, int state)
{
    // State 0, not practised, draws no badge, leaving the bare sheet.
    if (state == 1) {
        p.setPen(QPen(QColor(30, 150, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(14, 18);
        tick.lineTo(17, 21.5);
        tick.lineTo(23, 13);
        p.drawPath(tick);
    } else if (state == 2) {
        p.setPen(QPen(QColor(170, 90, 0), 0.8));
        p.setBrush(QColor(250, 160, 20));
        QPainterPath star;
        // Ten points alternate between radius 5.5 and 2.4 about (18.5, 17.5), 36 degrees apart
        // starting straight up; the first opens the path and the rest extend it, giving a
        // five-pointed star.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 2.4 : 5.5;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(18.5 + r * std::cos(angle), 17.5 + r * std::sin(angle));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
    }
}

void Book(QPainter& p, QColor cover, double x = 4, double w = 17)
{
    p.setPen(QPen(cover.darker(160), 1.2));
    p.setBrush(cover);
    // The cover spans x to x + w, with a pale page strip 3 units in from its right edge and a
    // white title line near the top; the defaults give x 4 to 21.
    p.drawRoundedRect(QRectF(x, 3, w, 19), 1.5, 1.5);
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(QRectF(x + w - 3, 5, 2, 15));
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
    p.drawLine(QPointF(x + 3, 8), QPointF(x + w - 6, 8));
}

void Pencil(QPainter& p)
{
    p.save();
    // Moved to (16, 16) and turned 45 degrees inside save and restore, the pencil runs from upper
    // right to a tip at lower left, and the transform does not reach later drawing.
    p.translate(16, 16);
    p.rotate(45);
    p.setPen(QPen(QColor(120, 80, 10), 0.8));
    p.setBrush(QColor(245, 190, 40));
    p.drawRect(QRectF(-2, -9, 4, 12));
    p.setBrush(QColor(240, 210, 170));
    QPainterPath tip;
    tip.moveTo(-2, 3);
    tip.lineTo(2, 3);
    tip.lineTo(0, 7);
    tip.closeSubpath();
    p.drawPath(tip);
    p.restore();
}

void Bin(QPainter& p, bool full)
{
    p.setPen(QPen(QColor(70, 80, 90), 1.2));
    p.setBrush(QColor(170, 185, 200));
    QPainterPath body;
    // The body narrows from 13 units at the top to 10 at the bottom; a lid bar sits above it and
    // two ribs run down its front.
    body.moveTo(6, 8);
    body.lineTo(19, 8);
    body.lineTo(17.5, 22);
    body.lineTo(7.5, 22);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(4.5, 5.5, 16, 2.5));
    p.drawLine(QPointF(10, 10.5), QPointF(10.5, 19.5));
    p.drawLine(QPointF(15, 10.5), QPointF(14.5, 19.5));
    if (full) {
        p.setBrush(QColor(250, 250, 245));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        // A full bin gets a sheet sticking up from the lid, reaching y 1.
        p.drawPolygon(QPolygonF({QPointF(8, 6), QPointF(11, 1), QPointF(15, 3), QPointF(17, 6)}));
    }
}

QImage PaintNodeIcon(int kind, int size)
{
    // Cleared to transparent first, so any part a kind leaves unpainted, and the whole image of a
    // kind with no case, stays see-through.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing uses a 25-unit square; scaling by size / 25 fits it to any size, factor 2 for the
    // 50-pixel icon.
    p.scale(size / 25.0, size / 25.0);
    switch (kind) {
    case kTrashEmpty:
    case kTrashFull:
        Bin(p, kind == kTrashFull);
        break;
    case kOwnMaterialRoot:
        Sheet(p);
        Lines(p, QColor(160, 160, 160), 3);
        Pencil(p);
        break;
    case kExerciseRoot:
        // A school board on a stand.
        p.setPen(QPen(QColor(110, 70, 30), 1.5));
        p.setBrush(QColor(40, 95, 60));
        p.drawRect(QRectF(2.5, 3, 20, 14));
        p.drawLine(QPointF(7, 17), QPointF(5, 23));
        p.drawLine(QPointF(18, 17), QPointF(20, 23));
        p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 7), QPointF(13, 7));
        p.drawLine(QPointF(5.5, 10.5), QPointF(17, 10.5));
        p.drawLine(QPointF(5.5, 14), QPointF(11, 14));
        break;
    case kDiagNew:
    case kDiagDone:
    case kDiagLast:
        Sheet(p);
        Lines(p, QColor(200, 60, 50));
        // New, practised and practised last become badge states 0, 1 and 2.
        Badge(p, kind == kDiagNew ? 0 : kind == kDiagDone ? 1 : 2);
        break;
    case kListEditor:
        Sheet(p);
        Lines(p, QColor(200, 60, 50));
        Pencil(p);
        break;
    case kBookIcon1:
        Book(p, QColor(200, 60, 50));
        break;
    case kBookIcon2:
        Book(p, QColor(60, 120, 200));
        break;
    case kBookIcon3:
        Book(p, QColor(70, 160, 80));
        break;
    case kBook:
        Book(p, QColor(40, 90, 170));
        break;
    case kReadingRoot: {
        // An open book.
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(QColor(250, 250, 240));
        QPainterPath left, right;
        // Two pages meet at the spine x 12.5 with curved top and bottom edges; the text lines
        // below dip half a unit toward the spine.
        left.moveTo(12.5, 7);
        left.quadTo(7, 4, 1.5, 6);
        left.lineTo(1.5, 20);
        left.quadTo(7, 18, 12.5, 21);
        left.closeSubpath();
        right.moveTo(12.5, 7);
        right.quadTo(18, 4, 23.5, 6);
        right.lineTo(23.5, 20);
        right.quadTo(18, 18, 12.5, 21);
        right.closeSubpath();
        p.drawPath(left);
        p.drawPath(right);
        p.setPen(QPen(QColor(30, 60, 150), 1.2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(4, 10 + 3 * i), QPointF(10, 10.5 + 3 * i));
            p.drawLine(QPointF(15, 10.5 + 3 * i), QPointF(21, 10 + 3 * i));
        }
        break;
    }
    case kReadNew:
    case kReadDone:
    case kReadLast:
        Sheet(p);
        Letters(p);
        Badge(p, kind == kReadNew ? 0 : kind == kReadDone ? 1 : 2);
        break;
    case kOwnTextsProject:
        // A folder with a book standing in it.
        p.setPen(QPen(QColor(150, 110, 20), 1.2));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(2, 8, 21, 14));
        p.drawRect(QRectF(2, 5.5, 8, 2.5));
        // A narrow book, x 9 to 18, stands in the folder and rises above its top.
        Book(p, QColor(40, 90, 170), 9, 9);
        break;
    case kHomeworkRemoved:
    case kHomeworkFile: {
        // A notebook with a ring binding; grey when its homework went.
        const bool there = kind == kHomeworkFile;
        p.setPen(QPen(there ? QColor(140, 50, 20) : QColor(110, 110, 110), 1.2));
        p.setBrush(there ? QColor(230, 110, 50) : QColor(190, 190, 190));
        p.drawRoundedRect(QRectF(5, 2.5, 16, 20), 1.5, 1.5);
        p.setBrush(Qt::white);
        // Four white holes, 4.6 units apart, straddle the cover's left edge as the ring binding.
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QRectF(3, 4.5 + 4.6 * i, 4, 2.4));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // Two white uprights and a crossbar draw an H on the cover.
        p.drawLine(QPointF(11, 8), QPointF(11, 17));
        p.drawLine(QPointF(17, 8), QPointF(17, 17));
        p.drawLine(QPointF(11, 12.5), QPointF(17, 12.5));
        break;
    }
    case kNoTask:
        // A blank sheet, crossed out: a homework frame that holds nothing to practise.
        Sheet(p, QColor(235, 235, 235));
        p.setPen(QPen(QColor(150, 150, 150), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 7), QPointF(17, 18));
        p.drawLine(QPointF(17, 7), QPointF(8, 18));
        break;
    case kPrintStation:
        // A printer: paper going in at the top, the grey body, a printed sheet with two lines
        // coming out below, and a green lamp.
        p.setPen(QPen(QColor(60, 60, 70), 1.2));
        p.setBrush(QColor(250, 250, 245));
        p.drawRect(QRectF(7, 2.5, 11, 7));
        p.setBrush(QColor(150, 155, 165));
        p.drawRoundedRect(QRectF(2.5, 9, 20, 9), 1.5, 1.5);
        p.setBrush(QColor(250, 250, 245));
        p.drawRect(QRectF(7, 15, 11, 7.5));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.drawLine(QPointF(9, 18), QPointF(16, 18));
        p.drawLine(QPointF(9, 20.5), QPointF(14, 20.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 190, 60));
        p.drawEllipse(QRectF(18.5, 11, 2, 2));
        break;
    default:
        break;
    }
    return image;
}

void AddTreeResources(HINSTANCE module)
{
    // Each icon is registered under its kind as resource id, which is what makes a node's kind
    // also its icon's id.
    for (const NodeIcon& icon : kNodeIcons)
        pellix::ui::AddIconResource(module, static_cast<UINT>(icon.kind), [kind = icon.kind] {
            // The callback paints the kind at 25 and 50 pixels; capturing the kind by value keeps
            // it apart from the loop variable.
            return std::vector<QImage>{PaintNodeIcon(kind, 25), PaintNodeIcon(kind, 50)};
        });
    // The tree's strings by resource id; 61252 is kIdsHomework.
    pellix::AddStrings(module, {
        {21242, "Suche Hausaufgaben ..."},
        {21243, "Dieses Hausaufgabenformat wird nicht länger unterstützt."},
        {27214, "Morvath Lese-Hausaufgaben (*.hal)|*.hal|"},
        {61206, "Unterricht"},
        {61207, "Übungsmaterial erstellen"},
        {61208, "Gelöschte Objekte"},
        {61209, "Wortlisten erstellen"},
        {61252, "Hausaufgabe"},
        {61272, "Texte lesen"},
        {61534, "Druckstation"},
        {61537, "Es wurden keine Hausaufgaben gefunden.\nMöchten Sie selber nach Hausaufgaben suchen?"},
        {61538, "Eigene Lesetexte"},
        {61568, "Hausaufgabe vom"},
    });
}

struct TreeResources {
    TreeResources() { AddTreeResources(pellix::ProgramResources()); }
};

// Constructing this namespace-scope object during the program's dynamic initialization adds the
// tree's icons and strings; nothing else here calls AddTreeResources.
const TreeResources g_treeResources;

} // namespace
