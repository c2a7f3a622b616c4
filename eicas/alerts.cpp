// EIC crew alerting list on the primary page: warnings, cautions and
// advisories in a fixed order of priority, tested afresh every frame when
// the inputs are read. A message that is not active takes no line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "eicas/eicas.h"
#include "host/num.h"

namespace eicas {

namespace {

// A value that is not a number counts as non-zero (and so not as zero).
bool nonzero(double v) { return v != 0.0; }
bool zero(double v) { return v == 0.0; }

double spoilers(Inputs& in) {
    const double right = in.look(host::SPOILER_RIGHT);
    return right + in.look(host::SPOILER_LEFT);
}

double mean_thrust_command(Inputs& in) {
    const double left = in.look(host::ENG1_THRUST_COMMAND);
    return (left + in.look(host::ENG2_THRUST_COMMAND)) / 2;
}

float gear_sum(Inputs& in) {
    const double right = in.look(host::GEAR_RIGHT);
    const double left = in.look(host::GEAR_LEFT);
    return to_f32(right + left + in.look(host::GEAR_CENTRE));
}

double tank_difference(Inputs& in) {
    const double right = in.look(host::FUEL_RIGHT_GAL);
    return std::fabs(right - in.look(host::FUEL_LEFT_GAL));
}

bool ice_without_anti_ice(Inputs& in) {
    return in.look(host::STRUCTURAL_ICE) > 0 && zero(in.look(host::ANTI_ICE));
}

// Each test looks up what it needs as it goes: a test cut short by && or ||
// asks for no more.
struct Alert {
    const char* text;
    bool (*shown)(Inputs& in);
};

// Pressures in pounds per square foot as the host gives them: 3312 is
// 23 psi, 720 is 5 psi, 28800 is 200 psi.
constexpr Alert kWarnings[] = {
    {"L FIRE", [](Inputs& in) { return nonzero(in.look(host::ENG1_FIRE)); }},
    {"R FIRE", [](Inputs& in) { return nonzero(in.look(host::ENG2_FIRE)); }},
    {"APU FIRE DET", [](Inputs& in) { return nonzero(in.look(host::APU_FIRE)); }},
    {"L OIL PRESS LOW", [](Inputs& in) { return in.look(host::ENG1_OIL_PRESS_PSF) < 3312; }},
    {"R OIL PRESS LOW", [](Inputs& in) { return in.look(host::ENG2_OIL_PRESS_PSF) < 3312; }},
};

constexpr Alert kCautions[] = {
    {"L FUEL PRESS LOW", [](Inputs& in) { return in.look(host::FUEL_PRESS_LEFT_PSF) < 720; }},
    {"R FUEL PRESS LOW", [](Inputs& in) { return in.look(host::FUEL_PRESS_RIGHT_PSF) < 720; }},
    // Spoilers out with high thrust, and spoilers out in flight with flaps:
    // two tests, so both holding shows the message twice.
    {"SPOILERS EXT", [](Inputs& in) { return spoilers(in) > 0 && mean_thrust_command(in) > 0.82; }},
    {"SPOILERS EXT",
     [](Inputs& in) {
         return spoilers(in) > 0 && zero(in.look(host::ON_GROUND)) && in.look(host::FLAP_ANGLE_DEG) > 3;
     }},
    // Gear up low and not climbing, or gear down climbing away.
    {"GEAR",
     [](Inputs& in) {
         return gear_sum(in) == 0 && in.look(host::HEIGHT_AGL_M) < 457.2 &&
                in.look(host::VERTICAL_SPEED_FPS) <= 0;
     }},
    {"GEAR",
     [](Inputs& in) {
         return gear_sum(in) > 0 && in.look(host::HEIGHT_AGL_M) > 100 &&
                in.look(host::VERTICAL_SPEED_FPS) > 1.666;
     }},
    {"L FUEL QTY LOW", [](Inputs& in) { return in.look(host::FUEL_LEFT_GAL) < 40; }},
    {"R FUEL QTY LOW", [](Inputs& in) { return in.look(host::FUEL_RIGHT_GAL) < 40; }},
    {"FUEL IMBALANCE", [](Inputs& in) { return tank_difference(in) > 74.6; }},
    {"FUEL XFLO", [](Inputs& in) { return in.look_int(host::FUEL_CROSSFLOW) != 0; }},
    {"L GEN FAIL", [](Inputs& in) { return zero(in.look(host::GEN1_ON)); }},
    {"R GEN FAIL", [](Inputs& in) { return zero(in.look(host::GEN2_ON)); }},
    {"L ICE DETECTED", ice_without_anti_ice},
    {"R ICE DETECTED", ice_without_anti_ice},
};

constexpr Alert kAdvisories[] = {
    {"BRAKE ACUM PRESS", [](Inputs& in) { return in.look(host::BRAKE_ACCUMULATOR_PSF) < 28800; }},
    {"L ENG VIB MON", [](Inputs& in) { return in.look(host::ENG1_VIBRATION) > 4; }},
    {"R ENG VIB MON", [](Inputs& in) { return in.look(host::ENG2_VIBRATION) > 4; }},
    {"L STBY PUMP ON", [](Inputs& in) { return nonzero(in.look(host::STANDBY_HYD_PUMP_LEFT)); }},
    {"R STBY PUMP ON", [](Inputs& in) { return nonzero(in.look(host::STANDBY_HYD_PUMP_RIGHT)); }},
    {"L HYD PUMP LOW", [](Inputs& in) { return in.look(host::HYD1_PRESS_PSF) < 28800; }},
    {"R HYD PUMP LOW", [](Inputs& in) { return in.look(host::HYD2_PRESS_PSF) < 28800; }},
    {"AUTOSPLR ARMED", [](Inputs& in) { return nonzero(in.look(host::SPOILERS_ARMED)); }},
    {"ENTRY DOOR", [](Inputs& in) { return nonzero(in.look(host::ENTRY_DOOR_OPEN)); }},
};

static_assert(std::size(kWarnings) + std::size(kCautions) + std::size(kAdvisories) == ALERT_COUNT);

// The alerts in order, one `alert_shown` flag each.
struct AlertList {
    Frame& f;
    int32_t x;
    float y;     // running line top, advanced by 0.035 H per drawn line
    int k = 0;   // the group's first flag

    template <size_t N>
    void group(const Alert (&alerts)[N], draw::COLORREF colour) {
        text_colour(f, colour);
        for (const Alert& a : alerts) {
            if (!f.in.alert_shown[k++]) continue;
            put_text(f, a.text, x, Across::Left, host::trunc_i32(y));
            y = static_cast<float>(y + 0.035 * f.H);
        }
    }
};

template <size_t N>
void test_group(Inputs& in, const Alert (&alerts)[N], int& k) {
    for (const Alert& a : alerts) in.alert_shown[k++] = a.shown(in);
}

}  // namespace

void read_crew_alerts(Inputs& in) {
    int k = 0;
    test_group(in, kWarnings, k);
    test_group(in, kCautions, k);
    test_group(in, kAdvisories, k);
}

void crew_alerts(Frame& f) {
    use_font(f, f.small_font);
    AlertList list{f, host::trunc_i32(0.62 * f.W), static_cast<float>(0.01 * f.H)};
    list.group(kWarnings, TEXT_RED);
    list.group(kCautions, TEXT_AMBER);
    list.group(kAdvisories, TEXT_WHITE);
}

}  // namespace eicas
