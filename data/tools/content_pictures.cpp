/*
 * Paints the pictures of a short story about a mouse, two fixed pictures and two emblems onto
 * square RGB images with QPainter. Small helpers each draw one element at a given point and scale,
 * and the scene functions call them back to front, so later shapes cover earlier ones. Draw makes
 * a canvas filled with one colour, turns on antialiasing and runs one scene on it; the sizes
 * kPictureSide and kEmblemSide come from the header. Helpers leave the pen and brush as they last
 * set them, so every caller sets its own before drawing loose shapes. Of the helpers, only Mouse
 * and Bird change the transform, and they do so between save and restore.
 */
#include "content_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace content {
namespace {

// Colours. The darkest is the outline, still far from black (see the header).
const QColor kOutline(74, 52, 40);
// The fur and belly tones are shared by every mouse in every scene, so changing them changes all
// of them at once.
const QColor kFur(176, 160, 150);
const QColor kBelly(222, 210, 200);
const QColor kEarInside(245, 170, 180);
const QColor kNose(235, 120, 140);
const QColor kEye(50, 36, 32);
const QColor kBackpack(220, 72, 60);
const QColor kGrass(122, 192, 92);
const QColor kGrassDark(92, 160, 72);
const QColor kBark(160, 110, 70);
const QColor kBarkDark(112, 72, 46);
const QColor kSun(255, 212, 64);

// Standing and Waving share the feet and body, Waving raises the arm, Walking spreads the feet,
// and Sitting lowers and shortens the body.
enum class Pose { Standing, Walking, Sitting, Waving };

// Round caps and joins keep the thick outlines from ending in square or pointed corners.
QPen Outline(double width = 3.0)
{
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage Canvas(int side, const QColor& fill)
{
    // RGB32 has no alpha channel, so the fill gives every pixel its colour before any scene draws.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void Sky(QPainter& p, const QColor& top, const QColor& bottom, double horizon)
{
    // The gradient runs from the top colour at y 0 to the bottom colour at horizon; the
    // rectangle's height of horizon plus one also fills the row at horizon itself.
    QLinearGradient g(0, 0, 0, horizon);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(QRectF(0, 0, kPictureSide, horizon + 1), g);
}

void Ground(QPainter& p, double y, const QColor& colour, double wave = 14)
{
    QPainterPath path;
    path.moveTo(0, y);
    path.cubicTo(kPictureSide * 0.3, y - wave, kPictureSide * 0.6, y + wave, kPictureSide, y - wave / 2);
    path.lineTo(kPictureSide, kPictureSide);
    path.lineTo(0, kPictureSide);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

void Sun(QPainter& p, QPointF centre, double r, bool rays = true)
{
    // Twelve rays at 30-degree steps each run from 10 to 26 units outside the disc; for r 34, that
    // is from 44 to 60 units from the centre.
    if (rays) {
        p.setPen(QPen(kSun, 5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 12; ++i) {
            const double a = i * std::numbers::pi / 6;
            p.drawLine(centre + QPointF(std::cos(a), std::sin(a)) * (r + 10),
                       centre + QPointF(std::cos(a), std::sin(a)) * (r + 26));
        }
    }
    p.setPen(QPen(QColor(240, 170, 40), 3));
    p.setBrush(kSun);
    p.drawEllipse(centre, r, r);
}

void Cloud(QPainter& p, QPointF c, double s, const QColor& colour = QColor(255, 255, 255))
{
    QPainterPath path;
    // Three ellipses over a rounded base give the cloud shape, with all positions scaled by s
    // about c; the winding fill rule and simplified merge the overlaps into one outline.
    path.addEllipse(c + QPointF(-30, 0) * s, 26 * s, 20 * s);
    path.addEllipse(c + QPointF(0, -12) * s, 30 * s, 26 * s);
    path.addEllipse(c + QPointF(32, 0) * s, 26 * s, 20 * s);
    path.addRoundedRect(QRectF(c.x() - 50 * s, c.y() - 4 * s, 100 * s, 24 * s), 12 * s, 12 * s);
    path.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path.simplified());
}

void Flower(QPainter& p, QPointF c, const QColor& petals, double s = 1.0)
{
    // The stem hangs 26*s down from the flower centre.
    p.setPen(QPen(kGrassDark, 3 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(0, 26 * s));
    p.setPen(QPen(petals.darker(130), 1.5));
    p.setBrush(petals);
    // Five petals sit at 72-degree steps on a ring of radius 8*s; the yellow middle is drawn last
    // so that it covers their inner edges.
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * std::numbers::pi / 5;
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * 8 * s, 7 * s, 7 * s);
    }
    p.setBrush(QColor(255, 220, 80));
    p.drawEllipse(c, 5 * s, 5 * s);
}

void Tree(QPainter& p, QPointF foot, double s)
{
    p.setPen(Outline(2.5));
    p.setBrush(kBark);
    // The trunk is 18*s wide and 70*s tall and stands on foot.
    p.drawRect(QRectF(foot.x() - 9 * s, foot.y() - 70 * s, 18 * s, 70 * s));
    QPainterPath crown;
    // Three overlapping ellipses form the crown; simplifying the path first makes the outline pen
    // trace only the outside of their union rather than each ellipse.
    crown.addEllipse(foot + QPointF(0, -100) * s, 44 * s, 40 * s);
    crown.addEllipse(foot + QPointF(-30, -80) * s, 30 * s, 26 * s);
    crown.addEllipse(foot + QPointF(30, -80) * s, 30 * s, 26 * s);
    crown.setFillRule(Qt::WindingFill);
    p.setBrush(QColor(86, 168, 84));
    p.drawPath(crown.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 70, 70));
    // The apples are offsets from foot, so they scale with the tree.
    for (QPointF apple : {QPointF(-20, -95), QPointF(18, -110), QPointF(26, -78)})
        p.drawEllipse(foot + apple * s, 6 * s, 6 * s);
}

// A stump with a round door and a window: the mouse's home. foot is the middle of its base.
void StumpHouse(QPainter& p, QPointF foot, double s)
{
    // trunk is 160*s by 170*s and stands on foot; the body follows its sides and, through the two
    // curves, flares 14*s outwards at the base.
    const QRectF trunk(foot.x() - 80 * s, foot.y() - 170 * s, 160 * s, 170 * s);
    p.setPen(Outline(3));
    p.setBrush(kBark);
    QPainterPath body;
    body.moveTo(trunk.bottomLeft() + QPointF(-14 * s, 0));
    body.cubicTo(trunk.left(), trunk.bottom() - 20 * s, trunk.left(), trunk.top() + 40 * s, trunk.left(), trunk.top());
    body.lineTo(trunk.topRight());
    body.cubicTo(trunk.right(), trunk.top() + 40 * s, trunk.right(), trunk.bottom() - 20 * s,
                 trunk.right() + 14 * s, trunk.bottom());
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(QPen(kBarkDark, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Four bark lines, given as x offsets from foot, run from 30*s to 70*s below the top.
    for (double x : {-55.0, -20.0, 35.0, 60.0})
        p.drawLine(QPointF(foot.x() + x * s, trunk.top() + 30 * s), QPointF(foot.x() + x * s, trunk.top() + 70 * s));
    // The cut top with its rings.
    p.setPen(Outline(3));
    p.setBrush(QColor(214, 172, 120));
    // The top ellipse is drawn after the body, so it covers the body's straight top edge.
    p.drawEllipse(QPointF(foot.x(), trunk.top()), 80 * s, 20 * s);
    p.setPen(QPen(QColor(180, 130, 86), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(foot.x(), trunk.top()), 52 * s, 12 * s);
    p.drawEllipse(QPointF(foot.x(), trunk.top()), 24 * s, 5 * s);
    // Door.
    QPainterPath door;
    // The door is 68*s wide and 92*s tall, and its sides end 34*s below its top. arcTo on a 68*s
    // square, starting at 180 degrees with a sweep of -180, draws the round top from the left side
    // over to the right.
    const QRectF d(foot.x() - 34 * s, foot.y() - 92 * s, 68 * s, 92 * s);
    door.moveTo(d.bottomLeft());
    door.lineTo(d.left(), d.top() + 34 * s);
    door.arcTo(QRectF(d.left(), d.top(), d.width(), 68 * s), 180, -180);
    door.lineTo(d.bottomRight());
    door.closeSubpath();
    p.setPen(Outline(3));
    p.setBrush(QColor(120, 78, 50));
    p.drawPath(door);
    p.setBrush(kSun);
    // The knob sits 14*s in from the door's right edge, a little below its middle.
    p.drawEllipse(QPointF(d.right() - 14 * s, d.center().y() + 10 * s), 5 * s, 5 * s);
    // Window with its light.
    const QPointF w(foot.x() + 44 * s, foot.y() - 128 * s);
    p.setBrush(QColor(255, 236, 150));
    p.drawEllipse(w, 18 * s, 18 * s);
    p.setPen(Outline(2.5));
    p.drawLine(w + QPointF(-18 * s, 0), w + QPointF(18 * s, 0));
    p.drawLine(w + QPointF(0, -18 * s), w + QPointF(0, 18 * s));
}

// The mouse. foot is the point between her feet; she faces right unless mirrored. Drawn in
// a frame of about 100 units from foot to ear tip at scale 1.
void Mouse(QPainter& p, QPointF foot, double s, bool facingRight, Pose pose, bool backpack)
{
    // The transform is saved first and restored at the end, so callers keep their own.
    p.save();
    p.translate(foot);
    // A negative x scale mirrors the whole mouse about foot, so one set of coordinates serves both
    // directions.
    p.scale(facingRight ? s : -s, s);
    // For Sitting, the body's top moves down by 14 and its height shrinks by 14, so the bottom
    // stays at -4: the top is -84+14 = -70 and the height is 80-14 = 66. Head, arm and backpack
    // move down with it.
    const double sit = pose == Pose::Sitting ? 14 : 0; // a sitting mouse is lower and rounder

    // Tail.
    QPainterPath tail;
    // The tail is drawn first so that the body covers its root; with no brush set, it stays an
    // open stroke.
    tail.moveTo(-30, -18);
    tail.cubicTo(-70, -10, -90, -30, -96, -62);
    tail.cubicTo(-100, -82, -86, -92, -76, -86);
    p.setPen(QPen(QColor(150, 130, 122), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail);

    // Feet.
    p.setPen(Outline(2.5));
    p.setBrush(QColor(232, 176, 176));
    // Standing and Waving fall through to the default case.
    switch (pose) {
    case Pose::Walking:
        p.drawEllipse(QPointF(-22, -6), 14, 7);
        p.drawEllipse(QPointF(24, -3), 14, 7);
        break;
    case Pose::Sitting:
        p.drawEllipse(QPointF(26, -6), 14, 7);
        p.drawEllipse(QPointF(42, -8), 14, 7);
        break;
    default:
        p.drawEllipse(QPointF(-12, -5), 14, 7);
        p.drawEllipse(QPointF(14, -5), 14, 7);
        break;
    }

    // Backpack behind the body, then body and belly.
    if (backpack) {
        p.setBrush(kBackpack);
        p.drawRoundedRect(QRectF(-58, -84 + sit, 34, 48), 9, 9);
        p.setBrush(kBackpack.darker(120));
        p.drawRoundedRect(QRectF(-60, -86 + sit, 38, 18), 7, 7);
    }
    p.setPen(Outline(3));
    p.setBrush(kFur);
    // The body is an outlined fur ellipse, and the belly is an unoutlined paler ellipse set
    // towards the front.
    p.drawEllipse(QRectF(-38, -84 + sit, 76, 80 - sit));
    p.setPen(Qt::NoPen);
    p.setBrush(kBelly);
    p.drawEllipse(QRectF(-2, -70 + sit, 34, 56 - sit));
    if (backpack) {
        // The strap is drawn after the belly, so it crosses the chest from the top of the pack.
        p.setPen(QPen(kBackpack.darker(140), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(-26, -78 + sit), QPointF(8, -30));
    }

    p.setPen(Outline(2.5));
    p.setBrush(kFur);
    // Arm: raised behind the head to wave (in front of it the head would hide it), else
    // hanging in front of the belly.
    p.save();
    if (pose == Pose::Waving) {
        p.translate(-16, -68 + sit);
        p.rotate(-115);
    } else {
        p.translate(16, -62 + sit);
        p.rotate(70);
    }
    // The arm is a rounded bar along the rotated x axis, 44 long when waving and 30 otherwise,
    // with the paw just past its end at arm+2.
    const double arm = pose == Pose::Waving ? 44 : 30;
    p.drawRoundedRect(QRectF(0, -6.5, arm, 13), 6.5, 6.5);
    p.setBrush(QColor(232, 176, 176));
    p.drawEllipse(QPointF(arm + 2, 0), 7, 7);
    p.restore();

    // Ears behind the head.
    const QPointF head(22, -98 + sit);
    // Each ear is an outlined fur disc with a pink inner disc shifted by (1,1); both are drawn
    // before the head so that it covers their lower parts.
    for (QPointF ear : {QPointF(-12, -26), QPointF(16, -30)}) {
        p.setPen(Outline(3));
        p.setBrush(kFur);
        p.drawEllipse(head + ear, 19, 19);
        p.setPen(Qt::NoPen);
        p.setBrush(kEarInside);
        p.drawEllipse(head + ear + QPointF(1, 1), 11, 11);
    }
    // Head with its snout as one outline.
    QPainterPath face;
    // As with the tree crown, the head circle and the snout ellipse are merged so that a single
    // outline runs around both.
    face.addEllipse(head, 28, 26);
    face.addEllipse(head + QPointF(24, 6), 22, 15);
    face.setFillRule(Qt::WindingFill);
    p.setPen(Outline(3));
    p.setBrush(kFur);
    p.drawPath(face.simplified());
    // Cheek, eye, nose, smile and whiskers.
    p.setPen(Qt::NoPen);
    // The cheek colour has an alpha of 150, so the fur shows through it.
    p.setBrush(QColor(245, 160, 170, 150));
    p.drawEllipse(head + QPointF(10, 12), 8, 5);
    p.setBrush(kEye);
    p.drawEllipse(head + QPointF(18, -4), 5.5, 6.5);
    p.setBrush(QColor(255, 255, 255));
    // The white dot is the eye's highlight, set up and to the right of the eye's centre.
    p.drawEllipse(head + QPointF(20, -6.5), 2, 2);
    p.setPen(Outline(2));
    p.setBrush(kNose);
    p.drawEllipse(head + QPointF(46, 4), 6, 5);
    p.setBrush(Qt::NoBrush);
    // drawArc takes its angles in sixteenths of a degree; the smile starts at 200 degrees and
    // sweeps 140, which is the lower part of its box.
    p.drawArc(QRectF(head + QPointF(26, 6), QSizeF(14, 10)), 200 * 16, 140 * 16);
    p.setPen(QPen(kOutline, 1.5, Qt::SolidLine, Qt::RoundCap));
    // Three whiskers fan out from one point behind the nose.
    const QPointF w = head + QPointF(40, 9);
    p.drawLine(w, w + QPointF(26, -8));
    p.drawLine(w, w + QPointF(28, 2));
    p.drawLine(w, w + QPointF(24, 11));
    p.restore();
}

void Bird(QPainter& p, QPointF c, double s)
{
    // Like the mouse, the bird is drawn in its own frame, translated to c and scaled by s, and the
    // frame is restored at the end.
    p.save();
    p.translate(c);
    p.scale(s, s);
    const QColor blue(80, 150, 230);
    p.setPen(Outline(2.5));
    // Tail, body, belly, wing, beak, eye.
    QPainterPath tail;
    // The tail is drawn before the body so that the body covers its root.
    tail.moveTo(-30, -4);
    tail.lineTo(-58, -18);
    tail.lineTo(-54, 6);
    tail.closeSubpath();
    p.setBrush(blue.darker(120));
    p.drawPath(tail);
    p.setBrush(blue);
    p.drawEllipse(QPointF(0, 0), 34, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 230, 200));
    p.drawEllipse(QPointF(8, 8), 20, 12);
    p.setPen(Outline(2.5));
    p.drawEllipse(QPointF(24, -10), 16, 16);
    p.setBrush(blue);
    p.drawEllipse(QPointF(24, -10), 16, 16);
    QPainterPath wing;
    // The wing is closed from two curves that rise above the back, and it is drawn after the body
    // and head so that it lies over them.
    wing.moveTo(-12, -6);
    wing.cubicTo(-6, -50, 20, -56, 26, -44);
    wing.cubicTo(12, -30, 10, -14, 6, -4);
    wing.closeSubpath();
    p.setBrush(blue.darker(115));
    p.drawPath(wing);
    QPainterPath beak;
    // The beak points right from the head, and the eye is drawn last, over the head.
    beak.moveTo(38, -14);
    beak.lineTo(54, -8);
    beak.lineTo(38, -4);
    beak.closeSubpath();
    p.setBrush(QColor(250, 170, 50));
    p.drawPath(beak);
    p.setPen(Qt::NoPen);
    p.setBrush(kEye);
    p.drawEllipse(QPointF(28, -14), 3.5, 3.5);
    p.restore();
}

void Star(QPainter& p, QPointF c, double r, const QColor& colour)
{
    QPainterPath star;
    // Ten points alternate between the outer radius r and the inner radius 0.45*r at 36-degree
    // steps, starting straight up at -90 degrees; for r 14, the inner points lie at 6.3.
    for (int i = 0; i < 10; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double radius = i % 2 == 0 ? r : r * 0.45;
        const QPointF pt = c + QPointF(std::cos(a), std::sin(a)) * radius;
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(colour.darker(125), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPath(star);
}

void Heart(QPainter& p, QPointF c, double s, const QColor& colour)
{
    QPainterPath heart;
    // Two mirrored cubics run from the bottom tip at (0,10)*s up to the notch at (0,-9)*s and back
    // down.
    heart.moveTo(c + QPointF(0, 10) * s);
    heart.cubicTo(c + QPointF(-20, -4) * s, c + QPointF(-12, -20) * s, c + QPointF(0, -9) * s);
    heart.cubicTo(c + QPointF(12, -20) * s, c + QPointF(20, -4) * s, c + QPointF(0, 10) * s);
    p.setPen(QPen(colour.darker(130), 1.5));
    p.setBrush(colour);
    p.drawPath(heart);
}

void Reeds(QPainter& p, double x, double y, double s)
{
    p.setPen(QPen(kGrassDark, 3, Qt::SolidLine, Qt::RoundCap));
    // Four stalks stand 10*s apart and lean by (i-1.5)*6*s, from -9*s for the first to +9*s for
    // the last. Their heights alternate between 60*s and 76*s.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(x + i * 10 * s, y), QPointF(x + i * 10 * s + (i - 1.5) * 6 * s, y - (60 + i % 2 * 16) * s));
    p.setPen(Outline(2));
    p.setBrush(QColor(140, 90, 60));
    // Two brown heads, each 8*s wide and 22*s tall, are drawn over the stalks.
    p.drawRoundedRect(QRectF(x + 6 * s, y - 78 * s, 8 * s, 22 * s), 4 * s, 4 * s);
    p.drawRoundedRect(QRectF(x + 25 * s, y - 92 * s, 8 * s, 22 * s), 4 * s, 4 * s);
}

void Butterfly(QPainter& p, QPointF c, const QColor& colour)
{
    // Four wing ellipses, the upper pair larger, are drawn first, and then the body line is drawn
    // over their joint.
    p.setPen(QPen(colour.darker(140), 1.5));
    p.setBrush(colour);
    p.drawEllipse(c + QPointF(-9, -6), 9, 7);
    p.drawEllipse(c + QPointF(9, -6), 9, 7);
    p.drawEllipse(c + QPointF(-7, 6), 6, 5);
    p.drawEllipse(c + QPointF(7, 6), 6, 5);
    p.setPen(Outline(2));
    p.drawLine(c + QPointF(0, -8), c + QPointF(0, 10));
}

// 1: at home she packs her backpack.
void SceneHome(QPainter& p)
{
    // Scene coordinates are picture pixels. In this scene the mouse has no backpack on, because
    // the pack stands beside her.
    Sky(p, QColor(150, 206, 246), QColor(222, 240, 255), 330);
    Sun(p, QPointF(400, 80), 34);
    Cloud(p, QPointF(250, 70), 0.9);
    Ground(p, 330, kGrass);
    StumpHouse(p, QPointF(130, 360), 1.0);
    Flower(p, QPointF(240, 390), QColor(240, 120, 160));
    Flower(p, QPointF(350, 448), QColor(250, 200, 70));
    Flower(p, QPointF(50, 430), QColor(170, 130, 230));
    Mouse(p, QPointF(300, 420), 1.1, true, Pose::Standing, false);
    // The packed backpack beside her: an apple and a piece of cheese look out.
    p.setPen(Outline(3));
    // The apple and the cheese are drawn before the pack, so the pack covers their lower parts and
    // they appear to look out of it.
    p.setBrush(QColor(230, 70, 70));
    p.drawEllipse(QPointF(402, 352), 14, 13);
    QPainterPath cheese;
    cheese.moveTo(418, 362);
    cheese.lineTo(446, 338);
    cheese.lineTo(452, 362);
    cheese.closeSubpath();
    p.setBrush(QColor(255, 214, 90));
    p.drawPath(cheese);
    p.setBrush(kBackpack);
    p.drawRoundedRect(QRectF(384, 356, 78, 70), 14, 14);
    p.setBrush(kBackpack.darker(120));
    // The flap is a darker band over the top of the pack, with a round buckle below it.
    p.drawRoundedRect(QRectF(384, 356, 78, 22), 10, 10);
    p.setBrush(kSun);
    p.drawEllipse(QPointF(423, 378), 5, 5);
}

// 2: she walks across the meadow.
void SceneMeadow(QPainter& p)
{
    Sky(p, QColor(140, 200, 246), QColor(220, 240, 255), 300);
    Sun(p, QPointF(80, 80), 36);
    Cloud(p, QPointF(300, 70), 1.0);
    Cloud(p, QPointF(420, 140), 0.6);
    // There are two ground bands: a paler far one at 270 with a larger wave, and then the meadow
    // at 320 over it.
    Ground(p, 270, QColor(160, 214, 120), 20);
    Ground(p, 320, kGrass);
    QPainterPath path;
    // The path narrows from the bottom edge up to the span from 300 to 316 at y 320.
    path.moveTo(120, 480);
    path.cubicTo(180, 420, 380, 400, 300, 320);
    path.lineTo(316, 320);
    path.cubicTo(420, 400, 260, 440, 220, 480);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 210, 160));
    p.drawPath(path);
    Tree(p, QPointF(420, 320), 0.8);
    const QColor colours[] = {QColor(240, 90, 90), QColor(250, 200, 70), QColor(170, 130, 230), QColor(240, 130, 190)};
    const QPointF spots[] = {QPointF(40, 360), QPointF(90, 410), QPointF(60, 450), QPointF(380, 440),
                             QPointF(440, 390), QPointF(400, 350), QPointF(150, 350), QPointF(30, 300)};
    // Eight spots take the four colours in turn, so each colour appears twice.
    for (size_t i = 0; i < std::size(spots); ++i)
        Flower(p, spots[i], colours[i % 4]);
    Butterfly(p, QPointF(140, 240), QColor(250, 160, 60));
    Mouse(p, QPointF(250, 440), 1.0, true, Pose::Walking, true);
}

// 3: in a leaf boat she crosses the stream.
void SceneStream(QPainter& p)
{
    Sky(p, QColor(150, 206, 246), QColor(225, 242, 255), 200);
    Cloud(p, QPointF(120, 70), 0.8);
    Sun(p, QPointF(400, 70), 30);
    // A grass strip from y 180 to 260 is the far bank; the water is painted over its lower part
    // from y 240.
    p.fillRect(QRectF(0, 180, kPictureSide, 80), kGrass);
    Tree(p, QPointF(360, 220), 0.6);
    Tree(p, QPointF(70, 215), 0.5);
    // The water with its ripples.
    QLinearGradient water(0, 240, 0, 430);
    water.setColorAt(0, QColor(90, 170, 230));
    water.setColorAt(1, QColor(60, 130, 210));
    p.fillRect(QRectF(0, 240, kPictureSide, 190), water);
    p.setPen(QPen(QColor(200, 230, 250), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Each ripple is two upper arcs side by side, running from 20 to 160 degrees and set 30 apart.
    for (QPointF r : {QPointF(60, 280), QPointF(330, 270), QPointF(400, 380), QPointF(90, 390), QPointF(220, 410)}) {
        p.drawArc(QRectF(r, QSizeF(40, 12)), 20 * 16, 140 * 16);
        p.drawArc(QRectF(r + QPointF(30, 0), QSizeF(40, 12)), 20 * 16, 140 * 16);
    }
    // The near bank covers the bottom of the water from y 430 down.
    p.fillRect(QRectF(0, 430, kPictureSide, 50), kGrass);
    Reeds(p, 20, 450, 1.0);
    Reeds(p, 420, 455, 0.9);
    // A little fish jumps.
    p.setPen(Outline(2));
    p.setBrush(QColor(250, 150, 60));
    p.drawEllipse(QPointF(400, 300), 16, 9);
    QPainterPath fin;
    fin.moveTo(384, 300);
    fin.lineTo(370, 290);
    fin.lineTo(370, 310);
    fin.closeSubpath();
    p.drawPath(fin);
    // The leaf boat, the mouse in it with a twig as paddle.
    Mouse(p, QPointF(230, 362), 0.9, true, Pose::Sitting, false);
    p.setPen(QPen(kBarkDark, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(270, 300), QPointF(310, 372));
    QPainterPath leaf;
    leaf.moveTo(110, 340);
    leaf.cubicTo(160, 400, 300, 410, 360, 330);
    leaf.cubicTo(300, 360, 180, 362, 110, 340);
    p.setPen(Outline(3));
    p.setBrush(QColor(96, 180, 80));
    p.drawPath(leaf);
    p.setPen(QPen(QColor(60, 130, 56), 2.5, Qt::SolidLine, Qt::RoundCap));
    // The midrib runs along the leaf over its fill.
    p.drawLine(QPointF(118, 344), QPointF(350, 338));
}

// 4: a bird shows her the way.
void SceneBird(QPainter& p)
{
    Sky(p, QColor(146, 204, 246), QColor(224, 240, 255), 300);
    Cloud(p, QPointF(110, 90), 0.8);
    Cloud(p, QPointF(300, 160), 0.5);
    // Far mountains where the path leads.
    QPainterPath far;
    far.moveTo(180, 300);
    far.lineTo(300, 170);
    far.lineTo(360, 230);
    far.lineTo(410, 190);
    far.lineTo(480, 280);
    far.lineTo(480, 300);
    far.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 176, 206));
    p.drawPath(far);
    // As in the meadow there are two ground bands; the path then runs from the bottom left up to
    // the span from 330 to 344 near y 300.
    Ground(p, 290, QColor(150, 208, 112), 16);
    Ground(p, 340, kGrass);
    QPainterPath path;
    path.moveTo(60, 480);
    path.cubicTo(200, 420, 240, 360, 330, 300);
    path.lineTo(344, 302);
    path.cubicTo(280, 370, 260, 430, 200, 480);
    path.closeSubpath();
    p.setBrush(QColor(232, 210, 160));
    p.drawPath(path);
    // The signpost.
    p.setPen(Outline(3));
    p.setBrush(kBark);
    p.drawRect(QRectF(380, 300, 12, 110));
    // The arrow board points right past the post.
    QPainterPath arrow;
    arrow.moveTo(340, 300);
    arrow.lineTo(430, 300);
    arrow.lineTo(452, 318);
    arrow.lineTo(430, 336);
    arrow.lineTo(340, 336);
    arrow.closeSubpath();
    p.setBrush(QColor(214, 172, 120));
    p.drawPath(arrow);
    Flower(p, QPointF(430, 440), QColor(240, 90, 90));
    Flower(p, QPointF(40, 400), QColor(250, 200, 70));
    // The bird, scaled by 1.2, flies above her while she waves up at it with her backpack on.
    Bird(p, QPointF(300, 110), 1.2);
    Mouse(p, QPointF(170, 430), 1.05, true, Pose::Waving, true);
}

// 5: from the mountain top she sees far across the land.
void SceneMountain(QPainter& p)
{
    // The sky gradient runs all the way down to y 480, and the ranges drawn after it cover its
    // lower part.
    Sky(p, QColor(120, 186, 240), QColor(220, 238, 255), 480);
    Sun(p, QPointF(410, 70), 30);
    // A paler back range is drawn first, then the main peak with its top at (240,180) and its
    // outline, and then the snow cap starting from the same top.
    QPainterPath back;
    back.moveTo(0, 330);
    back.lineTo(90, 240);
    back.lineTo(150, 300);
    back.lineTo(380, 230);
    back.lineTo(480, 320);
    back.lineTo(480, 480);
    back.lineTo(0, 480);
    back.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(176, 186, 214));
    p.drawPath(back);
    QPainterPath mountain;
    mountain.moveTo(40, 480);
    mountain.lineTo(240, 180);
    mountain.lineTo(440, 480);
    mountain.closeSubpath();
    p.setPen(Outline(3));
    p.setBrush(QColor(140, 150, 178));
    p.drawPath(mountain);
    QPainterPath snow;
    snow.moveTo(240, 180);
    snow.lineTo(290, 255);
    snow.lineTo(268, 246);
    snow.lineTo(252, 262);
    snow.lineTo(236, 244);
    snow.lineTo(216, 258);
    snow.lineTo(190, 255);
    snow.closeSubpath();
    p.setBrush(QColor(250, 252, 255));
    p.drawPath(snow);
    Cloud(p, QPointF(80, 380), 0.9);
    Cloud(p, QPointF(400, 400), 0.8);
    Cloud(p, QPointF(110, 120), 0.6);
    // Far birds.
    p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (QPointF b : {QPointF(330, 120), QPointF(360, 140), QPointF(300, 150)}) {
        // Each far bird is two upper half-arcs side by side, from 0 to 180 degrees.
        p.drawArc(QRectF(b, QSizeF(14, 10)), 0, 180 * 16);
        p.drawArc(QRectF(b + QPointF(14, 0), QSizeF(14, 10)), 0, 180 * 16);
    }
    // The flag just below the top, the mouse on it.
    p.setPen(QPen(kBarkDark, 4, Qt::SolidLine, Qt::RoundCap));
    // The flagpole stands at x 196 and reaches from the slope up to y 124; the flag points left
    // from it.
    p.drawLine(QPointF(196, 246), QPointF(196, 124));
    QPainterPath flag;
    flag.moveTo(194, 126);
    flag.lineTo(154, 140);
    flag.lineTo(194, 154);
    flag.closeSubpath();
    p.setPen(Outline(2));
    p.setBrush(kBackpack);
    p.drawPath(flag);
    // The mouse is drawn at scale 0.7 and waves from the slope just below the top.
    Mouse(p, QPointF(250, 184), 0.7, true, Pose::Waving, true);
}

// 6: in the evening she looks at the stars.
void SceneStars(QPainter& p)
{
    Sky(p, QColor(28, 38, 96), QColor(70, 76, 150), 380);
    // The moon: a crescent cut out of the full disc.
    QPainterPath moon;
    moon.addEllipse(QPointF(380, 90), 42, 42);
    QPainterPath bite;
    bite.addEllipse(QPointF(400, 76), 38, 38);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 150));
    // Subtracting a shifted disc of radius 38 from the disc of radius 42 leaves the crescent.
    p.drawPath(moon.subtracted(bite));
    const QPointF stars[] = {QPointF(60, 60), QPointF(150, 110), QPointF(250, 50), QPointF(300, 150),
                             QPointF(90, 190), QPointF(440, 200), QPointF(200, 210)};
    // Stars with odd indices get the smaller radius of 10, and those with even indices get 14.
    for (size_t i = 0; i < std::size(stars); ++i)
        Star(p, stars[i], i % 2 ? 10 : 14, QColor(255, 230, 120));
    p.setBrush(QColor(230, 230, 255));
    // Five small dots add faint stars between the drawn ones.
    for (QPointF d : {QPointF(30, 130), QPointF(200, 90), QPointF(350, 190), QPointF(120, 250), QPointF(460, 130)})
        p.drawEllipse(d, 2.5, 2.5);
    Ground(p, 350, QColor(44, 96, 66), 18);
    // A small fire with its glow.
    const QPointF fire(330, 420);
    // The glow fades from alpha 150 at the fire to 0 at radius 120; it is painted over the ground
    // before the logs.
    QRadialGradient glow(fire, 120);
    glow.setColorAt(0, QColor(255, 190, 90, 150));
    glow.setColorAt(1, QColor(255, 190, 90, 0));
    p.setBrush(glow);
    p.drawEllipse(fire, 120, 120);
    p.setPen(Outline(2.5));
    p.setBrush(kBark);
    p.save();
    // The two logs are crossed: rotating by 15 and then by -30 leaves the second at -15 degrees,
    // and both are centred 10 below the fire point.
    p.translate(fire + QPointF(0, 10));
    p.rotate(15);
    p.drawRoundedRect(QRectF(-36, -6, 72, 12), 6, 6);
    p.rotate(-30);
    p.drawRoundedRect(QRectF(-36, -6, 72, 12), 6, 6);
    p.restore();
    QPainterPath flame;
    flame.moveTo(fire + QPointF(-22, 4));
    // The flame is two cubics meeting at a tip 70 above the fire point, and a lighter core ellipse
    // is drawn over it.
    flame.cubicTo(fire + QPointF(-30, -30), fire + QPointF(-4, -40), fire + QPointF(0, -70));
    flame.cubicTo(fire + QPointF(10, -40), fire + QPointF(34, -30), fire + QPointF(22, 4));
    flame.closeSubpath();
    p.setPen(QPen(QColor(230, 110, 40), 2));
    p.setBrush(QColor(250, 150, 50));
    p.drawPath(flame);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 224, 110));
    p.drawEllipse(fire + QPointF(0, -14), 10, 16);
    Mouse(p, QPointF(190, 420), 1.05, true, Pose::Sitting, false);
    // Her backpack rests beside her.
    p.setPen(Outline(2.5));
    p.setBrush(kBackpack);
    p.drawRoundedRect(QRectF(60, 370, 54, 52), 10, 10);
    p.setBrush(kBackpack.darker(120));
    p.drawRoundedRect(QRectF(60, 370, 54, 16), 7, 7);
}

// 7: happy, she comes back home, where her family waits.
void SceneHomecoming(QPainter& p)
{
    Sky(p, QColor(255, 176, 118), QColor(255, 228, 168), 330);
    // A rayless sun centred on the horizon at y 330, together with tinted clouds, gives the
    // evening light.
    Sun(p, QPointF(240, 330), 60, false);
    Cloud(p, QPointF(100, 90), 0.8, QColor(255, 236, 220));
    Cloud(p, QPointF(380, 60), 0.6, QColor(255, 236, 220));
    Ground(p, 320, kGrass);
    StumpHouse(p, QPointF(360, 380), 0.95);
    // The two small mice are mirrored to face left, towards the large mouse walking in from the
    // left.
    Mouse(p, QPointF(300, 440), 0.6, false, Pose::Waving, false);
    Mouse(p, QPointF(440, 450), 0.55, false, Pose::Waving, false);
    Mouse(p, QPointF(140, 440), 1.1, true, Pose::Walking, true);
    // Three hearts of falling size float between her and the family.
    Heart(p, QPointF(230, 200), 1.6, QColor(240, 100, 130));
    Heart(p, QPointF(280, 160), 1.1, QColor(250, 130, 160));
    Heart(p, QPointF(200, 140), 0.9, QColor(250, 130, 160));
    Flower(p, QPointF(40, 380), QColor(250, 200, 70));
    Flower(p, QPointF(250, 430), QColor(170, 130, 230));
}

QImage Draw(int side, const QColor& fill, void (*scene)(QPainter&))
{
    // Every public picture goes through here: Draw makes the canvas, turns on antialiasing and
    // hands the painter to the scene.
    QImage image = Canvas(side, fill);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    scene(p);
    return image;
}

} // namespace

QImage StoryPicture(int n)
{
    // Picture n uses scenes[n-1], so numbers run from 1 to kStoryPictures, and any other n gives a
    // null QImage.
    static void (*const scenes[kStoryPictures])(QPainter&) = {SceneHome, SceneMeadow, SceneStream, SceneBird,
                                                              SceneMountain, SceneStars, SceneHomecoming};
    if (n < 1 || n > kStoryPictures)
        return QImage();
    return Draw(kPictureSide, QColor(255, 255, 255), scenes[n - 1]);
}

QImage EmptyPicture()
{
    // The picture is a dashed rounded frame 30 in from the top left, with a large bold question
    // mark centred in a pale grey.
    return Draw(kPictureSide, QColor(238, 241, 246), [](QPainter& p) {
        QPen dashes(QColor(176, 186, 202), 8, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(dashes);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(30, 30, 420, 420), 36, 36);
        QFont font("DejaVu Sans");
        font.setPixelSize(260);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(196, 204, 218));
        p.drawText(QRectF(0, 0, kPictureSide, kPictureSide), Qt::AlignCenter, "?");
    });
}

