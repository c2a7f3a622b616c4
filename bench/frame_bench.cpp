// What a frame costs, on the built-in cruise at design size and at twice it:
// each display canvas drawn alone (the MFD in its four formats over a flight
// plan, the EIC on its nine pages), each gauge's composition, and the whole
// cockpit frame. With --readme=FILE the medians go into that file's
// performance section as a table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/readme_table.h"
#include "draw/canvas.h"
#include "module/common.h"
#include "module/gauges.h"
#include "sim/host.h"
#include "sim/scenario.h"

namespace {

constexpr double kDt = 1.0 / 18;
// The cruise holds still for its first 3 s, then drifts: the rose and the
// ladder turn from frame to frame, as in flight.
constexpr double kDriftStart = 3.0;

// The cruise with the flight plan of the map scenario, and some published
// values set after start.
struct Setup {
    std::vector<std::pair<std::string, double>> published;
};

sim::Scenario cruise() {
    sim::Scenario s = sim::default_scenario();
    s.gps = sim::load_scenario(COCKPIT_SOURCE_DIR "/scenarios/mfd_flightplan.json").gps;
    return s;
}

void begin(sim::Host& host, const sim::Scenario& s, double scale, const Setup& setup) {
    sim::start(host, s, scale);
    for (const auto& [name, v] : setup.published)
        if (!host.set_published(name, v)) throw std::runtime_error("no published variable " + name);
    double t = 0;
    while (t < kDriftStart) {
        host.frame(kDt);
        t += kDt;
    }
}

// Attaches only canvas `index` of the placement, so its draw does that canvas alone.
void attach_only(sim::Host& host, sim::Placement& p, int index) { host.attach_canvases(p, index); }

void call(sim::Placement& p, int32_t service) {
    p.header.parameters = p.param.c_str();
    p.header.callback(&p.header, service, 0);
}

// One display canvas: the clock and timeline move on, the display updates
// and draws that canvas.
void canvas(benchmark::State& state, int gauge, int index, Setup setup, double scale) {
    const sim::Scenario s = cruise();
    sim::Host host;
    begin(host, s, scale, setup);
    sim::Placement& p = host.placements().at(host.first_placement(gauge));
    double t = kDriftStart;
    for (auto _ : state) {
        t += kDt;
        host.set_real(604, host.clock() + kDt);
        s.timeline.apply(host, t);
        call(p, PANEL_SERVICE_PRE_UPDATE);
        attach_only(host, p, index);
        call(p, PANEL_SERVICE_PRE_DRAW);
    }
}

// A gauge's picture composed again after its canvases were drawn.
void composition(benchmark::State& state, int gauge, double scale) {
    sim::Host host;
    begin(host, cruise(), scale, {});
    const int i = host.first_placement(gauge);
    for (auto _ : state) {
        host.placements()[i].layers.canvas_new = true;
        benchmark::DoNotOptimize(host.picture(i).data());
    }
}

// Every gauge updated, drawn and composed.
void frame(benchmark::State& state, double scale) {
    sim::Host host;
    begin(host, cruise(), scale, {});
    for (auto _ : state) host.frame(kDt);
}

struct Row {
    std::string what;
    std::function<void(benchmark::State&, double)> run;
};

std::vector<Row> rows() {
    using namespace module;
    std::vector<Row> out;
    auto add_canvas = [&](std::string what, int gauge, int index, Setup setup = {}) {
        out.push_back({std::move(what), [=](benchmark::State& st, double f) { canvas(st, gauge, index, setup, f); }});
    };
    add_canvas("PFD upper canvas", G_PFD, 1);
    add_canvas("PFD lower canvas", G_PFD, 2);
    const char* formats[] = {"rose", "arc", "map", "plan"};
    for (int m = 0; m < 4; ++m)
        add_canvas(std::string("MFD ") + formats[m], G_MFD, 1, {{{"mcp_screen_mode", m}}});
    const char* pages[] = {"primary", "status", "ECS", "hydraulic", "AC electrical",
                           "fuel", "flight controls", "anti-ice", "doors"};
    for (int m = 0; m < 9; ++m) add_canvas(std::string("EIC ") + pages[m] + " page", G_EIC, 1, {{{"eic_modo", m}}});
    add_canvas("RADIO display", G_RADIO, 2);
    for (int g = 0; g < GAUGE_COUNT; ++g)
        out.push_back({std::string("compose ") + kGaugeInfo[g].name,
                       [g](benchmark::State& st, double f) { composition(st, g, f); }});
    out.push_back({"whole cockpit frame", [](benchmark::State& st, double f) { frame(st, f); }});
    return out;
}

// Collects the medians as the console shows them.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median_ms;  // by benchmark name
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median_ms[r.run_name.function_name] = r.GetAdjustedCPUTime();  // in the unit set below
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string fmt(double ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", ms);
    return buf;
}

constexpr const char* kBegin = "<!-- bench table: written by make bench -->";
constexpr const char* kEnd = "<!-- end of bench table -->";

void write_readme(const std::string& path, const std::vector<Row>& table, const Collector& c, int reps) {
    std::ostringstream t;
    t << "\n\nMedian CPU time in milliseconds over " << reps << " runs, on " << bench::machine_and_date()
      << ":\n\n| What | 1x | 2x |\n|---|---:|---:|\n";
    for (const Row& r : table) {
        auto at = [&](const char* scale) {
            auto it = c.median_ms.find(r.what + " " + scale);
            return it == c.median_ms.end() ? std::string("-") : fmt(it->second);
        };
        t << "| " << r.what << " | " << at("1x") << " | " << at("2x") << " |\n";
    }
    t << "\n";
    bench::replace_section(path, kBegin, kEnd, t.str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string readme;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--readme=", 9) == 0)
            readme = argv[i] + 9;
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    constexpr int kReps = 5;
    const std::vector<Row> table = rows();
    for (const Row& r : table)
        for (double scale : {1.0, 2.0}) {
            auto run = r.run;
            benchmark::RegisterBenchmark((r.what + (scale == 1.0 ? " 1x" : " 2x")).c_str(),
                                         [run, scale](benchmark::State& st) { run(st, scale); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.1)
                ->Repetitions(kReps)
                ->ReportAggregatesOnly(true);
        }
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    if (!readme.empty()) {
        try {
            write_readme(readme, table, collector, kReps);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cockpit_bench: %s\n", e.what());
            return 1;
        }
        std::printf("cockpit_bench: table written into %s\n", readme.c_str());
    }
    return 0;
}
