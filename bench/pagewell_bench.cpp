// The reading-text control at its real size (140 x 200 mm at 96 dpi, Liberation Sans 20 pt) with
// a German text repeated to 2,000, 5,000 and 20,000 words:
//   layout_and_paging  PostProcessText and the paging of the whole text (per_word: per word,
//                      per_page: shared out per page)
//   layout_and_paging_fresh  the same, every word measured afresh
//   paint_page         one DrawItem: background and the cursor word's page
//   cursor_move        one move to the next word within the page: the two word rectangles
//                      repainted through a clipped DC
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include "pagewell/PagewellCtrl2.h"
#include "pagewell/tests/SampleText.h"

#include "boxtree/BoxtreeFrame.h"

#include <QApplication>
#include <QImage>
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kWidth = 529;  // 140 mm
constexpr int kHeight = 756; // 200 mm

// Paints what the control asks to repaint into the image, through a DC clipped to the area.
class BenchCtrl : public CPagewellCtrl2 {
public:
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    CDC dc;
    CFont font;

    explicit BenchCtrl(int words)
    {
        dc.AttachImage(&image);
        font.CreatePointFont(200, "Arial", &dc);
        SetFont(&font, FALSE);
        CLesenbase text;
        const int perRepeat = 150;
        pagewell_sample::FillGermanText(text, pagewell_sample::kGermanText, words / perRepeat + 2);
        text.m_nWort = std::min<UINT>(text.m_nWort, static_cast<UINT>(words));
        CBoxtreeFrame frame;
        text.SetToFrame(frame);
        CTextProp props;
        props.bShowSatzzeichen = 1;
        props.nHintergrundfarbeLesefenster = RGB(255, 255, 240);
        m_TextProp.nHintergrundfarbeLesefenster = RGB(255, 255, 240);
        GetFromFrame(frame, &props);
        SetTextProp(props);
    }
    ~BenchCtrl() override { dc.ReleaseTarget(); }

    void PaintAll()
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.hDC = dc.GetSafeHdc();
        dis.rcItem = RECT{0, 0, kWidth, kHeight};
        DrawItem(&dis);
    }

protected:
    void Repaint(const CRect* area, BOOL) override
    {
        if (!area) {
            PaintAll();
            return;
        }
        dc.IntersectClipRect(area);
        PaintAll();
        dc.SelectClipRgn(nullptr);
    }
};

// PostProcessText and the paging of the whole text; with `fresh` nothing is kept from an earlier
// measuring, so every word is measured afresh.
void Paging(benchmark::State& state, bool fresh)
{
    BenchCtrl ctrl(static_cast<int>(state.range(0)));
    CRect area(kWidth / 10, 30, kWidth - kWidth / 10, kHeight - 60);
    ctrl.dc.SelectObject(&ctrl.font);
    int pages = 0;
    for (auto _ : state) {
        if (fresh)
            ctrl.SetWortPrintDevice(nullptr); // forgets the kept sizes
        ctrl.PostProcessText(&ctrl.m_TextProp);
        pages = ctrl.InitPrintUebungPaging(area, &ctrl.dc);
        benchmark::DoNotOptimize(pages);
    }
    state.counters["words"] = ctrl.m_nWortPrint;
    state.counters["pages"] = pages;
    state.counters["per_word"] =
        benchmark::Counter(ctrl.m_nWortPrint, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_page"] =
        benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void LayoutAndPaging(benchmark::State& state) { Paging(state, false); }
void LayoutAndPagingFresh(benchmark::State& state) { Paging(state, true); }

void PaintPage(benchmark::State& state)
{
    BenchCtrl ctrl(static_cast<int>(state.range(0)));
    ctrl.PaintAll(); // pages the text
    ctrl.m_nCursorWort = ctrl.GetStartIndexFromPage(ctrl.GetNPages() / 2) + 5;
    for (auto _ : state)
        ctrl.PaintAll();
    state.counters["pages"] = ctrl.GetNPages();
}

void CursorMove(benchmark::State& state)
{
    BenchCtrl ctrl(static_cast<int>(state.range(0)));
    ctrl.PaintAll();
    const int first = ctrl.GetStartIndexFromPage(ctrl.GetNPages() / 2);
    const int last = ctrl.GetStopIndexFromPage(ctrl.GetNPages() / 2);
    int word = first;
    ctrl.SetLeseCursor(word, 0, 0);
    for (auto _ : state) {
        word = word < last ? word + 1 : first + 1;
        ctrl.SetLeseCursor(word, 0, 0);
    }
}

BENCHMARK(LayoutAndPaging)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LayoutAndPagingFresh)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PaintPage)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CursorMove)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return pellix_bench::RunBenchmarks<QApplication>(argc, argv); }
