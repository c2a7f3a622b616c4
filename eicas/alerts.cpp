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
    const double right = sv_get(host::SPOILER_RIGHT);
    return right + sv_get(host::SPOILER_LEFT);
}

double mean_thrust_command() {
    const double left = sv_get(host::ENG1_THRUST_COMMAND);
    return (left + sv_get(host::ENG2_THRUST_COMMAND)) / 2;
}

float gear_sum() {
    const double right = sv_get(host::GEAR_RIGHT);
    const double left = sv_get(host::GEAR_LEFT);
    return to_f32(right + left + sv_get(host::GEAR_CENTRE));
}

double tank_difference() {
    const double right = sv_get(host::FUEL_RIGHT_GAL);
    return std::fabs(right - sv_get(host::FUEL_LEFT_GAL));
}

bool ice_without_anti_ice() {
    return sv_get(host::STRUCTURAL_ICE) > 0 && zero(sv_get(host::ANTI_ICE));
}

struct Alert {
    const char* text;
    bool (*shown)();
};

// Pressures in pounds per square foot as the host gives them: 3312 is
// 23 psi, 720 is 5 psi, 28800 is 200 psi.
constexpr Alert kWarnings[] = {
    {"L FIRE", [] { return nonzero(sv_get(host::ENG1_FIRE)); }},
    {"R FIRE", [] { return nonzero(sv_get(host::ENG2_FIRE)); }},
    {"APU FIRE DET", [] { return nonzero(sv_get(host::APU_FIRE)); }},
    {"L OIL PRESS LOW", [] { return sv_get(host::ENG1_OIL_PRESS_PSF) < 3312; }},
    {"R OIL PRESS LOW", [] { return sv_get(host::ENG2_OIL_PRESS_PSF) < 3312; }},
};

constexpr Alert kCautions[] = {
    {"L FUEL PRESS LOW", [] { return sv_get(host::FUEL_PRESS_LEFT_PSF) < 720; }},
    {"R FUEL PRESS LOW", [] { return sv_get(host::FUEL_PRESS_RIGHT_PSF) < 720; }},
    // Spoilers out with high thrust, and spoilers out in flight with flaps:
    // two tests, so both holding shows the message twice.
    {"SPOILERS EXT", [] { return spoilers() > 0 && mean_thrust_command() > 0.82; }},
    {"SPOILERS EXT",
     [] {
         return spoilers() > 0 && zero(sv_get(host::ON_GROUND)) && sv_get(host::FLAP_ANGLE_DEG) > 3;
     }},
    // Gear up low and not climbing, or gear down climbing away.
    {"GEAR",
     [] {
         return gear_sum() == 0 && sv_get(host::HEIGHT_AGL_M) < 457.2 &&
                sv_get(host::VERTICAL_SPEED_FPS) <= 0;
     }},
    {"GEAR",
     [] {
         return gear_sum() > 0 && sv_get(host::HEIGHT_AGL_M) > 100 &&
                sv_get(host::VERTICAL_SPEED_FPS) > 1.666;
     }},
    {"L FUEL QTY LOW", [] { return sv_get(host::FUEL_LEFT_GAL) < 40; }},
    {"R FUEL QTY LOW", [] { return sv_get(host::FUEL_RIGHT_GAL) < 40; }},
    {"FUEL IMBALANCE", [] { return tank_difference() > 74.6; }},
    {"FUEL XFLO", [] { return host::sv_geti(host::FUEL_CROSSFLOW) != 0; }},
    {"L GEN FAIL", [] { return zero(sv_get(host::GEN1_ON)); }},
    {"R GEN FAIL", [] { return zero(sv_get(host::GEN2_ON)); }},
    {"L ICE DETECTED", ice_without_anti_ice},
    {"R ICE DETECTED", ice_without_anti_ice},
};

constexpr Alert kAdvisories[] = {
    {"BRAKE ACUM PRESS", [] { return sv_get(host::BRAKE_ACCUMULATOR_PSF) < 28800; }},
    {"L ENG VIB MON", [] { return sv_get(host::ENG1_VIBRATION) > 4; }},
    {"R ENG VIB MON", [] { return sv_get(host::ENG2_VIBRATION) > 4; }},
    {"L STBY PUMP ON", [] { return nonzero(sv_get(host::STANDBY_HYD_PUMP_LEFT)); }},
    {"R STBY PUMP ON", [] { return nonzero(sv_get(host::STANDBY_HYD_PUMP_RIGHT)); }},
    {"L HYD PUMP LOW", [] { return sv_get(host::HYD1_PRESS_PSF) < 28800; }},
    {"R HYD PUMP LOW", [] { return sv_get(host::HYD2_PRESS_PSF) < 28800; }},
    {"AUTOSPLR ARMED", [] { return nonzero(sv_get(host::SPOILERS_ARMED)); }},
    {"ENTRY DOOR", [] { return nonzero(sv_get(host::ENTRY_DOOR_OPEN)); }},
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
