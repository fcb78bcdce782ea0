/*
 * Rectangle and point arithmetic for the slider, the gauge and the wizard strip, with no window or
 * device context involved. Each function takes rectangles and integers and returns a fresh value.
 * LayoutGauge gathers everything one gauge drawing needs into a GaugeGeometry.
 */
#include "core/classes/controls/ControlGeometry.h"

#include "core/classes/controls/ControlColours.h"

namespace pellix::controls {

CRect NextNestedRect(CRect r, bool first, bool vertical)
{
    if (first)
        r.DeflateRect(1, 1);
    else if (vertical)
        r.DeflateRect(1, 0);
    else
        r.DeflateRect(0, 1);
    return r;
}

int LevelFillEnd(int channelHeight, int pos, int max)
{
    // The product is taken before dividing: height 100, pos 30 and max 60 give 9 + 3000 / 60 = 59.
    return max == 0 ? 9 : 9 + channelHeight * pos / max;
}

CRect PlusMarkRect(const CRect& W, const CRect& T, bool vertical)
{
    if (vertical)
        return CRect(T.right + 1, W.top + 8, T.right + 11, W.top + 18);
    return CRect(W.right - 10, W.top, W.right, W.top + 10);
}

CRect MinusMarkRect(const CRect& W, const CRect& T, bool vertical)
{
    if (vertical)
        return CRect(T.right + 1, W.bottom - 18, T.right + 11, W.bottom - 8);
    return CRect(W.left, W.top, W.left + 10, W.top + 10);
}

std::vector<POINT> WedgePoints(const CRect& C)
{
    // The last point repeats the first to close the outline. The lower edge ends a sixth of the
    // width short of the right, for example 10 pixels on a rectangle 60 wide.
    return {{C.left, C.bottom}, {C.right - (C.right - C.left) / 6, C.bottom}, {C.right, C.top}, {C.left, C.bottom}};
}

int StepWrapped(int pos, int step, int trackMax)
{
    const int next = pos + step;
    // Wraps only once: pos 95, step 10 and max 100 give 5.
    return next >= trackMax ? next - trackMax : next;
}

GaugeGeometry LayoutGauge(const CRect& client, int layout, int captionHeight, int min, int max, int pos)
{
    GaugeGeometry g;
    g.S = client;
    g.S.DeflateRect(7, 0);
    if (layout == 1)
        g.S.bottom = g.S.top + captionHeight + 8;
    else
        g.S.bottom -= 4;
    g.I = g.S;
    g.I.DeflateRect(1, 1);
    // With min 0, max 100, pos 25 and a scale 200 wide, f is 0.25, o is 50 and t is 50. Because f
    // is below 0.5, the text goes right of the marker, starting at t + 13.
    g.f = Fraction(pos - min, max - min);
    g.o = g.I.Width() * g.f;
    g.t = static_cast<int>(g.o);
    g.inRange = min <= pos && pos <= max;
    const int midY = client.top + client.Height() / 2;
    g.marker[0] = {g.t + 8, midY};
    g.marker[1] = {g.t - 2, client.bottom};
    g.marker[2] = {g.t + 18, client.bottom};
    if (layout == 1) {
        g.text = g.S;
        g.text.top += 5;
        g.textFlags = DT_CENTER | DT_SINGLELINE;
    } else if (g.f < 0.5) {
        g.text = CRect(g.t + 13, g.S.top, g.I.right, g.S.bottom);
        g.textFlags = DT_LEFT | DT_SINGLELINE | DT_VCENTER;
    } else {
        g.text = CRect(g.I.left, g.S.top, g.t + 3, g.S.bottom);
        g.textFlags = DT_RIGHT | DT_SINGLELINE | DT_VCENTER;
    }
    return g;
}

std::vector<StripCell> StripCells(const CRect& R, int n, int before, int after, int top, int bottom)
{
    std::vector<StripCell> cells;
    const int divisor = before + after + 2 * n - 1;
    if (n <= 0 || divisor <= 0)
        return cells;
    // Width 700 with three pages and one empty cell at each end gives divisor 7 and cells 100
    // wide. From R.left + 100 the cells are page 0, arrow, page 1, arrow, page 2; any remainder of
    // the division stays unused.
    const int w = R.Width() / divisor;
    int left = R.left + before * w;
    for (int i = 0; i < 2 * n - 1; ++i, left += w)
        cells.push_back({CRect(left, R.top + top, left + w, R.bottom - bottom), (i % 2) ? -1 : i / 2});
    return cells;
}

} // namespace pellix::controls