QImage AllCollectedPicture()
{
    return Draw(kPictureSide, QColor(255, 250, 230), [](QPainter& p) {
        // A radial light centred a little above the middle fades into the background colour at
        // radius 260.
        QRadialGradient light(QPointF(240, 220), 260);
        light.setColorAt(0, QColor(255, 240, 170));
        light.setColorAt(1, QColor(255, 250, 230));
        p.fillRect(QRectF(0, 0, kPictureSide, kPictureSide), light);
        // Confetti and stars all round.
        const QColor confetti[] = {QColor(240, 90, 90), QColor(90, 160, 240), QColor(120, 200, 100), QColor(240, 130, 200)};
        // There are 24 pieces at 15-degree steps round (240,230), on radii that cycle through 190,
        // 208 and 226, and each piece is turned by i*37 degrees so that they lie at varied angles.
        for (int i = 0; i < 24; ++i) {
            const double a = i * 2 * std::numbers::pi / 24;
            const double r = 190 + (i % 3) * 18;
            p.save();
            p.translate(QPointF(240, 230) + QPointF(std::cos(a), std::sin(a)) * r);
            p.rotate(i * 37);
            p.setPen(Qt::NoPen);
            p.setBrush(confetti[i % 4]);
            p.drawRoundedRect(QRectF(-8, -4, 16, 8), 3, 3);
            p.restore();
        }
        for (QPointF s : {QPointF(90, 110), QPointF(390, 100), QPointF(70, 300), QPointF(420, 280)})
            Star(p, s, 22, QColor(255, 210, 70));
        // The golden cup on its base.
        const QColor gold(244, 190, 50);
        // These are the cup's base and its stem.
        p.setPen(Outline(4));
        p.setBrush(gold);
        p.drawRoundedRect(QRectF(170, 380, 140, 36), 8, 8);
        p.drawRect(QRectF(226, 320, 28, 62));
        p.setBrush(Qt::NoBrush);
        // Each handle is drawn twice on the same arc: first as a 16-wide stroke in the outline
        // colour, then as a 9-wide gold stroke on top, which leaves an outline along both sides.
        // The left handle spans 90 to 270 degrees and the right one spans -90 to 90.
        p.setPen(QPen(kOutline, 16, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(120, 150, 90, 100), 90 * 16, 180 * 16);
        p.drawArc(QRectF(270, 150, 90, 100), -90 * 16, 180 * 16);
        p.setPen(QPen(gold, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(120, 150, 90, 100), 90 * 16, 180 * 16);
        p.drawArc(QRectF(270, 150, 90, 100), -90 * 16, 180 * 16);
        // The bowl is drawn after the handles, so it covers their inner ends.
        QPainterPath cup;
        cup.moveTo(150, 130);
        cup.lineTo(330, 130);
        cup.cubicTo(330, 260, 290, 320, 240, 326);
        cup.cubicTo(190, 320, 150, 260, 150, 130);
        cup.closeSubpath();
        p.setPen(Outline(4));
        p.setBrush(gold);
        p.drawPath(cup);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 236, 150));
        // A pale highlight stripe and a star go on the bowl, and then a mirrored mouse faces the
        // cup.
        p.drawRoundedRect(QRectF(172, 142, 22, 110), 11, 11);
        Star(p, QPointF(244, 210), 36, QColor(255, 246, 200));
        Mouse(p, QPointF(390, 440), 0.75, false, Pose::Waving, false);
    });
}

