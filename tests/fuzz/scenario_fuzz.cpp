// The scenario and script loader on arbitrary text; what it accepts within
// the run budget is started and run for a frame, as `render` and `run` would.
#include <cstdint>
#include <string>

#include "sim/limits.h"
#include "sim/scenario.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init_once();
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::Scenario s;
    try {
        s = sim::parse_scenario(text, "fuzz.json");
        sim::check_budget(s, 1.0, 1);
    } catch (const sim::ScenarioError&) {
        return 0;
    }
    // Starting is what allocates; keep the runs that do it small enough to be quick.
    if (sim::run_pixels(s, 1.0) > 4'000'000) return 0;
    sim::Host host;
    sim::start(host, s, 1.0);
    host.frame(1.0 / 18);
    return 0;
}
