// Cost of one cockpit frame (every gauge updated, drawn and composed) on the
// built-in cruise, at design size and at twice it.
#include <benchmark/benchmark.h>

#include "draw/canvas.h"
#include "sim/host.h"
#include "sim/scenario.h"

namespace {

void frame(benchmark::State& state, double scale, bool record) {
    const sim::Scenario s = sim::default_scenario();
    sim::Host host;
    host.set_recording(record);
    sim::start(host, s, scale);
    host.frame(1.0 / 18);
    for (auto _ : state) host.frame(1.0 / 18);
}

void BM_Frame(benchmark::State& state) { frame(state, 1.0, false); }
void BM_FrameDouble(benchmark::State& state) { frame(state, 2.0, false); }
void BM_FrameRecording(benchmark::State& state) { frame(state, 1.0, true); }

BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRecording)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
