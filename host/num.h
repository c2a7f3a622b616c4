// Float-to-integer conversions. The simulator can hand us NaN, infinities
// and huge values; a plain cast of those is undefined behaviour, so every
// conversion goes through these helpers: truncate toward zero, saturate at
// the type's limits, NaN becomes 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace host {

template <typename Int>
constexpr Int trunc_sat(double v) {
    if (!(v == v)) return 0;  // NaN
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    // The first double at or above max + 1 (exact for 32-bit; for 64-bit the
    // max itself rounds up to 2^63, so compare with >=).
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    if (v <= lo) return std::numeric_limits<Int>::min();
    if (v >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

constexpr int32_t trunc_i32(double v) { return trunc_sat<int32_t>(v); }
constexpr uint32_t trunc_u32(double v) { return trunc_sat<uint32_t>(v); }
constexpr int64_t trunc_i64(double v) { return trunc_sat<int64_t>(v); }

// Double to single precision for the drawing calls: values beyond float range
// become infinities (a plain conversion of them is undefined); NaN stays NaN.
constexpr float to_f32(double v) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

}  // namespace host
