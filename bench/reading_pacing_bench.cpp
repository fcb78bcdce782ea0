// The reading window paced segment by segment on the real clock (offscreen), against a bare
// precise QTimer fed the same periods. A step's ideal time is the moment the step before re-armed
// the pacing timer plus its period; its lateness is when the control has finished painting the
// new placement minus that. Counters (ms): p50, p99 and max lateness, drift = total time minus the
// sum of periods, and cost = handling plus painting of one step. The first step is left out: it
// waits out the quarter second in which the start swallows every trigger.
//   paced_reading/1000      1,000 steps of a 500-word text, periods 40-80 ms
//   paced_reading/20000     300 steps of a 20,000-word text (a step's cost must not grow)
//   paced_reading_beep      200 steps with the delayed beep (100 ms) on, periods 150-300 ms
//   precise_qtimer          the bare timer with the periods of paced_reading/1000
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include "core/classes/text/Lesenbase.h"
#include "pagewell/LesenReadOnly2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const char* const kWords[] = {"Ha|se", "Rad", "Mu|sik", "Baum", "Ka|ter", "Wolke", "Re|gen", "Sonne|n|schein"};

// Segment durations cycle through 200..400 ms; with the factor 0.2 the periods are 40..80 ms.
UINT Duration(UINT step) { return 200 + (step * 37) % 201; }

std::string WriteText(const QTemporaryDir& dir, int words)
{
    CLesenbase text;
    CString plain;
    for (int i = 0; i < words; ++i)
        plain += CString(kWords[i % 8]) + " ";
    text.SetText(plain);
    UINT step = 0;
    for (UINT i = 0; i < text.m_nWort; ++i)
        for (UINT k = 0; k < text.m_pWort[i].m_nPhoneme; ++k)
            text.m_pWort[i].m_pPhonem[k].m_nTimeOut = Duration(step++);
    const std::string path = (dir.path() + "/pacing.qby").toStdString();
    text.Save(path.c_str());
    return path;
}

struct Result {
    std::vector<double> lateness;
    double drift = 0;
    double cost = 0;
};

void Report(benchmark::State& state, Result r, double seconds)
{
    std::sort(r.lateness.begin(), r.lateness.end());
    auto at = [&](double q) {
        return r.lateness.empty() ? 0.0 : r.lateness[std::min(r.lateness.size() - 1, size_t(q * r.lateness.size()))];
    };
    state.SetIterationTime(seconds);
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = r.lateness.empty() ? 0.0 : r.lateness.back();
    state.counters["drift_ms"] = r.drift;
    state.counters["steps"] = static_cast<double>(r.lateness.size());
    if (r.cost > 0)
        state.counters["cost_ms"] = r.cost;
}

// Notes when a step starts, which period it armed, and when its placement was painted.
class PacedWindow : public CLesenReadOnly2 {
public:
    PacedWindow(int steps, double factor) : CLesenReadOnly2(nullptr, 1), m_steps(steps), m_factor(factor)
    {
        m_clock.start();
    }
    int TriggerHandler(WPARAM command, LPARAM source) override
    {
        const double entered = Now();
        const int moved = CLesenReadOnly2::TriggerHandler(command, source);
        // Refused triggers (the quarter second after the start swallows the first expiries)
        // neither move nor re-arm.
        if (moved && (command == 1008 || (command == 1001 && source == 2))) {
            const CWort& word = GetWort(static_cast<int>(GetAktWord()));
            const UINT segment = GetCursor().m_nAktPhonem;
            m_armed.push_back(entered);
            m_periods.push_back(CLesenCursor::PacingPeriod(word.m_pPhonem[segment].m_nTimeOut, m_factor, false));
            m_entered.push_back(entered);
        }
        return moved;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = CLesenReadOnly2::WindowProc(message, wParam, lParam);
        if (message == WM_MYSETCURSORS && !m_armed.empty()) {
            m_painted.push_back(Now());
            if (static_cast<int>(m_painted.size()) > m_steps)
                EndDialog(IDOK);
        }
        return result;
    }
    Result Collect() const
    {
        Result r;
        const size_t n = std::min({m_painted.size(), m_armed.size(), m_periods.size()});
        double periods = 0;
        double cost = 0;
        // From the second step on: the first one waits out the quarter second after the start.
        for (size_t i = 2; i < n; ++i) {
            r.lateness.push_back(m_painted[i] - (m_armed[i - 1] + m_periods[i - 1]));
            periods += m_periods[i - 1];
            cost += m_painted[i] - m_entered[i];
        }
        if (n > 2) {
            r.drift = (m_painted[n - 1] - m_armed[1]) - periods;
            r.cost = cost / double(n - 2);
        }
        return r;
    }
    std::vector<UINT> Periods() const { return m_periods; }

private:
    double Now() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    QElapsedTimer m_clock;
    int m_steps;
    double m_factor;
    std::vector<double> m_armed, m_entered, m_painted;
    std::vector<UINT> m_periods;
};

Result Read(int words, int steps, double factor, BYTE beep, std::vector<UINT>* periods = nullptr)
{
    QTemporaryDir dir;
    const std::string file = WriteText(dir, words);
    CTextProp props;
    props.nRecogniserMode = 0x200;
    props.bEnableTimer = 1;
    props.nJumpMode = 1;
    props.nPhonemTimeoutFactor = factor;
    props.bDelayedBeep = beep;
    props.bShowSatzzeichen = 0;
    PacedWindow window(steps, factor);
    window.Load(file.c_str(), &props, "");
    window.DoModal(0);
    if (periods)
        *periods = window.Periods();
    return window.Collect();
}

std::vector<UINT> g_periods;

void paced_reading(benchmark::State& state)
{
    const int words = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QElapsedTimer total;
        total.start();
        const Result r = Read(words, words == 1000 ? 1000 : 300, 0.2, 0, words == 1000 ? &g_periods : nullptr);
        Report(state, r, double(total.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(paced_reading)->Arg(1000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void paced_reading_beep(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer total;
        total.start();
        const Result r = Read(1000, 200, 0.75, 1);
        Report(state, r, double(total.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(paced_reading_beep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same periods on a bare precise single-shot QTimer, re-armed at every expiry.
void precise_qtimer(benchmark::State& state)
{
    std::vector<UINT> periods = g_periods;
    if (periods.empty())
        for (UINT i = 0; i < 1000; ++i)
            periods.push_back(Duration(i) / 5);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto now = [&] { return double(clock.nsecsElapsed()) / 1e6; };
        Result r;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QEventLoop loop;
        size_t i = 0;
        double armed = now();
        double first = armed;
        double sum = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const double fired = now();
            r.lateness.push_back(fired - (armed + periods[i]));
            sum += periods[i];
            if (++i >= periods.size()) {
                r.drift = (fired - first) - sum;
                loop.quit();
                return;
            }
            armed = now();
            timer.start(static_cast<int>(periods[i]));
        });
        timer.start(static_cast<int>(periods[0]));
        loop.exec();
        Report(state, r, now() / 1000.0);
    }
}
BENCHMARK(precise_qtimer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return pellix_bench::RunBenchmarks<QApplication>(argc, argv); }
