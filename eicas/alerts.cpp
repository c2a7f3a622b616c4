// EIC crew alerting list on the primary page: warnings, cautions and
// advisories in a fixed order of priority, rebuilt from the sim variables
// every frame. A message that is not active takes no line.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "eicas/eicas.h"
#include "host/num.h"
#include "host/simvars.h"

namespace eicas {

namespace {

using host::sv_get;

// A value that is not a number counts as non-zero (and so not as zero).
bool nonzero(double v) { return v != 0.0; }
bool zero(double v) { return v == 0.0; }

double spoilers() {
    const double right = sv_get(327);
    return right + sv_get(326);
}

double mean_thrust_command() {
    const double left = sv_get(558);
    return (left + sv_get(568)) / 2;
}

float gear_sum() {
    const double right = sv_get(334);
    const double left = sv_get(333);
    return to_f32(right + left + sv_get(332));
}

double tank_difference() {
    const double right = sv_get(303);
    return std::fabs(right - sv_get(304));
}

bool ice_without_anti_ice() { return sv_get(962) > 0 && zero(sv_get(905)); }

struct Alert {
    const char* text;
    bool (*shown)();
};

// Pressures in pounds per square foot as the host gives them: 3312 is
// 23 psi, 720 is 5 psi, 28800 is 200 psi.
constexpr Alert kWarnings[] = {
    {"L FIRE", [] { return nonzero(sv_get(887)); }},
    {"R FIRE", [] { return nonzero(sv_get(888)); }},
    {"APU FIRE DET", [] { return nonzero(sv_get(980)); }},
    {"L OIL PRESS LOW", [] { return sv_get(418) < 3312; }},
    {"R OIL PRESS LOW", [] { return sv_get(457) < 3312; }},
};

constexpr Alert kCautions[] = {
    {"L FUEL PRESS LOW", [] { return sv_get(899) < 720; }},
    {"R FUEL PRESS LOW", [] { return sv_get(900) < 720; }},
    // Spoilers out with high thrust, and spoilers out in flight with flaps:
    // two tests, so both holding shows the message twice.
    {"SPOILERS EXT", [] { return spoilers() > 0 && mean_thrust_command() > 0.82; }},
    {"SPOILERS EXT", [] { return spoilers() > 0 && zero(sv_get(60)) && sv_get(907) > 3; }},
    // Gear up low and not climbing, or gear down climbing away.
    {"GEAR", [] { return gear_sum() == 0 && sv_get(614) < 457.2 && sv_get(556) <= 0; }},
    {"GEAR", [] { return gear_sum() > 0 && sv_get(614) > 100 && sv_get(556) > 1.666; }},
    {"L FUEL QTY LOW", [] { return sv_get(304) < 40; }},
    {"R FUEL QTY LOW", [] { return sv_get(303) < 40; }},
    {"FUEL IMBALANCE", [] { return tank_difference() > 74.6; }},
    {"FUEL XFLO", [] { return host::sv_geti(308) != 0; }},
    {"L GEN FAIL", [] { return zero(sv_get(566)); }},
    {"R GEN FAIL", [] { return zero(sv_get(576)); }},
    {"L ICE DETECTED", ice_without_anti_ice},
    {"R ICE DETECTED", ice_without_anti_ice},
};

constexpr Alert kAdvisories[] = {
    {"BRAKE ACUM PRESS", [] { return sv_get(939) < 28800; }},
    {"L ENG VIB MON", [] { return sv_get(642) > 4; }},
    {"R ENG VIB MON", [] { return sv_get(661) > 4; }},
    {"L STBY PUMP ON", [] { return nonzero(sv_get(891)); }},
    {"R STBY PUMP ON", [] { return nonzero(sv_get(892)); }},
    {"L HYD PUMP LOW", [] { return sv_get(732) < 28800; }},
    {"R HYD PUMP LOW", [] { return sv_get(734) < 28800; }},
    {"AUTOSPLR ARMED", [] { return nonzero(sv_get(324)); }},
    {"ENTRY DOOR", [] { return nonzero(sv_get(868)); }},
};

struct AlertList {
    Frame& f;
    int32_t x;
    float y;  // running line top, advanced by 0.035 H per drawn line

    template <size_t N>
    void group(const Alert (&alerts)[N], draw::COLORREF colour) {
        text_colour(f, colour);
        for (const Alert& a : alerts) {
            if (!a.shown()) continue;
            put_text(f, a.text, x, Across::Left, host::trunc_i32(y));
            y = static_cast<float>(y + 0.035 * f.H);
        }
    }
};

}  // namespace

void crew_alerts(Frame& f) {
    use_font(f, f.small_font);
    AlertList list{f, host::trunc_i32(0.62 * f.W), static_cast<float>(0.01 * f.H)};
    list.group(kWarnings, TEXT_RED);
    list.group(kCautions, TEXT_AMBER);
    list.group(kAdvisories, TEXT_WHITE);
}

}  // namespace eicas
