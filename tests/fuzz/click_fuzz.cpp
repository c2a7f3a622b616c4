// Click and hold sequences on every gauge, with frames between them.
#include <cstdint>

#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init_once();
    FuzzedDataProvider in(data, size);
    sim::Host host;
    for (int g = 0; g < module::GAUGE_COUNT; ++g) host.add_placement({g, "", 0, 0});
    host.load();
    for (int step = 0; step < 16 && in.remaining_bytes() > 0; ++step) {
        const int g = in.ConsumeIntegralInRange(0, module::GAUGE_COUNT - 1);
        const module::GaugeInfo& info = module::kGaugeInfo[g];
        // Points mostly inside the gauge, sometimes anywhere.
        const int x = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, info.design_width - 1) : in.ConsumeIntegral<int16_t>();
        const int y = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, info.design_height - 1) : in.ConsumeIntegral<int16_t>();
        // Holds long enough to repeat a few times (every 0.1 s).
        const double hold = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(0, 4) * 0.05;
        host.click(host.first_placement(g), x, y, hold);
        const int frames = in.ConsumeIntegralInRange(0, 7) == 0 ? 1 : 0;
        for (int i = 0; i < frames; ++i) host.frame(1.0 / 18);
    }
    host.frame(1.0 / 18);
    return 0;
}
