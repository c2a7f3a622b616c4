// FlightGear lines drawn from fuzz input: mostly of the protocol's field
// count, each field a number, flag, lock or identifier FlightGear could send
// or one it never should, and times that step forward by any amount, stand
// still or go back.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>

#include "sim/flightgear.h"

namespace fuzz {

inline std::string flightgear_field(FuzzedDataProvider& in) {
    static const char* const kFields[] = {
        "",          "0",         "1",          "-1",         "true",       "false",     "-0",
        "0.5",       "1e308",     "-1e308",     "4.940656458e-324",         "nan",       "inf",
        "1e999",     "123456789012345678901234567890",                      "7700",      "7778",
        "118.025",   "111.7",     "199.995",    "200",        "1799.9",     "100000",    "-3000",
        "nav1-hold", "dg-heading-hold",         "altitude-hold",            "IHNL",      "A B",
        "\x7f",      "0x10",      "+5",         ".5",         "5.",         "1e-400",    "16383"};
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return in.ConsumeRandomLengthString(12);
        case 1: {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g", in.ConsumeFloatingPoint<double>());
            return buf;
        }
        default:
            return in.PickValueInArray(kFields);
    }
}

// Lines, each ended by '\n'; `t` is the time the next one starts from.
inline std::string flightgear_lines(FuzzedDataProvider& in, double& t) {
    static const double kSteps[] = {0.05, 0.1, 0, 1e-9, 0.0004, 1, -1, 1e6, 1e300};
    const size_t columns = sim::flightgear::columns().size();
    std::string out;
    const int lines = in.ConsumeIntegralInRange(1, 40);
    for (int i = 0; i < lines && in.remaining_bytes() > 0; ++i) {
        const size_t fields = in.ConsumeIntegralInRange(0, 15) ? columns : in.ConsumeIntegralInRange<size_t>(1, 90);
        t += in.ConsumeIntegralInRange(0, 9) ? in.PickValueInArray(kSteps) : in.ConsumeFloatingPoint<double>();
        char time[40];
        std::snprintf(time, sizeof time, "%.17g", t);
        std::string line = in.ConsumeIntegralInRange(0, 20) ? std::string(time) : flightgear_field(in);
        for (size_t c = 1; c < fields; ++c) line += "," + flightgear_field(in);
        out += line + (in.ConsumeIntegralInRange(0, 30) ? "\n" : "\r\n");
    }
    return out;
}

}  // namespace fuzz
