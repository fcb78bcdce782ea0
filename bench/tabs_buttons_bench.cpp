// CButtonColour::CreateFont over its whole range (a text that never fits, so every size from
// 40.0 down to 10.1 points is measured), and one repaint of a CFrameTabCtrl painted wholly by
// its class (look flags 0x0B, eight tabs, 1280 x 400) with its page backgrounds cached and with
// them dropped before each repaint. The cached repaint should cost at most half the uncached.
#include "core/classes/controls/ButtonColour.h"
#include "core/classes/controls/FrameTabCtrl.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

void CreateFontFullRange(benchmark::State& state)
{
    CWnd parent;
    parent.CreateEx(0, nullptr, "Eltern", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
    CButtonColour button;
    button.Create("Farbe", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 60, 20), &parent, 1);
    const CString text = "Ein Text, der in diesen Knopf nie passt";
    for (auto _ : state) {
        std::unique_ptr<CFont> font(button.CreateFont("Arial", 400, text));
        benchmark::DoNotOptimize(font.get());
    }
    state.counters["sizes"] = 300;
    button.DestroyWindow();
    parent.DestroyWindow();
}
BENCHMARK(CreateFontFullRange)->Unit(benchmark::kMillisecond);

void FrameTabRepaint(benchmark::State& state)
{
    const bool cached = state.range(0) != 0;
    CEnTabCtrl::EnableCustomLook(0xFFFFFF, 0x0B);
    CWnd parent;
    parent.CreateEx(0, nullptr, "Eltern", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1300, 450), nullptr, 0);
    CFrameTabCtrl tab;
    tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 400), &parent, 2);
    tab.SetBkgndColor(0xFFFFDC, 0xFFFFFF);
    for (int i = 0; i < 8; ++i) {
        CString name;
        name.Format("Seite %d", i + 1);
        tab.CTabCtrl::InsertItem(i, name);
    }
    tab.CTabCtrl::SetCurSel(3);
    tab.EnableDraw(2);
    tab.RedrawWindow();
    for (auto _ : state) {
        if (!cached)
            tab.DropCachedBackgrounds();
        tab.RedrawWindow();
    }
    tab.DestroyWindow();
    parent.DestroyWindow();
    CEnTabCtrl::EnableCustomLook(FALSE);
}
BENCHMARK(FrameTabRepaint)->Arg(1)->Arg(0)->ArgNames({"cached"})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return pellix_bench::RunBenchmarks<QApplication>(argc, argv); }