QImage LoadingPicture()
{
    // Shown faint (at a fifth of its contrast) behind "loading" text: bold shapes, strong colours.
    return Draw(kEmblemSide, QColor(255, 255, 255), [](QPainter& p) {
        const QColor covers[] = {QColor(220, 72, 60), QColor(60, 120, 210), QColor(80, 170, 80)};
        for (int i = 0; i < 3; ++i) {
            // Three books are stacked upwards, each one 44 higher, 8 further right and 16 narrower
            // than the one below. The first spans 170 from (40,220) and the third spans 138 from
            // (56,132); a pale strip at the right end shows the pages.
            const QRectF book(40 + i * 8, 220 - i * 44, 170 - i * 16, 40);
            p.setPen(Outline(4));
            p.setBrush(covers[i]);
            p.drawRoundedRect(book, 6, 6);
            p.setBrush(QColor(250, 244, 226));
            p.drawRect(QRectF(book.right() - 22, book.top() + 6, 16, book.height() - 12));
        }
        // The hourglass.
        p.save();
        // The hourglass is drawn about its own centre at (248,150), with caps at -100 and 86 and
        // glass that narrows to a 12-wide neck at 0.
        p.translate(248, 150);
        p.setPen(Outline(4));
        p.setBrush(kBark);
        p.drawRoundedRect(QRectF(-40, -100, 80, 14), 6, 6);
        p.drawRoundedRect(QRectF(-40, 86, 80, 14), 6, 6);
        QPainterPath glass;
        glass.moveTo(-30, -86);
        glass.lineTo(30, -86);
        glass.cubicTo(30, -30, 6, -14, 6, 0);
        glass.cubicTo(6, 14, 30, 30, 30, 86);
        glass.lineTo(-30, 86);
        glass.cubicTo(-30, 30, -6, 14, -6, 0);
        glass.cubicTo(-6, -14, -30, -30, -30, -86);
        glass.closeSubpath();
        p.setBrush(QColor(220, 240, 252));
        p.drawPath(glass);
        // The sand is a trapezoid in the upper bulb, a heap at the bottom and a thin stream
        // between them, all drawn without an outline.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 190, 80));
        QPainterPath top;
        top.moveTo(-22, -50);
        top.lineTo(22, -50);
        top.lineTo(4, -6);
        top.lineTo(-4, -6);
        top.closeSubpath();
        p.drawPath(top);
        QPainterPath heap;
        heap.moveTo(-26, 84);
        heap.cubicTo(-20, 50, 20, 50, 26, 84);
        heap.closeSubpath();
        p.drawPath(heap);
        p.drawRect(QRectF(-2, -6, 4, 70));
        p.restore();
    });
}

