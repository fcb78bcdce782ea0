#pragma once
// A two-dimensional vector of doubles with the geometry the bitmap drawing needs: lengths,
// angles, distances from lines, rotation and scaling about a centre.
#include "platform/base/WinTypes.h"

class CVector2D {
public:
    CVector2D() = default;
    CVector2D(double x_, double y_) : x(x_), y(y_) {}
    CVector2D(const CPoint& p) : x(p.x), y(p.y) {}
    CVector2D(const CVector2D& other) = default;
    virtual ~CVector2D();

    // Copies the coordinates; the result comes back as a copy.
    CVector2D operator=(const CVector2D& other);
    CVector2D operator=(const CPoint& p);
    // Both coordinates truncated toward zero.
    operator POINT() const;

    CVector2D operator*(double s) const { return CVector2D(x * s, y * s); }
    CVector2D operator+(const CVector2D& v) const { return CVector2D(x + v.x, y + v.y); }
    CVector2D operator-(const CVector2D& v) const { return CVector2D(x - v.x, y - v.y); }

    double VektorBetrag() const;
    CVector2D Einheitsvektor() const;
    static CVector2D Einheitsvektor(CVector2D v);
    static double Skalarprodukt(CVector2D a, CVector2D b);
    // Direction of this - o in radians, 0 <= angle < 2 pi; 0 for a zero difference.
    double VektorPhi(CVector2D o) const;
    // Angle from a2 - a1 to b2 - b1, signed by their cross product.
    static double InterVektorPhi(CVector2D a1, CVector2D a2, CVector2D b1, CVector2D b2);
    // Distance of this point from the line through p1 and p2; the signed form is positive on
    // one side of the line and negative on the other.
    double AbstandPktGerade(CVector2D p1, CVector2D p2) const;
    double SignedAbstandPktGerade(CVector2D p1, CVector2D p2) const;
    // This point rotated about c by angle radians.
    CVector2D Drehung(CVector2D c, double angle) const;
    // c + (p - c) * k.
    static CVector2D ZentrischeStreckung(CVector2D c, CVector2D p, double k);

    double x = 0.0;
    double y = 0.0;
};
