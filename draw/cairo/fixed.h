// Private to the Cairo backend: cairo's 24.8 fixed point.
#pragma once

#include <cstdint>
#include <cstring>

namespace draw {

// A coordinate as cairo stores it: to nearest 1/256, halves to even.
inline int32_t to_fixed(double d) {
    const double magic = static_cast<double>(1LL << (52 - 8)) * 1.5;
    const double v = d + magic;
    int64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<int32_t>(bits & 0xFFFFFFFF);
}

}  // namespace draw
