// TextOut measures only what it needs and leaves out texts that would leave no mark; whatever it
// leaves out, it draws exactly what DrawText draws for the same text at the same place.
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"

#include <QImage>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The canvas is 240x90 and filled white. Red background and blue text both differ from white, so
// any fill or glyph changes the picture.
struct Canvas {
    CDC dc;
    CBitmap bmp;
    CFont font;
    Canvas(const LOGFONTA& lf, int bkMode)
    {
        dc.CreateCompatibleDC(nullptr);
        bmp.CreateCompatibleBitmap(&dc, 240, 90);
        dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, 240, 90, kWhite);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetBkMode(bkMode);
        dc.SetBkColor(RGB(255, 0, 0));
        dc.SetTextColor(RGB(0, 0, 255));
    }
    // Converting both bitmaps to RGB32 lets two canvases be compared pixel by pixel.
    QImage Picture() const { return bmp.Image()->convertToFormat(QImage::Format_RGB32); }
};

// Three line styles, two background modes, four texts and six alignments make 144 cases, each
// drawn on two fresh canvases.
TEST(TextOut, DrawsWhatDrawTextDrawsInEveryAlignmentBackgroundAndLine)
{
    struct Line {
        const char* what;
        BYTE underline, strikeOut;
    };
    const Line lines[] = {{"plain", 0, 0}, {"underlined", 1, 0}, {"struck out", 0, 1}};
    // The cases include a trailing space and texts made only of spaces.
    const char* texts[] = {"Lesen", "Hund. ", " ", "  "};
    const UINT aligns[] = {TA_LEFT | TA_TOP, TA_CENTER | TA_TOP, TA_RIGHT | TA_TOP, TA_LEFT | TA_BASELINE,
                           TA_CENTER | TA_BOTTOM, TA_RIGHT | TA_BASELINE};
    constexpr int kX = 120, kY = 45;
    for (const Line& line : lines)
        for (int bkMode : {TRANSPARENT, OPAQUE})
            for (const char* text : texts)
                for (UINT align : aligns) {
                    LOGFONTA lf{};
                    lf.lfHeight = -21;
                    lf.lfUnderline = line.underline;
                    lf.lfStrikeOut = line.strikeOut;
                    std::strcpy(lf.lfFaceName, "Arial");
                    const std::string what = std::string(line.what) + (bkMode == OPAQUE ? ", opaque" : ", transparent")
                                             + ", \"" + text + "\", align " + std::to_string(align);

                    Canvas out(lf, bkMode);
                    out.dc.SetTextAlign(align);
                    ASSERT_TRUE(out.dc.TextOut(kX, kY, text, static_cast<int>(std::strlen(text)))) << what;

                    Canvas drawn(lf, bkMode);
                    TEXTMETRIC tm{};
                    ASSERT_TRUE(drawn.dc.GetTextMetrics(&tm));
                    // TA_BASELINE's bits include TA_BOTTOM's bit, so masking with TA_BASELINE
                    // extracts the vertical part. Baseline is tested before bottom. For instance,
                    // with an ascent of 19, a baseline at 45 puts the top at 26.
                    const UINT vertical = align & TA_BASELINE;
                    const int top = vertical == TA_BASELINE ? kY - tm.tmAscent : vertical == TA_BOTTOM ? kY - tm.tmHeight : kY;
                    // TA_CENTER's bits include TA_RIGHT's bit, so masking with TA_CENTER gives the
                    // horizontal part.
                    const UINT horizontal = align & TA_CENTER;
                    // An odd-wide box centres as TextOut does for either parity of the width.
                    CRect box = horizontal == TA_CENTER ? CRect(kX - 100, top, kX + 101, top + 1)
                                : horizontal == TA_RIGHT ? CRect(0, top, kX, top + 1)
                                                         : CRect(kX, top, 240, top + 1);
                    // Each box is one pixel tall, and DT_NOCLIP lets the text draw outside it. The
                    // centred box spans 20 to 221 around kX, the right box ends at kX, and the
                    // left box starts at kX.
                    const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP
                                        | (horizontal == TA_CENTER ? DT_CENTER : horizontal == TA_RIGHT ? DT_RIGHT : DT_LEFT);
                    drawn.dc.DrawText(text, -1, &box, format);

                    // TextOut's picture must match DrawText's exactly.
                    EXPECT_TRUE(out.Picture() == drawn.Picture()) << what;
                    // Not a comparison of two empty pictures where a mark belongs.
                    const bool marks = (std::strcmp(text, " ") != 0 && std::strcmp(text, "  ") != 0)
                                       || bkMode == OPAQUE || line.underline || line.strikeOut;
                    QImage blank(out.Picture().size(), QImage::Format_RGB32);
                    blank.fill(qRgb(255, 255, 255));
                    // The TextOut canvas differs from plain white exactly when a mark is expected.
                    EXPECT_EQ(out.Picture() != blank, marks) << what;
                }
}

} // namespace
