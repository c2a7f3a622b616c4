// Values a hostile or broken simulator could hand over, drawn from fuzz input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <limits>
#include <string>

#include "draw/canvas.h"
#include "module/gauges.h"
#include "sim/host.h"

namespace fuzz {

// One byte picks a value instruments never expect (NaN, infinities, huge,
// negative) or a small whole number (a page, mode, format or flag, so every
// page and format is reached); now and then any double at all. Cheap in
// input, so a whole catalogue fits in one fuzz input.
inline double odd_number(FuzzedDataProvider& in) {
    static const double kOdd[] = {0,    -0.0, 1,     -1,    0.5,   1e-300, 1e300, -1e300,
                                  1e10, -1e10, 2147483648.0, -2147483649.0, 4294967296.0,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::denorm_min()};
    const uint8_t pick = in.ConsumeIntegral<uint8_t>();
    if (pick < 64) return kOdd[pick % (sizeof kOdd / sizeof kOdd[0])];
    if (pick < 224) return pick - 144.0;  // -80 to 79
    return in.ConsumeFloatingPoint<double>();
}

// Fonts once per process: they outlive every host.
inline void init_once() {
    static const bool done = [] {
        draw::init_fonts();
        return true;
    }();
    (void)done;
}

// A placement parameter that exercises every gating rule.
inline std::string param(FuzzedDataProvider& in, int gauge) {
    static const char* const kParams[] = {"", "vc", "dp", "pfd", "mfd", "eic", "rad", "vcx", "dpx"};
    (void)gauge;
    if (in.ConsumeIntegralInRange(0, 9) == 9) return in.ConsumeRandomLengthString(8);
    return in.PickValueInArray(kParams);
}

}  // namespace fuzz
