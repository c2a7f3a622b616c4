#include "sim/flightgear.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "host/ids.h"
#include "host/num.h"
#include "host/simvars.h"
#include "host/units.h"
#include "sim/host.h"
#include "sim/keys.h"
#include "sim/scenario.h"

namespace sim::flightgear {
namespace {

using C = Conv;
using namespace host;  // the sim variables by name

constexpr double F_TO_R = 459.67;  // degrees Fahrenheit to Rankine: add
constexpr double PSI_TO_PSF = 144;
constexpr double CDI = 127;        // full-scale needle units

// FlightGear property -> sim variable, with the conversion to the raw form
// of the catalogue. Variables FlightGear gives none of keep the scenario's
// values (the c172p has no N1 or N2: the scenario's engines stay).
const Row kTable[] = {
    // Air data and attitude
    {"/instrumentation/airspeed-indicator/indicated-speed-kt", IAS_KT, C::Linear, 1, 0, -50, 1000},
    {"/velocities/mach", MACH_X20480, C::Linear, 20480, 0, -1, 10},
    {"/instrumentation/altimeter/indicated-altitude-ft", ALTITUDE_FT, C::Linear, 1, 0, -3000, 100000},
    {"/instrumentation/altimeter/setting-inhg", BARO_INHG, C::Linear, 1, 0, 25, 35},
    {"/instrumentation/altimeter/setting-inhg", BARO_HPA, C::Linear, HPA_PER_INHG, 0, 25, 35},
    // FlightGear's pitch is positive nose up, its roll positive right wing
    // down; the host's pitch is positive nose down and its bank turns the
    // picture clockwise, positive left wing down.
    {"/orientation/pitch-deg", PITCH_DEG, C::Linear, -1, 0, -90, 90},
    {"/orientation/roll-deg", BANK_DEG, C::Linear, -1, 0, -180, 180},
    {"/orientation/heading-magnetic-deg", HEADING_DEG, C::Linear, 1, 0, -360, 360},
    {"/orientation/heading-magnetic-deg", HEADING_READOUT_DEG, C::Linear, 1, 0, -360, 360},
    {"/velocities/vertical-speed-fps", VERTICAL_SPEED_FPS, C::Linear, 1, 0, -2000, 2000},
    {"/position/altitude-agl-ft", HEIGHT_AGL_M, C::Linear, METRES_PER_FT, 0, -1000, 100000},
    {"/velocities/groundspeed-kt", GROUND_SPEED_MS, C::Linear, MPS_PER_KNOT, 0, -50, 2000},
    {"/gear/gear[0]/wow", ON_GROUND, C::Flag},
    // Outside air
    {"/environment/temperature-degc", SAT_C, C::Linear, 1, 0, -100, 70},
    {"/fdm/jsbsim/propulsion/tat-c", TAT_C_X256, C::Linear, 1.0 / 256, 0, -100, 150},
    {"/environment/wind-speed-kt", WIND_SPEED_KT, C::Linear, 1, 0, 0, 400},
    {"/environment/wind-from-heading-deg", WIND_FROM_DEG, C::Linear, 1, 0, -360, 360},
    {"/sim/time/utc/hour", UTC_HOURS, C::Linear, 1, 0, 0, 23},
    {"/sim/time/utc/minute", UTC_MINUTES, C::Linear, 1, 0, 0, 59},
    // NAV 1: the localizer and glide slope of the approach. FlightGear's
    // glide-slope needle is positive up (below the path); the PFD's pointer
    // moves down with a positive value.
    {"/instrumentation/nav[0]/frequencies/selected-mhz", NAV1_ACTIVE, C::Bcd, 1, 0, 100, 199.995},
    {"/instrumentation/nav[0]/frequencies/standby-mhz", NAV1_STANDBY, C::Bcd, 1, 0, 100, 199.995},
    {"/instrumentation/nav[0]/radials/selected-deg", NAV1_COURSE_DEG, C::Linear, 1, 0, -360, 360},
    {"/instrumentation/nav[0]/heading-needle-deflection-norm", NAV1_COURSE_DEVIATION, C::Linear, CDI, 0, -1, 1},
    {"/instrumentation/nav[0]/gs-needle-deflection-norm", NAV1_GLIDE_SLOPE_DEVIATION, C::Linear, -CDI, 0, -1, 1},
    {"/instrumentation/nav[0]/gs-in-range", GLIDE_SLOPE_FLAG, C::Flag},
    {"/instrumentation/nav[0]/in-range", NAV1_SIGNAL, C::Flag},
    {"/instrumentation/nav[0]/to-flag", NAV1_TO_FROM, C::ToFrom},
    {"/instrumentation/nav[0]/nav-id", NAV1_IDENT, C::Text},
    {"/instrumentation/dme/indicated-distance-nm", NAV1_DME_NM, C::Linear, 1, 0, 0, 500},
    // NAV 2
    {"/instrumentation/nav[1]/frequencies/selected-mhz", NAV2_ACTIVE, C::Bcd, 1, 0, 100, 199.995},
    {"/instrumentation/nav[1]/frequencies/standby-mhz", NAV2_STANDBY, C::Bcd, 1, 0, 100, 199.995},
    {"/instrumentation/nav[1]/in-range", NAV2_SIGNAL, C::Flag},
    {"/instrumentation/nav[1]/nav-id", NAV2_IDENT, C::Text},
    // ADF
    {"/instrumentation/adf/frequencies/selected-khz", ADF_ACTIVE_HUNDREDS_TENS_UNITS, C::AdfLow, 1, 0, 100, 1799.9},
    {"/instrumentation/adf/frequencies/selected-khz", ADF_ACTIVE_THOUSANDS_TENTHS, C::AdfHigh, 1, 0, 100, 1799.9},
    {"/instrumentation/adf/indicated-bearing-deg", ADF_BEARING_DEG, C::Linear, 1, 0, -360, 360},
    {"/instrumentation/adf/in-range", ADF_SIGNAL, C::Flag},
    {"/instrumentation/adf/ident", ADF_IDENT, C::Text},
    // COM and transponder
    {"/instrumentation/comm[0]/frequencies/selected-mhz", COM1_ACTIVE, C::Bcd, 1, 0, 100, 199.995},
    {"/instrumentation/comm[0]/frequencies/standby-mhz", COM1_STANDBY, C::Bcd, 1, 0, 100, 199.995},
    {"/instrumentation/comm[1]/frequencies/selected-mhz", COM2_ACTIVE, C::Bcd, 1, 0, 100, 199.995},
    {"/instrumentation/comm[1]/frequencies/standby-mhz", COM2_STANDBY, C::Bcd, 1, 0, 100, 199.995},
    {"/instrumentation/transponder/id-code", TRANSPONDER_CODE, C::Squawk},
    {"/instrumentation/marker-beacon/outer", MARKER_BEACON, C::MarkerIs, 1},
    {"/instrumentation/marker-beacon/middle", MARKER_BEACON, C::MarkerIs, 2},
    {"/instrumentation/marker-beacon/inner", MARKER_BEACON, C::MarkerIs, 3},
    // Autopilot settings and locks. The generic autopilot has no engage
    // switch of its own: any lateral or vertical lock is the autopilot on.
    {"/autopilot/settings/heading-bug-deg", AP_HEADING_DEG, C::Linear, 1, 0, -360, 360},
    {"/autopilot/settings/target-altitude-ft", AP_ALTITUDE_FT, C::Linear, 1, 0, -2000, 100000},
    {"/autopilot/settings/target-speed-kt", AP_SPEED_KT, C::Linear, 1, 0, 0, 1000},
    {"/autopilot/settings/vertical-speed-fpm", AP_VS_FPM, C::Linear, 1, 0, -20000, 20000},
    {"/autopilot/locks/heading", AP_HDG_HOLD, C::LockIs, 1, 0, 0, 0, "dg-heading-hold"},
    {"/autopilot/locks/heading", AP_NAV_HOLD, C::LockIs, 1, 0, 0, 0, "nav1-hold"},
    {"/autopilot/locks/heading", AP_ENGAGED, C::LockAny},
    {"/autopilot/locks/altitude", AP_ALT_HOLD, C::LockIs, 1, 0, 0, 0, "altitude-hold"},
    {"/autopilot/locks/altitude", AP_APPR_HOLD, C::LockIs, 1, 0, 0, 0, "gs1-hold"},
    {"/autopilot/locks/altitude", AP_ENGAGED, C::LockAny},
    {"/autopilot/locks/speed", AP_SPEED_HOLD, C::LockAny},
    // Gear, flaps, brakes
    {"/gear/gear[0]/position-norm", GEAR_CENTRE, C::Linear, 16383, 0, 0, 1},
    {"/gear/gear[1]/position-norm", GEAR_LEFT, C::Linear, 16383, 0, 0, 1},
    {"/gear/gear[2]/position-norm", GEAR_RIGHT, C::Linear, 16383, 0, 0, 1},
    {"/controls/flight/flaps", FLAP_HANDLE, C::Linear, 16383, 0, 0, 1},
    {"/controls/gear/brake-parking", PARKING_BRAKE, C::Linear, 1, 0, 0, 1},
    // Engines: temperatures from Fahrenheit to Rankine, pressures from psi
    // to pounds per square foot.
    {"/engines/engine[0]/n1", ENG1_N1, C::Linear, 1, 0, 0, 150},
    {"/engines/engine[0]/n2", ENG1_N2, C::Linear, 1, 0, 0, 150},
    {"/engines/engine[1]/n1", ENG2_N1, C::Linear, 1, 0, 0, 150},
    {"/engines/engine[1]/n2", ENG2_N2, C::Linear, 1, 0, 0, 150},
    {"/engines/engine[0]/oil-temperature-degf", ENG1_OIL_TEMP_R, C::Linear, 1, F_TO_R, -100, 600},
    {"/engines/engine[0]/oil-pressure-psi", ENG1_OIL_PRESS_PSF, C::Linear, PSI_TO_PSF, 0, 0, 500},
    {"/engines/engine[0]/egt-degf", ENG1_EGT_R, C::Linear, 1, F_TO_R, -100, 3000},
    {"/engines/engine[1]/oil-temperature-degf", ENG2_OIL_TEMP_R, C::Linear, 1, F_TO_R, -100, 600},
    {"/engines/engine[1]/oil-pressure-psi", ENG2_OIL_PRESS_PSF, C::Linear, PSI_TO_PSF, 0, 0, 500},
    {"/engines/engine[1]/egt-degf", ENG2_EGT_R, C::Linear, 1, F_TO_R, -100, 3000},
    // Fuel, left and right tanks
    {"/consumables/fuel/total-fuel-lbs", FUEL_TOTAL_LB, C::Linear, 1, 0, 0, 200000},
    {"/consumables/fuel/tank[0]/level-gal_us", FUEL_LEFT_GAL, C::Linear, 1, 0, 0, 20000},
    {"/consumables/fuel/tank[1]/level-gal_us", FUEL_RIGHT_GAL, C::Linear, 1, 0, 0, 20000},
    // Lights
    {"/controls/lighting/nav-lights", NAV_LIGHTS, C::Flag},
    {"/controls/lighting/beacon", BEACON_LIGHTS, C::Flag},
    {"/controls/lighting/strobe", STROBE_LIGHTS, C::Flag},
    {"/controls/lighting/taxi-light", TAXI_LIGHTS, C::Flag},
    {"/controls/lighting/landing-lights", LANDING_LIGHTS, C::Flag},
};

// What the panels change, in the order of cockpit-in.xml.
const char* const kSent[] = {
    "/autopilot/settings/heading-bug-deg",
    "/autopilot/settings/target-altitude-ft",
    "/autopilot/settings/target-speed-kt",
    "/autopilot/settings/vertical-speed-fpm",
    "/instrumentation/nav[0]/radials/selected-deg",
    "/autopilot/locks/heading",
    "/autopilot/locks/altitude",
    "/autopilot/locks/speed",
    "/instrumentation/nav[0]/frequencies/selected-mhz",
    "/instrumentation/nav[0]/frequencies/standby-mhz",
    "/instrumentation/nav[1]/frequencies/selected-mhz",
    "/instrumentation/nav[1]/frequencies/standby-mhz",
    "/instrumentation/comm[0]/frequencies/selected-mhz",
    "/instrumentation/comm[0]/frequencies/standby-mhz",
    "/instrumentation/comm[1]/frequencies/selected-mhz",
    "/instrumentation/comm[1]/frequencies/standby-mhz",
    "/instrumentation/adf/frequencies/selected-khz",
    "/instrumentation/transponder/id-code",
    "/instrumentation/altimeter/setting-inhg",
};

// The panel modes each lock is made of (APPR sets both).
struct LockModes {
    const char* node;
    uint32_t vars[4];
};
const LockModes kLockModes[] = {
    {"/autopilot/locks/heading", {AP_ENGAGED, AP_NAV_HOLD, AP_HDG_HOLD, AP_APPR_HOLD}},
    {"/autopilot/locks/altitude", {AP_ENGAGED, AP_ALT_HOLD, AP_APPR_HOLD, 0}},
};

constexpr size_t kMaxLine = 8192;
constexpr size_t kMaxText = 8;

std::string show(std::string_view s) {
    std::string out = nlohmann::json(std::string(s.substr(0, 40))).dump();
    return s.size() > 40 ? out + "..." : out;
}

// A whole field as a finite number, in the decimal form FlightGear prints:
// [sign] digits [. digits] [e [sign] digits]. Every finite value counts,
// subnormals and signed zeros too: a parked aircraft's airspeed decays
// through them. strtod reports underflow as ERANGE, which is no fault here;
// what overflows comes back infinite and is refused with NaN and the
// infinities.
bool number(std::string_view s, double& out) {
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    if (i != s.size()) return false;
    const std::string text(s);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool truth(std::string_view s, double& out) {
    if (s == "true") return out = 1, true;
    if (s == "false") return out = 0, true;
    if (!number(s, out)) return false;
    out = out != 0.0 ? 1 : 0;
    return true;
}

// Decimal digits of a whole number, most significant first, `n` of them.
bool digits_of(long v, int n, int base_max, uint32_t* d) {
    for (int i = n - 1; i >= 0; --i) {
        d[i] = static_cast<uint32_t>(v % 10);
        if (d[i] > static_cast<uint32_t>(base_max)) return false;
        v /= 10;
    }
    return v == 0;
}

// Hundredths of a frequency: 118.025 counts as 11802 (the display's .02).
// The nudge keeps 111.6999969 (a value once held in single precision) at
// 111.70.
long hundredths(double mhz) { return static_cast<long>(host::trunc_i64(mhz * 100 + 1e-3)); }
long tenths(double khz) { return static_cast<long>(host::trunc_i64(khz * 10 + 1e-3)); }

// Converts one field for one row; false with `what` when it cannot be used.
bool convert(const Row& r, std::string_view f, Value& v, std::string& what) {
    if (r.conv == C::Text) {
        if (f.size() > kMaxText) return what = "identifier too long " + show(f), false;
        for (char c : f)
            if (c < 0x21 || c > 0x7E) return what = "not a printable identifier " + show(f), false;
        v.is_text = true;
        v.text = std::string(f);
        return true;
    }
    if (r.conv == C::LockIs || r.conv == C::LockAny) {
        for (char c : f)
            if (c < 0x21 || c > 0x7E) return what = "not a lock name " + show(f), false;
        v.number = r.conv == C::LockAny ? !f.empty() : f == r.text;
        return true;
    }
    double x = 0;
    if (r.conv == C::Flag || r.conv == C::ToFrom || r.conv == C::MarkerIs) {
        if (!truth(f, x)) return what = "not a flag " + show(f), false;
        if (r.conv == C::Flag) v.number = x;
        if (r.conv == C::ToFrom) v.number = x != 0 ? 1 : -1;
        if (r.conv == C::MarkerIs) v.number = x != 0 ? r.factor : 0;
        return true;
    }
    if (!number(f, x)) return what = "not a number " + show(f), false;
    if (r.conv == C::Squawk) {
        uint32_t d[4];
        if (x != std::floor(x) || x < 0 || x > 7777 || !digits_of(static_cast<long>(x), 4, 7, d))
            return what = "not a transponder code " + show(f), false;
        v.number = (d[0] << 12) | (d[1] << 8) | (d[2] << 4) | d[3];
        return true;
    }
    if (!(x >= r.lo && x <= r.hi)) return what = "out of range " + show(f), false;
    switch (r.conv) {
        case C::Bcd: {
            uint32_t d[4];
            digits_of(hundredths(x) - 10000, 4, 9, d);
            v.number = (d[0] << 12) | (d[1] << 8) | (d[2] << 4) | d[3];
            return true;
        }
        case C::AdfLow:
        case C::AdfHigh: {
            uint32_t d[5];  // thousands, hundreds, tens, units, tenths
            digits_of(tenths(x), 5, 9, d);
            v.number = r.conv == C::AdfLow ? (d[1] << 8) | (d[2] << 4) | d[3] : (d[0] << 8) | d[4];
            return true;
        }
        default:
            v.number = x * r.factor + r.offset;
            return true;
    }
}

struct Layout {
    std::vector<std::string> columns;            // time first
    std::vector<size_t> column_of_row;           // by row
    std::vector<std::string> sent;
    std::vector<size_t> sent_column;             // column of each sent property
    Layout() {
        columns.push_back(kTimeNode);
        for (const Row& r : kTable) {
            const auto it = std::find(columns.begin(), columns.end(), r.node);
            column_of_row.push_back(static_cast<size_t>(it - columns.begin()));
            if (it == columns.end()) columns.push_back(r.node);
        }
        for (const char* s : kSent) {
            sent.push_back(s);
            sent_column.push_back(static_cast<size_t>(std::find(columns.begin(), columns.end(), s) - columns.begin()));
        }
    }
};

const Layout& layout() {
    static const Layout l;
    return l;
}

std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// --- back to FlightGear

std::string fixed(double v, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

std::string bcd_mhz(int32_t raw) {
    const uint32_t u = static_cast<uint32_t>(raw);
    const uint32_t d[4] = {(u >> 12) & 15u, (u >> 8) & 15u, (u >> 4) & 15u, u & 15u};
    int khz = static_cast<int>(d[2] * 100 + d[3] * 10);
    if (d[3] == 2 || d[3] == 7) khz += 5;  // 25 kHz channels shown as .x2 and .x7
    return fixed(100 + d[0] * 10 + d[1] + khz / 1000.0, 3);
}

std::string adf_khz(const Host& host) {
    const uint32_t a = static_cast<uint32_t>(host.integer(ADF_ACTIVE_HUNDREDS_TENS_UNITS));
    const uint32_t b = static_cast<uint32_t>(host.integer(ADF_ACTIVE_THOUSANDS_TENTHS));
    const double khz = ((b >> 8) & 15u) * 1000 + ((a >> 8) & 15u) * 100 + ((a >> 4) & 15u) * 10 + (a & 15u) +
                       (b & 15u) / 10.0;
    return fixed(khz, 1);
}

std::string squawk(int32_t raw) {
    const uint32_t u = static_cast<uint32_t>(raw);
    return std::to_string(((u >> 12) & 7u) * 1000 + ((u >> 8) & 7u) * 100 + ((u >> 4) & 7u) * 10 + (u & 7u));
}

bool on(const Host& host, uint32_t var) { return host.real(var) != 0.0; }

// The generic autopilot's locks from the panel's modes. A mode button
// alone engages the autopilot, as FlightGear knows no autopilot without a
// lock; AP DISC (or AP ENG off) releases every lock. A lock of FlightGear's
// own that the panel has no button for stays; AP ENG with no mode selected
// engages the wing leveller and the vertical-speed hold.
std::string mode_lock(const Host& host, bool ap_changed, const std::string& last, const char* mode_a, bool a,
                      const char* mode_b, bool b, const char* basic) {
    if (ap_changed && !on(host, AP_ENGAGED)) return "";
    if (a) return mode_a;
    if (b) return mode_b;
    if (last == mode_a || last == mode_b) return on(host, AP_ENGAGED) ? basic : "";
    if (!last.empty()) return last;
    return ap_changed ? basic : "";
}

std::string encode(const Host& host, const std::string& node, const std::set<uint32_t>& changed,
                   const std::string& last) {
    const bool ap_changed = changed.count(AP_ENGAGED) != 0;
    if (node == "/autopilot/locks/heading")
        return mode_lock(host, ap_changed, last, "nav1-hold", on(host, AP_APPR_HOLD) || on(host, AP_NAV_HOLD),
                         "dg-heading-hold", on(host, AP_HDG_HOLD), "wing-leveler");
    if (node == "/autopilot/locks/altitude")
        return mode_lock(host, ap_changed, last, "gs1-hold", on(host, AP_APPR_HOLD), "altitude-hold",
                         on(host, AP_ALT_HOLD), "vertical-speed-hold");
    if (node == "/autopilot/locks/speed")
        return on(host, AP_SPEED_HOLD) ? (last.empty() ? "speed-with-throttle" : last) : "";
    if (node == "/instrumentation/adf/frequencies/selected-khz") return adf_khz(host);
    for (const Row& r : kTable) {
        if (node != r.node) continue;
        if (r.conv == C::Bcd) return bcd_mhz(host.integer(r.var));
        if (r.conv == C::Squawk) return squawk(host.integer(r.var));
        return fixed((host.real(r.var) - r.offset) / r.factor, 3);
    }
    return "";
}

}  // namespace

const Row* table(size_t* count) {
    *count = sizeof kTable / sizeof kTable[0];
    return kTable;
}

const std::vector<std::string>& columns() { return layout().columns; }
const std::vector<std::string>& sent_columns() { return layout().sent; }

Reading read_line(std::string_view line) {
    Reading out;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() > kMaxLine) return out.error = "line longer than " + std::to_string(kMaxLine) + " bytes", out;
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return out.error = "not a line of text", out;
    const std::vector<std::string_view> f = split(line);
    const Layout& l = layout();
    if (f.size() != l.columns.size())
        return out.error = "expected " + std::to_string(l.columns.size()) + " fields, got " + std::to_string(f.size()),
               out;
    out.parsed = true;
    for (auto s : f) out.fields.emplace_back(s);
    if (!number(f[0], out.time) || out.time < 0) {
        out.problems.push_back({0, f[0].empty() ? "missing" : "not a time in seconds " + show(f[0])});
        out.time = NAN;
    }
    // Rows that share a variable (markers, the autopilot's locks) combine:
    // the largest value stands.
    size_t count = 0;
    const Row* rows = table(&count);
    for (size_t i = 0; i < count; ++i) {
        const Row& r = rows[i];
        const size_t col = l.column_of_row[i];
        Value v;
        std::string what;
        if (f[col].empty() && r.conv != C::Text && r.conv != C::LockIs && r.conv != C::LockAny) {
            if (out.absent.empty() || out.absent.back() != col) out.absent.push_back(col);
            continue;
        }
        if (!convert(r, f[col], v, what)) {
            // One problem per field, however many rows read it.
            if (out.problems.empty() || out.problems.back().column != col) out.problems.push_back({col, what});
            continue;
        }
        auto [it, added] = out.values.emplace(r.var, v);
        if (!added && !v.is_text) it->second.number = std::max(it->second.number, v.number);
    }
    return out;
}

void apply(Host& host, const std::map<uint32_t, Value>& values, const std::set<uint32_t>& skip) {
    if (skip.empty()) return set_simvars(host, values);
    std::map<uint32_t, Value> some = values;
    for (uint32_t var : skip) some.erase(var);
    set_simvars(host, some);
}

std::vector<uint32_t> sent_vars_of_key(uint32_t key) {
    const KeyRow* k = find_key(key);
    if (!k) return {};
    std::vector<uint32_t> vars;
    switch (k->effect) {
        case KeyEffect::AdfBase:
        case KeyEffect::AdfHundreds:
        case KeyEffect::AdfTens:
        case KeyEffect::AdfUnits:
        case KeyEffect::AdfTenths:
            vars = {ADF_ACTIVE_HUNDREDS_TENS_UNITS, ADF_ACTIVE_THOUSANDS_TENTHS};
            break;
        case KeyEffect::Baro:
        case KeyEffect::BaroStandard:
            vars = {BARO_HPA, BARO_INHG};
            break;
        default:
            if (k->var) vars.push_back(k->var);
            if (k->other) vars.push_back(k->other);
    }
    // Only what a sent property carries.
    std::vector<uint32_t> out;
    const Layout& l = layout();
    for (uint32_t v : vars)
        for (size_t i = 0; i < sizeof kTable / sizeof kTable[0]; ++i)
            if (kTable[i].var == v &&
                std::find(l.sent.begin(), l.sent.end(), kTable[i].node) != l.sent.end() &&
                std::find(out.begin(), out.end(), v) == out.end())
                out.push_back(v);
    return out;
}

std::string send_line(const Host& host, const std::set<uint32_t>& changed, const std::vector<std::string>& last) {
    const Layout& l = layout();
    std::string line;
    for (size_t s = 0; s < l.sent.size(); ++s) {
        const std::string& node = l.sent[s];
        const size_t col = l.sent_column[s];
        bool mine = col >= last.size();
        for (size_t i = 0; i < sizeof kTable / sizeof kTable[0] && !mine; ++i)
            if (l.column_of_row[i] == col && changed.count(kTable[i].var)) mine = true;
        // A lock also follows the modes that decide it beyond its own rows.
        for (const LockModes& m : kLockModes)
            if (node == m.node)
                for (uint32_t v : m.vars) mine = mine || changed.count(v);
        const std::string previous = col < last.size() ? last[col] : "";
        // An empty number would be taken as 0: send the cockpit's own.
        if (previous.empty() && node.rfind("/autopilot/locks/", 0) != 0) mine = true;
        if (s) line += ',';
        line += mine ? encode(host, node, changed, previous) : previous;
    }
    return line + "\n";
}

}  // namespace sim::flightgear
