/*
 * Plain-C rectangle helpers over RECT, shared by the CRect members in WinTypes.h. Functions that
 * write return FALSE on a null destination. IsRectEmpty defines emptiness for the rest: a null
 * rectangle, zero width or height, or inverted edges all count as empty. IntersectRect, UnionRect
 * and SubtractRect test their operands with it and clear the destination with SetRectEmpty
 * whenever the result would be empty.
 */
#include "platform/base/WinTypes.h"

#include <algorithm>

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom)
{
    if (!r)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r)
{
    return SetRect(r, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dst, LPCRECT src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL IsRectEmpty(LPCRECT r)
{
    // A null pointer counts as empty, and so does an inverted rectangle: {5,0,2,10} has right <=
    // left.
    return !r || r->right <= r->left || r->bottom <= r->top;
}

BOOL PtInRect(LPCRECT r, POINT pt)
{
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL EqualRect(LPCRECT a, LPCRECT b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Example: {0,0,10,10} and {5,5,20,20} give {5,5,10,10}; {0,0,10,10} and {10,0,20,10} only touch,
// so r becomes {10,0,10,10}, which is empty, and dst is zeroed.
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst)
        return FALSE;
    if (!a || !b || IsRectEmpty(a) || IsRectEmpty(b)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    // The result is built in a local before *dst is written, so dst may be the same object as a or
    // b (CRect::operator&= passes this twice).
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst)
        return FALSE;
    // An empty operand is ignored whatever its coordinates: {5,5,5,5} with {0,0,2,2} gives
    // {0,0,2,2}, not {0,0,5,5}.
    const bool aEmpty = !a || IsRectEmpty(a);
    const bool bEmpty = !b || IsRectEmpty(b);
    if (aEmpty && bEmpty) {
        SetRectEmpty(dst);
        return FALSE;
    }
    if (aEmpty) {
        *dst = *b;
        return TRUE;
    }
    if (bEmpty) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

// The result is a minus b only when b covers a whole side of a; otherwise a unchanged.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst || !a)
        return FALSE;
    RECT r = *a;
    RECT cut;
    // Example: a {0,0,10,10} minus b {0,0,4,10} shares top, bottom and left, so a becomes
    // {4,0,10,10}; b {3,0,6,10} touches neither side and a is kept; b covering all of a leaves
    // {10,0,10,10}, which is empty.
    if (b && IntersectRect(&cut, a, b)) {
        if (cut.top == r.top && cut.bottom == r.bottom) {
            if (cut.left == r.left)
                r.left = cut.right;
            else if (cut.right == r.right)
                r.right = cut.left;
        } else if (cut.left == r.left && cut.right == r.right) {
            if (cut.top == r.top)
                r.top = cut.bottom;
            else if (cut.bottom == r.bottom)
                r.bottom = cut.top;
        }
    }
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
