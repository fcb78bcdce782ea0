#pragma once
// Shared by the pagewell tests: a device with fixed metrics that records what is painted, texts
// built from (marked word, punctuation) pairs, button clicks and scripts inside a dialog's modal
// loop, and a file's bytes.
#include "boxtree/BoxtreeFrame.h"
#include "core/tests/TestDir.h"
#include "core/classes/text/Lesenbase.h"
#include "pagewell/AbstractTextPrint.h"
#include "platform/ui/Dialog.h"

#include <QImage>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace pagewell_test {

// Every character is 10 pixels wide and every text 20 high, so e ("a") = 20: the mark band runs
// from top + 12 to top + 24, its middle at top + 18.
class FixedDevice : public CWortPrintDevice {
public:
    struct Op {
        std::string kind; // "text", "line", "arc", "frame", "pen"
        std::string text;
        CRect rect; // text: its box; line: (x1, y1, x2, y2); arc: the ellipse; frame: the frame
        CPoint start, end;
        COLORREF textColour = 0;
        COLORREF bkColour = 0;
        bool opaque = false;
        CPen* pen = nullptr;
    };

    static constexpr int kCharWidth = 10;
    static constexpr int kHeight = 20;

    CSize MeasureText(CDC*, const CString& text) override
    {
        return CSize(kCharWidth * text.GetLength(), kHeight);
    }
    void PaintText(CDC*, int x, int y, const CString& text) override
    {
        Op op = Current("text");
        op.text = text.GetString();
        op.rect = CRect(x, y, x + kCharWidth * text.GetLength(), y + kHeight);
        ops.push_back(op);
    }
    COLORREF SetTextColor(CDC*, COLORREF color) override { return std::exchange(m_text, color); }
    COLORREF SetBkColor(CDC*, COLORREF color) override { return std::exchange(m_bk, color); }
    int SetBkMode(CDC*, int mode) override { return std::exchange(m_mode, mode); }
    CPen* SelectPen(CDC*, CPen* pen) override { return std::exchange(m_pen, pen); }
    void Line(CDC*, int x1, int y1, int x2, int y2) override
    {
        Op op = Current("line");
        op.rect = CRect(x1, y1, x2, y2);
        ops.push_back(op);
    }
    void Arc(CDC*, const CRect& box, CPoint start, CPoint end) override
    {
        Op op = Current("arc");
        op.rect = box;
        op.start = start;
        op.end = end;
        ops.push_back(op);
    }
    void Frame(CDC*, const CRect& rect, COLORREF) override
    {
        Op op = Current("frame");
        op.rect = rect;
        ops.push_back(op);
    }

    std::vector<Op> Of(const std::string& kind) const
    {
        std::vector<Op> out;
        for (const Op& op : ops)
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }

    std::vector<Op> ops;
    int m_mode = OPAQUE;
    CPen* m_pen = nullptr;

private:
    Op Current(const char* kind) const
    {
        Op op;
        op.kind = kind;
        op.textColour = m_text;
        op.bkColour = m_bk;
        op.opaque = m_mode == OPAQUE;
        op.pen = m_pen;
        return op;
    }
    COLORREF m_text = 0;
    COLORREF m_bk = 0xFFFFFF;
};

using Words = std::vector<std::pair<const char*, const char*>>;

// A reading text of marked words ("Ha|se") with their punctuation.
inline void FillText(CLesenbase& text, const Words& words, const char* leader = "")
{
    CString plain;
    for (const auto& [word, punctuation] : words) {
        (void)punctuation;
        plain += word;
        plain += " ";
    }
    text.SetText(plain);
    for (UINT i = 0; i < text.m_nWort; ++i)
        text.m_pWort[i].m_Satzzeichen = words[i].second;
    text.m_LeaderSatzzeichen = leader;
}

// Hands the text to a layout the way a reading window does: through a "Lesetext" frame.
inline int GiveText(CAbstractTextPrint& layout, const Words& words, CTextProp props = CTextProp(),
                    const char* leader = "")
{
    CLesenbase text;
    FillText(text, words, leader);
    CBoxtreeFrame frame;
    text.SetToFrame(frame);
    return layout.GetFromFrame(frame, &props);
}

inline CTextProp PlainProps()
{
    CTextProp props;
    props.bShowSatzzeichen = 0;
    props.nSchwierigkeit = 0;
    props.bExtraData = 0;
    return props;
}

// A click on the dialog's button as the button reports it.
inline void Click(CWnd& dialog, UINT id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(static_cast<int>(id))->GetSafeHwnd()));
}

// Runs `inside` once the dialog's modal loop runs and `poll` every 10 ms; a dialog still open
// ten seconds later is ended with -7, so a fault fails the test instead of hanging it.
inline INT_PTR RunModal(CDialog& dialog, const std::function<void()>& inside, const std::function<void()>& poll = {})
{
    QTimer start, guard, ticks;
    start.setSingleShot(true);
    guard.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, inside);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (dialog.GetSafeHwnd())
            dialog.EndDialog(-7);
    });
    if (poll) {
        QObject::connect(&ticks, &QTimer::timeout, poll);
        ticks.start(10);
    }
    start.start(0);
    guard.start(10000);
    return dialog.DoModal();
}

} // namespace pagewell_test
