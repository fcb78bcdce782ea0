#pragma once
// Where the owner-drawn controls put their parts, as plain functions of rectangles: the slider's
// nested bands, level fill and marks, the gauge's scale, marker and text, the wizard strip's
// cells. No window is needed, so tables test them.
#include "platform/ui/UiTypes.h"

#include <vector>

namespace pellix::controls {

// --- Slider
// The next band of the nested rounded rectangles: all sides at the first level, afterwards only
// across the slider's axis (left and right for a vertical slider).
CRect NextNestedRect(CRect r, bool first, bool vertical);
// The level fill's rows: from y = 9 to 9 + height * pos / max (integer), to 9 when max is 0.
int LevelFillEnd(int channelHeight, int pos, int max);
// The squares of the plus and minus marks; W the window rectangle, T the thumb's.
CRect PlusMarkRect(const CRect& W, const CRect& T, bool vertical);
CRect MinusMarkRect(const CRect& W, const CRect& T, bool vertical);
// The wedge through the channel rectangle (already grown by 5 up and down): four points.
std::vector<POINT> WedgePoints(const CRect& C);
// The position the progress value's _StepIt moves to: wraps by the trackbar's maximum.
int StepWrapped(int pos, int step, int trackMax);

// --- Gauge (CButtonBenchmark)
struct GaugeGeometry {
    CRect S; // framed area
    CRect I; // the scale inside the frame
    double f = 0; // (pos - min) / (max - min), 0 for an empty range
    double o = 0; // I's width times f
    int t = 0; // truncation of o
    bool inRange = false; // min <= pos <= max: marker and value shown
    POINT marker[3]{}; // apex, base left, base right
    CRect text; // where the caption and value go
    UINT textFlags = 0;
};
GaugeGeometry LayoutGauge(const CRect& client, int layout, int captionHeight, int min, int max, int pos);

// --- Wizard strip
struct StripCell {
    CRect rect;
    int page = -1; // index of the page, -1 for an arrow cell
};
// Cells of n pages with arrow cells between them, `before` and `after` empty cells at the
// ends, from R.top + top to R.bottom - bottom. Empty without pages or when R has no room.
std::vector<StripCell> StripCells(const CRect& R, int n, int before, int after, int top, int bottom);

} // namespace pellix::controls