QImage HomeworkPicture()
{
    // Also shown as a 50-pixel button icon: few, large shapes.
    return Draw(kEmblemSide, QColor(255, 255, 255), [](QPainter& p) {
        p.save();
        // The notebook is tilted by -8 degrees about (140,160), and it carries a label with two
        // lines and a binding line near its left edge.
        p.translate(140, 160);
        p.rotate(-8);
        p.setPen(Outline(5));
        p.setBrush(QColor(60, 120, 210));
        p.drawRoundedRect(QRectF(-100, -120, 190, 240), 14, 14);
        p.setBrush(QColor(250, 250, 244));
        p.drawRoundedRect(QRectF(-60, -80, 120, 60), 8, 8);
        p.setPen(QPen(QColor(150, 170, 200), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(-44, -60), QPointF(44, -60));
        p.drawLine(QPointF(-44, -40), QPointF(20, -40));
        p.setPen(Outline(5));
        p.drawLine(QPointF(-78, -120), QPointF(-78, 120));
        p.restore();
        // The green tick.
        p.setPen(QPen(QColor(60, 170, 70), 22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(80, 190);
        tick.lineTo(120, 230);
        tick.lineTo(200, 130);
        p.drawPath(tick);
        // The pencil.
        p.save();
        // The pencil is turned 35 degrees about (205,190), with its tip along +y and the eraser at
        // the other end; the dark lead is the last 14 units of the tip.
        p.translate(205, 190);
        p.rotate(35);
        p.setPen(Outline(4));
        p.setBrush(QColor(250, 200, 60));
        p.drawRect(QRectF(-18, -110, 36, 150));
        p.setBrush(QColor(245, 150, 160));
        p.drawRoundedRect(QRectF(-18, -134, 36, 26), 8, 8);
        QPainterPath tip;
        tip.moveTo(-18, 40);
        tip.lineTo(18, 40);
        tip.lineTo(0, 82);
        tip.closeSubpath();
        p.setBrush(QColor(240, 210, 170));
        p.drawPath(tip);
        QPainterPath lead;
        lead.moveTo(-6, 68);
        lead.lineTo(6, 68);
        lead.lineTo(0, 82);
        lead.closeSubpath();
        p.setBrush(kOutline);
        p.drawPath(lead);
        p.restore();
    });
}

} // namespace content
