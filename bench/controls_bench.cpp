// UpdateWindowText appending one word to a 100,000-character text should cost a small fraction
// of setting that text whole (SetWholeText). FontFilterKeystroke is one change of the font
// dialog's filter: the list emptied, the fonts enumerated and filtered, the selection kept.
#include "core/classes/controls/EditColour.h"
#include "core/classes/controls/MyFontDlg.h"
#include "platform/ui/Wnd.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstring>
#include <memory>

namespace {

CString LongText()
{
    CString text;
    const char* words[] = {"Der", "kleine", "Hund", "läuft", "schnell", "über", "die", "Wiese", "und", "bellt"};
    for (int i = 0; text.GetLength() < 100000; ++i) {
        text += words[i % 10];
        text += (i % 12 == 11) ? ".\r\n" : " ";
    }
    return text.Left(100000);
}

struct Host {
    Host()
    {
        owner.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 1000, 700), nullptr, 0);
        edit.m_rcPlacement = CRect(10, 10, 990, 690);
        edit.Create(edit.m_dwWindowStyle, edit.m_rcPlacement, &owner, 1);
    }
    CWnd owner;
    CEditColour edit;
};

// The text reset to the long base before each round, then brought to the base plus one word.
void GrowText(benchmark::State& state, bool append)
{
    Host host;
    const CString base = LongText();
    const CString longer = base + " Wort";
    for (auto _ : state) {
        state.PauseTiming();
        host.edit.SetWindowText(base);
        state.ResumeTiming();
        if (append)
            host.edit.UpdateWindowText(longer);
        else
            host.edit.SetWindowText(longer);
    }
}

void AppendWord(benchmark::State& state) { GrowText(state, true); }
void SetWholeText(benchmark::State& state) { GrowText(state, false); }

void FontFilterKeystroke(benchmark::State& state)
{
    LOGFONTA lf{};
    lf.lfHeight = -16;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    CMyFontDlg dlg(&lf, 8, 40);
    dlg.Create(CMyFontDlg::IDD);
    bool wide = false;
    for (auto _ : state) {
        // "Sa" then "San": one more letter typed, and back.
        dlg.SetDlgItemText(31101, wide ? "San" : "Sa");
        wide = !wide;
    }
    dlg.DestroyWindow();
}

BENCHMARK(AppendWord)->Unit(benchmark::kMillisecond);
BENCHMARK(SetWholeText)->Unit(benchmark::kMillisecond);
BENCHMARK(FontFilterKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return pellix_bench::RunBenchmarks<QApplication>(argc, argv); }
