#pragma once
// The drawing data behind a GDI handle.
#include "platform/ui/Gdi.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>

namespace pellix::ui {

enum class GdiKind { Pen, Brush, Font, Bitmap };

struct GdiData {
    GdiKind kind = GdiKind::Pen;
    bool stock = false;
    // Pen
    DWORD penStyle = PS_SOLID; // full style with type, cap and join bits
    int penWidth = 1;
    COLORREF penColor = 0;
    bool extPen = false;
    // Brush (also the pen's brush of an extended pen)
    UINT brushStyle = BS_SOLID;
    COLORREF brushColor = 0;
    int hatch = 0;
    // Font
    LOGFONTA lf{};
    QFont font;
    // Bitmap
    QImage image;
    int selectedInto = 0;
};

std::shared_ptr<GdiData> FindGdiData(HGDIOBJ h);
std::shared_ptr<GdiData> StockData(int index);
CGdiObject* StockObject(int index);
// The Qt pen/brush a GDI pen/brush stands for.
QPen QtPenOf(const GdiData& pen);
QBrush QtBrushOf(const GdiData& brush);
QColor QtColor(COLORREF c);
COLORREF ToColorRef(const QColor& c);

} // namespace pellix::ui
