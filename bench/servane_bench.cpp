// Two stations (each a process with libservane.so and an offscreen window) on the database server
// the test script starts (PELLIX_TEST_PG_HOST, PELLIX_TEST_PG_PASSFILE; run the benchmark under
// scripts/pg_server.sh's start_pg_server). Counters (ms): p50, p99 and max of
//   lock_round_trip      A locks a resource and unlocks it again: two calls, as an editor does;
//                        beside it bare_p50_ms, two reads of an option (a bare query each) on the
//                        same connection, one after the other with the lock's, and ratio_p50, the
//                        lock's p50 over the bare one's (goal: at most 3). Its ten repetitions are
//                        ten runs on one server, each with a session of its own: their p50 stays
//                        flat while the server serves them.
//   broadcast_delivery   A broadcasts, until B's window has the message posted to it
// Both include the stations' pipes, a few microseconds of each step.
#include "outside/servane/tests/StationProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
}

bool HaveServer(benchmark::State& state)
{
    if (std::getenv("PELLIX_TEST_PG_HOST") && std::getenv("PELLIX_TEST_PG_PASSFILE"))
        return true;
    state.SkipWithError("no database server (PELLIX_TEST_PG_HOST): start one with scripts/pg_server.sh");
    return false;
}

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void lock_round_trip(benchmark::State& state)
{
    if (!HaveServer(state))
        return;
    servane_testing::StationProcess a(SERVANE_STATION, "station_a");
    if (!a.ready || a.Open() != "1 ") {
        state.SkipWithError("station A could not connect");
        return;
    }
    std::vector<double> ms, bare;
    for (auto _ : state) {
        // An option read answers "1 value" or "0 " (not set): either is the server's answer.
        auto answered = [](const std::string& answer) { return answer == "0 " || answer.rfind("1 ", 0) == 0; };
        auto start = Clock::now();
        const bool read = answered(a.Call({"option", "Pellix", "Benutzerprofile"})) &&
                          answered(a.Call({"option", "Pellix", "Benutzerprofile"}));
        bare.push_back(Since(start));
        start = Clock::now();
        const bool ok = a.Call({"lock", "EDIT_TEXTE"}) == "1 " && a.Call({"unlock", "EDIT_TEXTE"}) == "1";
        ms.push_back(Since(start));
        if (!ok || !read) {
            state.SkipWithError("lock refused");
            return;
        }
    }
    Report(state, ms);
    std::sort(bare.begin(), bare.end());
    const double bareP50 = bare.empty() ? 0.0 : bare[bare.size() / 2];
    state.counters["bare_p50_ms"] = bareP50;
    state.counters["ratio_p50"] = bareP50 > 0 ? state.counters["p50_ms"] / bareP50 : 0.0;
}
BENCHMARK(lock_round_trip)->Iterations(2000)->Repetitions(10)->UseRealTime();

void broadcast_delivery(benchmark::State& state)
{
    if (!HaveServer(state))
        return;
    servane_testing::StationProcess a(SERVANE_STATION, "station_a");
    servane_testing::StationProcess b(SERVANE_STATION, "station_b");
    if (!a.ready || !b.ready || a.Open() != "1 " || b.Open() != "1 ") {
        state.SkipWithError("a station could not connect");
        return;
    }
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        const std::string target = std::to_string(++n) + "*?";
        const auto start = Clock::now();
        if (a.Call({"broadcast", "Pellix", "ACTIVITY_DATA", target}) != "1" ||
            b.NextMessage() != "15 ACTIVITY_DATA*" + target) {
            state.SkipWithError("broadcast lost");
            return;
        }
        ms.push_back(Since(start));
    }
    Report(state, ms);
}
BENCHMARK(broadcast_delivery)->Iterations(2000)->UseRealTime();

} // namespace
