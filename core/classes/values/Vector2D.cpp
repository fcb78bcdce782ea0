/*
 * Implements vector arithmetic in doubles. The angle functions clamp cosines into [-1, 1] before
 * calling acos, and the line distances are built on the unit vector and the dot product.
 */
#include "core/classes/values/Vector2D.h"

#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
} // namespace

CVector2D::~CVector2D() = default;

CVector2D CVector2D::operator=(const CVector2D& other)
{
    x = other.x;
    y = other.y;
    return *this;
}

CVector2D CVector2D::operator=(const CPoint& p)
{
    x = p.x;
    y = p.y;
    return *this;
}

CVector2D::operator POINT() const
{
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

double CVector2D::VektorBetrag() const { return std::sqrt(x * x + y * y); }

CVector2D CVector2D::Einheitsvektor() const { return Einheitsvektor(*this); }

CVector2D CVector2D::Einheitsvektor(CVector2D v)
{
    const double length = v.VektorBetrag();
    return CVector2D(v.x / length, v.y / length);
}

double CVector2D::Skalarprodukt(CVector2D a, CVector2D b) { return a.x * b.x + a.y * b.y; }

double CVector2D::VektorPhi(CVector2D o) const
{
    const CVector2D d = *this - o;
    if (d.x == 0.0 && d.y == 0.0)
        return 0.0;
    // Rounding may put the quotient a hair outside arccos's domain.
    const double alpha = std::acos(std::fmax(-1.0, std::fmin(1.0, d.x / d.VektorBetrag())));
    // Angles in the lower half-plane are mirrored: d = (0, -1) gives acos(0) = pi/2, which is
    // returned as 2pi - pi/2 = 3pi/2.
    return d.y >= 0.0 ? alpha : kTwoPi - alpha;
}

double CVector2D::InterVektorPhi(CVector2D a1, CVector2D a2, CVector2D b1, CVector2D b2)
{
    const CVector2D a = a2 - a1;
    const CVector2D b = b2 - b1;
    const double cosine = Skalarprodukt(a, b) / (a.VektorBetrag() * b.VektorBetrag());
    const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
    // The cross product picks the sign; for parallel or opposite directions it is 0, so the result
    // is then 0.
    return angle * Sign(a.x * b.y - a.y * b.x);
}

double CVector2D::AbstandPktGerade(CVector2D p1, CVector2D p2) const
{
    const CVector2D u = Einheitsvektor(p2 - p1);
    // t is the distance along the line to the foot of the perpendicular, and the result is the
    // distance from that foot point to this point.
    const double t = Skalarprodukt(*this - p1, u);
    return (p1 + u * t - *this).VektorBetrag();
}

double CVector2D::SignedAbstandPktGerade(CVector2D p1, CVector2D p2) const
{
    const CVector2D v = *this - p1;
    const CVector2D line = p2 - p1;
    // With p1 = (0,0) and p2 = (1,0), the point (0,1) gives a cross term of 1, so points to the
    // left of the direction from p1 to p2 are positive.
    return AbstandPktGerade(p1, p2) * Sign(v.y * line.x - v.x * line.y);
}

CVector2D CVector2D::Drehung(CVector2D c, double angle) const
{
    // A zero angle returns an exact copy, with no rounding from sin or cos.
    if (angle == 0.0)
        return *this;
    const double s = std::sin(angle);
    const double co = std::cos(angle);
    return CVector2D(c.x + (x - c.x) * co - (y - c.y) * s, c.y + (x - c.x) * s + (y - c.y) * co);
}

CVector2D CVector2D::ZentrischeStreckung(CVector2D c, CVector2D p, double k) { return c + (p - c) * k; }
