// import-flightgear on captures as raw bytes or built line by line: what it
// writes, the loader reads, within its limits; anything else is refused with
// a message naming the capture.
#include <cstdint>
#include <cstdio>
#include <string>

#include "sim/flightgear_import.h"
#include "sim/limits.h"
#include "sim/scenario.h"
#include "tests/fuzz/flightgear_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::string capture;
    if (in.ConsumeBool()) {
        double t = in.ConsumeFloatingPoint<double>();
        while (in.remaining_bytes() > 0) capture += fuzz::flightgear_lines(in, t);
    } else {
        capture = in.ConsumeRemainingBytesAsString();
    }
    // Any bytes in the name, too.
    const std::string name = size > 0 && data[0] & 1 ? "fl\xff\xfe.csv" : "fuzz.csv";
    std::string scenario;
    size_t notes = 0;
    try {
        scenario = sim::flightgear::import_capture(capture, name, [&](const std::string&) { ++notes; });
    } catch (const sim::ScenarioError& e) {
        if (std::string(e.what()).rfind(name + ": ", 0) != 0) {
            std::fprintf(stderr, "flightgear_import: a refusal not naming the capture: %s\n", e.what());
            __builtin_trap();
        }
        return 0;
    }
    if (notes > 22) {
        std::fprintf(stderr, "flightgear_import: %zu notes, more than 20 and their count\n", notes);
        __builtin_trap();
    }
    if (scenario.size() > sim::limits::kMaxScenarioBytes) __builtin_trap();
    try {
        sim::parse_scenario(scenario, "imported.json");
    } catch (const sim::ScenarioError& e) {
        std::fprintf(stderr, "flightgear_import: wrote a scenario the loader refuses: %s\n", e.what());
        __builtin_trap();
    }
    return 0;
}
