/*
 * Links the panels to FlightGear both ways: a line of comma-separated property values becomes raw
 * sim variables, and key presses become property settings. One table pairs properties with
 * variables, conversions and ranges, and the column order derived from it is the order a line's
 * fields must have. read_line converts row by row and leaves values that need several properties
 * to derive at the end; apply passes the result to the host. Variables a line says nothing about
 * get their no-data form through absent_vars and absent_value. Autopilot modes are lock names
 * stepped by next_locks, while other keys go through sets_for_key, which reads the host.
 */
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
// 144 square inches make a square foot, so 40 psi becomes 5760 in the raw form.
constexpr double PSI_TO_PSF = 144;
// FlightGear's needles run from -1 to 1, so half deflection gives 63.5. The glide-slope row uses
// the negative of this to turn the direction round.
constexpr double CDI = 127;        // full-scale needle units

// FlightGear property -> sim variable, with the conversion to the raw form
// of the catalogue. Flight-state variables FlightGear gives no value for are
// absent while the link receives (see kClasses).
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
    {"/instrumentation/nav[0]/from-flag", NAV1_TO_FROM, C::Input, 1, 0, 0, 1, "from"},
    {"/instrumentation/nav[0]/nav-id", NAV1_IDENT, C::Text},
    // FlightGear's bearing to the station (true), less the true heading: the
    // relative bearing, while the station is received.
    {"/instrumentation/nav[0]/heading-deg", NAV1_BEARING_DEG, C::Input, 1, 0, -360, 360, "nav1-brg"},
    {"/orientation/heading-deg", NAV1_BEARING_DEG, C::Input, 1, 0, -360, 360, "hdg-true"},
    {"/orientation/heading-deg", NAV2_BEARING_DEG, C::Input, 1, 0, -360, 360, "hdg-true"},
    // The DME distance only while FlightGear's DME receives a station.
    {"/instrumentation/dme/indicated-distance-nm", NAV1_DME_NM, C::Input, 1, 0, 0, 500, "dme-nm"},
    {"/instrumentation/dme/in-range", NAV1_DME_NM, C::Input, 1, 0, 0, 1, "dme-in"},
    // NAV 2
    {"/instrumentation/nav[1]/frequencies/selected-mhz", NAV2_ACTIVE, C::Bcd, 1, 0, 100, 199.995},
    {"/instrumentation/nav[1]/frequencies/standby-mhz", NAV2_STANDBY, C::Bcd, 1, 0, 100, 199.995},
    {"/instrumentation/nav[1]/in-range", NAV2_SIGNAL, C::Flag},
    {"/instrumentation/nav[1]/nav-id", NAV2_IDENT, C::Text},
    {"/instrumentation/nav[1]/heading-deg", NAV2_BEARING_DEG, C::Input, 1, 0, -360, 360, "nav2-brg"},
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
    {"/surface-positions/flap-pos-norm", FLAP_ANGLE_DEG, C::Input, 1, 0, 0, 1, "flap"},
    {"/controls/gear/brake-parking", PARKING_BRAKE, C::Linear, 1, 0, 0, 1},
    {"/controls/gear/brake-left", BRAKE_LEFT, C::Linear, 32767, 0, 0, 1},
    {"/controls/gear/brake-right", BRAKE_RIGHT, C::Linear, 32767, 0, 0, 1},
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
    {"/engines/engine[0]/fuel-flow_pph", ENG1_FUEL_FLOW_PPH, C::Linear, 1, 0, 0, 100000},
    {"/engines/engine[1]/fuel-flow_pph", ENG2_FUEL_FLOW_PPH, C::Linear, 1, 0, 0, 100000},
    // YASim's jets give gallons an hour only: pounds at the profile's fuel weight.
    {"/engines/engine[0]/fuel-flow-gph", ENG1_FUEL_FLOW_PPH, C::Input, 1, 0, 0, 20000, "ff0-gph"},
    {"/engines/engine[1]/fuel-flow-gph", ENG2_FUEL_FLOW_PPH, C::Input, 1, 0, 0, 20000, "ff1-gph"},
    {"/controls/engines/engine[0]/throttle", ENG1_THRUST_COMMAND, C::Linear, 1, 0, -1, 1},
    {"/controls/engines/engine[1]/throttle", ENG2_THRUST_COMMAND, C::Linear, 1, 0, -1, 1},
    // An aircraft with one engine among alternatives (the c172p's 160 and
    // 180 hp engines) names the one it flies; the other is no second engine.
    {"/controls/engines/active-engine", ENG2_N1, C::Input, 1, 0, -1, 63, "active-engine"},
    // Fuel: FlightGear's pounds, held as gallons of the profile's fuel weight
    // so that the tanks times 306 give FlightGear's pounds back.
    {"/consumables/fuel/total-fuel-lbs", FUEL_TOTAL_LB, C::Linear, 1, 0, 0, 200000},
    {"/consumables/fuel/tank[0]/level-lbs", FUEL_LEFT_GAL, C::Input, 1, 0, 0, 200000, "tank0"},
    {"/consumables/fuel/tank[1]/level-lbs", FUEL_RIGHT_GAL, C::Input, 1, 0, 0, 200000, "tank1"},
    {"/consumables/fuel/tank[2]/level-lbs", FUEL_CENTRE_GAL, C::Input, 1, 0, 0, 200000, "tank2"},
    // Lights
    {"/controls/lighting/nav-lights", NAV_LIGHTS, C::Flag},
    {"/controls/lighting/beacon", BEACON_LIGHTS, C::Flag},
    {"/controls/lighting/strobe", STROBE_LIGHTS, C::Flag},
    {"/controls/lighting/taxi-light", TAXI_LIGHTS, C::Flag},
    {"/controls/lighting/landing-lights", LANDING_LIGHTS, C::Flag},
};

// What the panels may set in FlightGear.
const char* const kSent[] = {
    "/autopilot/settings/heading-bug-deg",
    "/autopilot/settings/target-altitude-ft",
    "/autopilot/settings/target-speed-kt",
    "/autopilot/settings/vertical-speed-fpm",
    "/instrumentation/nav[0]/radials/selected-deg",
    kHeadingLock,
    kAltitudeLock,
    kSpeedLock,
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

using K = Kind;
// 273.15 K times 1.8. A plain 0 here would read as absolute zero once the display converts it. The
// pressures below are psi times 144, for example 23 * 144 = 3312, because the raw form is pounds
// per square foot.
constexpr double kZeroC = 491.67;     // degrees Rankine: reads 0 C, no temperature at all
constexpr double kNoAlertPsf = 3312;  // 23 psi: the lowest oil pressure that raises no warning
constexpr double kPumpPsf = 28800;    // 200 psi: the lowest hydraulic and brake pressure without a message
constexpr double kFuelPsf = 720;      // 5 psi: the lowest fuel pressure without a caution

// Every catalogue variable by kind, with the absent form of each flight
// state: the displays' own no-data form where they have one (dashes for a
// DME out of 0..999, an empty summary, no FMS data), else a value that
// shows nothing happening and raises no message.
const VarClass kClasses[] = {
    {UTC_HOURS, K::FlightState, 0, "00 hours"},
    {UTC_MINUTES, K::FlightState, 0, "00 minutes"},
    {PANEL_LIGHTS, K::FlightState, 0, "panel lights off (day pictures)"},
    {STROBE_LIGHTS, K::FlightState, 0, "off"},
    {LANDING_LIGHTS, K::FlightState, 0, "off"},
    {ADF_ACTIVE_HUNDREDS_TENS_UNITS, K::FlightState, 0, "0000.0"},
    {ADF_ACTIVE_THOUSANDS_TENTHS, K::FlightState, 0, "0000.0"},
    {ADF_IDENT, K::FlightState, 0, "no identifier"},
    {ADF_SIGNAL, K::FlightState, 0, "no station: dashes"},
    {COM1_ACTIVE, K::FlightState, 0, "100.00"},
    {NAV1_ACTIVE, K::FlightState, 0, "100.00"},
    {NAV2_ACTIVE, K::FlightState, 0, "100.00"},
    {NAV1_DME_NM, K::FlightState, -1, "\"- - -\" (a distance outside 0 to 999)"},
    {NAV2_DME_NM, K::FlightState, -1, "\"- - -\" (a distance outside 0 to 999)"},
    {TRANSPONDER_CODE, K::FlightState, 0, "0000"},
    {ADF_BEARING_DEG, K::FlightState, 90, "needle parked at 90 degrees, as FlightGear parks it"},
    {NAV1_COURSE_DEVIATION, K::FlightState, 0, "centred"},
    {NAV1_GLIDE_SLOPE_DEVIATION, K::FlightState, 0, "centred"},
    {GLIDE_SLOPE_FLAG, K::FlightState, 0, "no glide-slope pointer"},
    {NAV1_COURSE_DEG, K::FlightState, 0, "course 000"},
    {NAV1_FLAGS, K::FlightState, 0, "no flags"},
    {NAV1_IDENT, K::FlightState, 0, "no identifier"},
    {NAV1_SIGNAL, K::FlightState, 0, "no signal: dashes"},
    {NAV2_IDENT, K::FlightState, 0, "no identifier"},
    {NAV2_SIGNAL, K::FlightState, 0, "no signal: dashes"},
    {NAV2_BEARING_DEG, K::FlightState, 90, "pointer parked at 90 degrees (the display always draws it)"},
    {ON_GROUND, K::FlightState, 0, "in the air"},
    {IAS_KT, K::FlightState, 0, "0 kt"},
    {VMO_KT_X128, K::Constant, 0, ""},
    {MACH_X20480, K::FlightState, 0, "Mach 0"},
    {SLIP_SKID, K::FlightState, 0, "centred"},
    {ALTITUDE_FT, K::FlightState, 0, "0 ft"},
    {BARO_HPA, K::FlightState, 1013.25, "standard"},
    {BARO_INHG, K::FlightState, 29.92, "standard"},
    {PITCH_DEG, K::FlightState, 0, "level"},
    {BANK_DEG, K::FlightState, 0, "level"},
    {HEADING_DEG, K::FlightState, 0, "000"},
    {HEADING_READOUT_DEG, K::FlightState, 0, "000"},
    {AP_ENGAGED, K::FlightState, 0, "lamp off"},
    {AP_NAV_HOLD, K::FlightState, 0, "lamp off"},
    {AP_HDG_HOLD, K::FlightState, 0, "lamp off"},
    {AP_HEADING_DEG, K::FlightState, 0, "000, as FlightGear reads a property it has not set"},
    {AP_ALT_HOLD, K::FlightState, 0, "lamp off"},
    {AP_ALTITUDE_FT, K::FlightState, 0, "0 ft, as FlightGear reads a property it has not set"},
    {AP_APPR_HOLD, K::FlightState, 0, "lamp off"},
    {AP_BC_HOLD, K::FlightState, 0, "lamp off (the generic autopilot has no back course)"},
    {YAW_DAMPER, K::FlightState, 0, "lamp off (no yaw damper)"},
    {AP_SPEED_HOLD, K::FlightState, 0, "lamp off"},
    {AP_SPEED_KT, K::FlightState, 0, "0 kt, as FlightGear reads a property it has not set"},
    {AP_MACH_HOLD, K::FlightState, 0, "lamp off (no Mach hold)"},
    {AP_MACH, K::FlightState, 0, "Mach 0"},
    {AP_VS_FPM, K::FlightState, 0, "0 fpm, as FlightGear reads a property it has not set"},
    {PANEL_POWER_OFF, K::FlightState, 0, "powered"},
    {FUEL_RIGHT_GAL, K::FlightState, 0, "0 lb"},
    {FUEL_LEFT_GAL, K::FlightState, 0, "0 lb"},
    {FUEL_CENTRE_GAL, K::FlightState, 0, "0 lb"},
    {FUEL_LB_PER_GAL, K::Constant, 0, ""},
    {FUEL_CROSSFLOW, K::FlightState, 0, "closed"},
    {BRAKE_LEFT, K::FlightState, 0, "released"},
    {BRAKE_RIGHT, K::FlightState, 0, "released"},
    {PARKING_BRAKE, K::FlightState, 0, "released"},
    {SPOILERS_ARMED, K::FlightState, 0, "not armed"},
    {SPOILER_LEFT, K::FlightState, 0, "retracted"},
    {SPOILER_RIGHT, K::FlightState, 0, "retracted"},
    {FLAP_HANDLE, K::FlightState, 0, "up"},
    {GEAR_CENTRE, K::FlightState, 0, "no gear summary (all three 0)"},
    {GEAR_LEFT, K::FlightState, 0, "no gear summary (all three 0)"},
    {GEAR_RIGHT, K::FlightState, 0, "no gear summary (all three 0)"},
    {SAT_C, K::FlightState, 0, "0 C"},
    {WIND_SPEED_KT, K::FlightState, 0, "calm"},
    {WIND_FROM_DEG, K::FlightState, 0, "calm"},
    {TAT_C_X256, K::FlightState, 0, "0 C"},
    {MARKER_BEACON, K::FlightState, 0, "none"},
    {BEACON_LIGHTS, K::FlightState, 0, "off"},
    {TAXI_LIGHTS, K::FlightState, 0, "off"},
    {ENG1_OIL_TEMP_R, K::FlightState, kZeroC, "0 C"},
    {ENG1_OIL_PRESS_PSF, K::FlightState, kNoAlertPsf, "23 psi, no warning"},
    {ENG1_FUEL_FLOW_PPH, K::FlightState, 0, "0 pph"},
    {ENG2_OIL_TEMP_R, K::FlightState, kZeroC, "0 C"},
    {ENG2_OIL_PRESS_PSF, K::FlightState, kNoAlertPsf, "23 psi, no warning"},
    {ENG2_FUEL_FLOW_PPH, K::FlightState, 0, "0 pph"},
    {NAV1_BEARING_DEG, K::FlightState, 0, "course direct leaves the course alone"},
    {VERTICAL_SPEED_FPS, K::FlightState, 0, "level"},
    {ENG1_THRUST_COMMAND, K::FlightState, 0, "chevron at 0"},
    {GEN1_ON, K::FlightState, 1, "no generator message"},
    {ENG1_EGT_R, K::FlightState, kZeroC, "0 C"},
    {ENG2_THRUST_COMMAND, K::FlightState, 0, "chevron at 0"},
    {GEN2_ON, K::FlightState, 1, "no generator message"},
    {ENG2_EGT_R, K::FlightState, kZeroC, "0 C"},
    {SIM_CLOCK_S, K::Cockpit, 0, ""},
    {HEIGHT_AGL_M, K::FlightState, 0, "0 ft"},
    {COM1_STANDBY, K::FlightState, 0, "100.00"},
    {NAV_LIGHTS, K::FlightState, 0, "off"},
    {LOGO_LIGHTS, K::FlightState, 0, "off"},
    {WING_LIGHTS, K::FlightState, 0, "off"},
    {RECOGNITION_LIGHTS, K::FlightState, 0, "off"},
    {ENG1_N1, K::FlightState, 0, "0.0"},
    {ENG1_N2, K::FlightState, 0, "0.0"},
    {ENG1_ITT_R, K::FlightState, kZeroC, "0 C"},
    {ENG1_VIBRATION, K::FlightState, 0, "0.0"},
    {ENG2_N1, K::FlightState, 0, "0.0"},
    {ENG2_N2, K::FlightState, 0, "0.0"},
    {ENG2_ITT_R, K::FlightState, kZeroC, "0 C"},
    {ENG2_VIBRATION, K::FlightState, 0, "0.0"},
    {HYD1_PRESS_PSF, K::FlightState, kPumpPsf, "200 psi, no message"},
    {HYD1_QUANTITY, K::FlightState, 0, "0"},
    {HYD2_PRESS_PSF, K::FlightState, kPumpPsf, "200 psi, no message"},
    {HYD2_QUANTITY, K::FlightState, 0, "0"},
    {HYD3_PRESS_PSF, K::FlightState, kPumpPsf, "200 psi, no message"},
    {HYD3_QUANTITY, K::FlightState, 0, "0"},
    {DISPLAY_POWER, K::Cockpit, 0, ""},
    {ELEVATOR, K::FlightState, 0, "neutral"},
    {ELEVATOR_TRIM_RAD, K::FlightState, 0, "neutral"},
    {AILERON, K::FlightState, 0, "neutral"},
    {AILERON_TRIM_RAD, K::FlightState, 0, "neutral"},
    {RUDDER, K::FlightState, 0, "neutral"},
    {RUDDER_TRIM_RAD, K::FlightState, 0, "neutral"},
    {FUEL_TOTAL_LB, K::FlightState, 0, "0 lb"},
    {FD_ON, K::FlightState, 0, "no flight director (FD has no effect)"},
    {FD_PITCH_DEG, K::FlightState, 0, "no command"},
    {FD_BANK_DEG, K::FlightState, 0, "no command"},
    {GROUND_SPEED_MS, K::FlightState, 0, "0 kt"},
    {GPS_WP_DISTANCE_M, K::FlightState, 0, "no FMS data: dashes"},
    {GPS_CROSS_TRACK_M, K::FlightState, 0, "no FMS data: dashes"},
    {GPS_DESIRED_TRACK_RAD, K::FlightState, 0, "no FMS data: dashes"},
    {GPS_WP_IDENT, K::FlightState, 0, "no FMS data: dashes"},
    {GPS_DRIVES_NAV, K::Cockpit, 0, ""},
    {NAV1_TO_FROM, K::FlightState, 0, "no TO/FROM mark"},
    {ENTRY_DOOR_OPEN, K::FlightState, 0, "closed"},
    {COM2_ACTIVE, K::FlightState, 0, "100.00"},
    {COM2_STANDBY, K::FlightState, 0, "100.00"},
    {NAV1_STANDBY, K::FlightState, 0, "100.00"},
    {NAV2_STANDBY, K::FlightState, 0, "100.00"},
    {COM1_SELECTED, K::Cockpit, 0, ""},
    {COM2_SELECTED, K::Cockpit, 0, ""},
    {COM_BOTH_SELECTED, K::Cockpit, 0, ""},
    {NAV1_AUDIO, K::Cockpit, 0, ""},
    {NAV2_AUDIO, K::Cockpit, 0, ""},
    {DME_AUDIO, K::Cockpit, 0, ""},
    {ADF_AUDIO, K::Cockpit, 0, ""},
    {MARKER_AUDIO, K::Cockpit, 0, ""},
    {ENG1_FIRE, K::FlightState, 0, "no fire"},
    {ENG2_FIRE, K::FlightState, 0, "no fire"},
    {STANDBY_HYD_PUMP_LEFT, K::FlightState, 0, "off"},
    {STANDBY_HYD_PUMP_RIGHT, K::FlightState, 0, "off"},
    {FUEL_PRESS_LEFT_PSF, K::FlightState, kFuelPsf, "5 psi, no caution"},
    {FUEL_PRESS_RIGHT_PSF, K::FlightState, kFuelPsf, "5 psi, no caution"},
    {ANTI_ICE, K::FlightState, 0, "off"},
    {FLAP_ANGLE_DEG, K::FlightState, 0, "0 degrees"},
    {BRAKE_ACCUMULATOR_PSF, K::FlightState, kPumpPsf, "200 psi, no message"},
    {BLEED_MODE, K::FlightState, 0, "AUTO"},
    {STRUCTURAL_ICE, K::FlightState, 0, "no ice"},
    {APU_SPEED, K::FlightState, 0, "APU off"},
    {APU_FUEL_VALVE, K::FlightState, 0, "closed"},
    {APU_FIRE, K::FlightState, 0, "no fire"},
    {CABIN_ALTITUDE_FT, K::FlightState, 0, "0 ft"},
    {CABIN_CLIMB_FPS, K::FlightState, 0, "0"},
    {CABIN_DIFFERENTIAL_PSI, K::FlightState, 0, "0"},
    {NO_SMOKING_SIGN, K::FlightState, 1, "no memo"},
    {SEAT_BELT_SIGN, K::FlightState, 1, "no memo"},
};

// Counted after the line ending has been stripped.
constexpr size_t kMaxLine = 8192;
constexpr size_t kMaxText = 8;

// Quotes a field for a problem message, cut to 40 bytes so that a long field cannot flood it. The
// JSON dump escapes quotes and backslashes, and it throws on text that is not valid UTF-8. Fields
// from read_line are printable ASCII by then, so neither their bytes nor the cut can cause that.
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
    // The form is checked by hand before strtod sees it, because strtod alone would also take
    // leading blanks, hexadecimal, "inf" and "nan". `out` is written only on success, which truth
    // and convert count on.
    size_t i = 0;
    auto digits = [&] {
        // Moves `i` past a run of digits and returns how many there were, so that the caller can
        // tell an empty run from a real one.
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
    // One digit on either side of the point is enough: "5." and ".5" pass, while "", "-" and "."
    // are refused.
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
        if (digits() == 0) return false;
    }
    if (i != s.size()) return false;
    // The view points into the middle of a line and has no terminating zero, which strtod needs,
    // hence the copy.
    const std::string text(s);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Takes the words FlightGear prints for a boolean as well as any number, and gives exactly 0 or 1:
// "0.5" counts as 1 and "-0" as 0. On failure `out` keeps its old value.
bool truth(std::string_view s, double& out) {
    if (s == "true") return out = 1, true;
    if (s == "false") return out = 0, true;
    if (!number(s, out)) return false;
    out = out != 0.0 ? 1 : 0;
    return true;
}

// Decimal digits of a whole number, most significant first, `n` of them.
bool digits_of(long v, int n, int base_max, uint32_t* d) {
    // Fills from the last digit backwards: 1200 with n = 4 gives 1, 2, 0, 0. A digit above
    // base_max stops it, so 1280 fails with base_max 7, and `d` is then only partly filled.
    // Whatever is left of v at the end means that the number had more than n digits.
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
// The same nudge as in hundredths: a product that lands a hair under the whole number, such as
// 3502.9999999, still counts as 3503.
long tenths(double khz) { return static_cast<long>(host::trunc_i64(khz * 10 + 1e-3)); }

// Converts one field for one row; false with `what` when it cannot be used.
bool convert(const Row& r, std::string_view f, Value& v, std::string& what) {
    // An empty identifier passes and means that no station is named. The lower limit of 0x21 keeps
    // spaces out as well.
    if (r.conv == C::Text) {
        if (f.size() > kMaxText) return what = "identifier too long " + show(f), false;
        for (char c : f)
            if (c < 0x21 || c > 0x7E) return what = "not a printable identifier " + show(f), false;
        v.is_text = true;
        v.text = std::string(f);
        return true;
    }
    // Only the spelling is checked, not whether the lock is known. An empty name is valid and
    // gives 0 in both forms, which is how a released lock turns its lamp off; an unknown name
    // still counts as engaged for LockAny.
    if (r.conv == C::LockIs || r.conv == C::LockAny) {
        for (char c : f)
            if (c < 0x21 || c > 0x7E) return what = "not a lock name " + show(f), false;
        v.number = r.conv == C::LockAny ? !f.empty() : f == r.text;
        return true;
    }
    double x = 0;
    // These rows return before the range test, so their lo and hi play no part. For a marker the
    // factor column is the number of the beacon: the middle marker gives 2 when lit and 0
    // otherwise, and read_line merges the three rows.
    if (r.conv == C::Flag || r.conv == C::ToFrom || r.conv == C::MarkerIs) {
        if (!truth(f, x)) return what = "not a flag " + show(f), false;
        if (r.conv == C::Flag) v.number = x;
        if (r.conv == C::ToFrom) v.number = x != 0 ? 1 : 0;
        if (r.conv == C::MarkerIs) v.number = x != 0 ? r.factor : 0;
        return true;
    }
    // Some inputs are booleans, such as the DME's in-range and the from flag. The words must be
    // caught here because number() refuses them; a boolean printed as 0 or 1 takes the numeric
    // path below.
    if (r.conv == C::Input && (f == "true" || f == "false")) {
        v.number = f == "true";
        return true;
    }
    if (!number(f, x)) return what = "not a number " + show(f), false;
    // The code is read as a decimal number but must consist of four octal digits. 1200 becomes
    // 0x1200, one digit to each four bits; a short 123 becomes 0x0123, since leading zeros may be
    // lost in print.
    if (r.conv == C::Squawk) {
        uint32_t d[4];
        if (x != std::floor(x) || x < 0 || x > 7777 || !digits_of(static_cast<long>(x), 4, 7, d))
            return what = "not a transponder code " + show(f), false;
        v.number = (d[0] << 12) | (d[1] << 8) | (d[2] << 4) | d[3];
        return true;
    }
    // The limits are in FlightGear's units and are tested before the conversion. For Bcd and the
    // ADF forms they also keep the digit count within the arrays below.
    if (!(x >= r.lo && x <= r.hi)) return what = "out of range " + show(f), false;
    switch (r.conv) {
        // The leading 1 of the frequency is implied and not stored. 118.025 MHz gives 11802
        // hundredths, less 10000 is 1802, packed as 0x1802. The range of 100 to 199.995 keeps the
        // difference between 0 and 9999, so the result of digits_of needs no test.
        case C::Bcd: {
            uint32_t d[4];
            digits_of(hundredths(x) - 10000, 4, 9, d);
            v.number = (d[0] << 12) | (d[1] << 8) | (d[2] << 4) | d[3];
            return true;
        }
        // One frequency is spread over two variables, and each row keeps its own part. 1234.5 kHz
        // gives the digits 1, 2, 3, 4, 5: the low form is 0x234 and the high form 0x105, with the
        // thousands in bits 8 to 11 and the tenths in the lowest four. adf_khz puts them together
        // again.
        case C::AdfLow:
        case C::AdfHigh: {
            uint32_t d[5];  // thousands, hundreds, tens, units, tenths
            digits_of(tenths(x), 5, 9, d);
            v.number = r.conv == C::AdfLow ? (d[1] << 8) | (d[2] << 4) | d[3] : (d[0] << 8) | d[4];
            return true;
        }
        // Linear rows and numeric inputs. encode inverts this formula, so a change here needs the
        // same change there.
        default:
            v.number = x * r.factor + r.offset;
            return true;
    }
}

// The field order of a line, worked out from kTable. Each property gets one column however many
// rows read it: altimeter/setting-inhg feeds both BARO_INHG and BARO_HPA from column 4. Adding,
// removing or moving a row can therefore shift the columns, and the sending side has to follow.
struct Layout {
    std::vector<std::string> columns;            // time first
    std::vector<size_t> column_of_row;           // by row
    std::vector<std::string> sent;
    Layout() {
        columns.push_back(kTimeNode);
        for (const Row& r : kTable) {
            // For a new property the search ends at end(), whose distance from the start is the
            // index the push_back below will fill. The index must be taken before that push, which
            // may also invalidate `it`.
            const auto it = std::find(columns.begin(), columns.end(), r.node);
            column_of_row.push_back(static_cast<size_t>(it - columns.begin()));
            if (it == columns.end()) columns.push_back(r.node);
        }
        for (const char* s : kSent) sent.push_back(s);
    }
};

// Built at the first call and kept for the life of the program, so the references handed out by
// columns() and sent_properties() stay valid.
const Layout& layout() {
    static const Layout l;
    return l;
}

// Empty fields are kept: "a,,b" gives three fields and an empty line gives one. There is no
// quoting, so a comma inside a value would add a field and fail the count in read_line. The views
// point into the caller's line and must not outlive it.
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

// Undoes the Bcd conversion, restoring the implied 100 MHz and the third decimal that two digits
// cannot hold. 0x1802 gives 100 + 10 + 8 and 20 kHz, raised to 25, so "118.025" is sent; 0x1170
// gives "111.700".
std::string bcd_mhz(int32_t raw) {
    const uint32_t u = static_cast<uint32_t>(raw);
    const uint32_t d[4] = {(u >> 12) & 15u, (u >> 8) & 15u, (u >> 4) & 15u, u & 15u};
    int khz = static_cast<int>(d[2] * 100 + d[3] * 10);
    if (d[3] == 2 || d[3] == 7) khz += 5;  // 25 kHz channels shown as .x2 and .x7
    return fixed(100 + d[0] * 10 + d[1] + khz / 1000.0, 3);
}

// Joins the two variables that hold the digits: 0x234 and 0x105 give "1234.5". Both are needed
// even when a key changed only one of them, because FlightGear has a single property for the
// frequency.
std::string adf_khz(const Host& host) {
    const uint32_t a = static_cast<uint32_t>(host.integer(ADF_ACTIVE_HUNDREDS_TENS_UNITS));
    const uint32_t b = static_cast<uint32_t>(host.integer(ADF_ACTIVE_THOUSANDS_TENTHS));
    const double khz = ((b >> 8) & 15u) * 1000 + ((a >> 8) & 15u) * 100 + ((a >> 4) & 15u) * 10 + (a & 15u) +
                       (b & 15u) / 10.0;
    return fixed(khz, 1);
}

// Each digit is masked to three bits, so the result has octal digits only. The number is printed
// without leading zeros: 0x0123 gives "123", which convert reads back as 0x0123.
std::string squawk(int32_t raw) {
    const uint32_t u = static_cast<uint32_t>(raw);
    return std::to_string(((u >> 12) & 7u) * 1000 + ((u >> 8) & 7u) * 100 + ((u >> 4) & 7u) * 10 + (u & 7u));
}

// The first row that names the node decides which variable is read and how. For
// altimeter/setting-inhg that is BARO_INHG with a factor of 1; were the BARO_HPA row first, the
// value would come from the other variable. The ADF goes ahead of the loop because neither of its
// rows holds the whole frequency. A node that is not in the table gives an empty string.
std::string encode(const Host& host, const std::string& node) {
    if (node == "/instrumentation/adf/frequencies/selected-khz") return adf_khz(host);
    for (const Row& r : kTable) {
        if (node != r.node) continue;
        if (r.conv == C::Bcd) return bcd_mhz(host.integer(r.var));
        if (r.conv == C::Squawk) return squawk(host.integer(r.var));
        // The inverse of the linear conversion in convert: a raw value of x * factor + offset
        // gives x back, with three decimals.
        return fixed((host.real(r.var) - r.offset) / r.factor, 3);
    }
    return "";
}

// fmod keeps the sign of its first argument, so a negative remainder needs a turn added: -30 gives
// 330, and 370 gives 10.
double wrap360(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

// Interpolates between the profile's points, each a flap position and its angle, and holds the end
// angles outside them. The scan needs the positions in ascending order. With points (0, 0), (0.5,
// 20) and (1, 40), a position of 0.75 gives 20 + 20 * 0.25 / 0.5 = 30.
double flap_angle(const Profile& p, double pos) {
    if (p.flaps.empty()) return 0;
    if (pos <= p.flaps.front().first) return p.flaps.front().second;
    for (size_t i = 1; i < p.flaps.size(); ++i) {
        const auto& [x0, y0] = p.flaps[i - 1];
        const auto& [x1, y1] = p.flaps[i];
        // Two points at the same position would divide by zero, so the later one's angle is taken
        // instead.
        if (pos <= x1) return x1 > x0 ? y0 + (y1 - y0) * (pos - x0) / (x1 - x0) : y1;
    }
    return p.flaps.back().second;
}

// The values that take more than one property or the profile.
void derive(std::map<uint32_t, Value>& values, const std::map<std::string, double>& in, const Profile& profile) {
    // Null means that the field was empty or could not be used, which is different from an input
    // of 0.
    auto input = [&](const char* name) -> const double* {
        const auto it = in.find(name);
        return it == in.end() ? nullptr : &it->second;
    };
    // Replaces whatever a row may have stored for the variable.
    auto set = [&](uint32_t var, double v) {
        Value x;
        x.number = v;
        values[var] = x;
    };
    // Looks at the converted signal flag in `values`, so the flag's row must have been handled
    // already. A missing flag counts as no reception.
    auto received = [&](uint32_t signal) { return values.count(signal) && values.at(signal).number > 0; };
    // Without reception the distance is left out of `values` altogether, so absent_vars can report
    // it and the display can show its dashes rather than an old figure.
    const double* dme_in = input("dme-in");
    if (const double* nm = input("dme-nm"); nm && dme_in && *dme_in != 0) set(NAV1_DME_NM, *nm);
    // Station bearing less true heading: a station at 020 seen on a heading of 050 gives -30,
    // wrapped to 330.
    if (const double* hdg = input("hdg-true")) {
        if (const double* b = input("nav1-brg"); b && received(NAV1_SIGNAL)) set(NAV1_BEARING_DEG, wrap360(*b - *hdg));
        if (const double* b = input("nav2-brg"); b && received(NAV2_SIGNAL)) set(NAV2_BEARING_DEG, wrap360(*b - *hdg));
    }
    // The to-flag row has stored 1 or 0 by now. The from flag turns only a 0 into -1, so TO wins
    // if both are set, and nothing is stored if the to flag itself was unusable.
    if (const double* from = input("from"); from && *from != 0 && values.count(NAV1_TO_FROM) &&
                                            values.at(NAV1_TO_FROM).number == 0)
        set(NAV1_TO_FROM, -1);
    if (const double* pos = input("flap")) set(FLAP_ANGLE_DEG, flap_angle(profile, *pos));
    // Pounds divided by pounds per gallon: with a fuel weight of 6.7, 670 lb are stored as 100
    // gallons. Without a usable weight the tanks stay out of `values`.
    if (profile.fuel_lb_per_gal > 0 && std::isfinite(profile.fuel_lb_per_gal)) {
        const std::pair<const char*, uint32_t> tanks[] = {
            {"tank0", FUEL_LEFT_GAL}, {"tank1", FUEL_RIGHT_GAL}, {"tank2", FUEL_CENTRE_GAL}};
        for (const auto& [name, var] : tanks)
            if (const double* lb = input(name)) set(var, *lb / profile.fuel_lb_per_gal);
    }
    // Gallons an hour are only a fallback: a flow that came directly in pounds an hour stays as it
    // is. This must come before the engine step below, which may move or drop the right engine's
    // flow.
    if (profile.fuel_lb_per_gal > 0 && std::isfinite(profile.fuel_lb_per_gal)) {
        const std::pair<const char*, uint32_t> flows[] = {{"ff0-gph", ENG1_FUEL_FLOW_PPH}, {"ff1-gph", ENG2_FUEL_FLOW_PPH}};
        for (const auto& [name, var] : flows)
            if (const double* gph = input(name); gph && !values.count(var)) set(var, *gph * profile.fuel_lb_per_gal);
    }
    // One engine among alternatives: FlightGear's engine k is the left
    // engine, and there is no right engine.
    if (const double* active = input("active-engine"); active && *active >= 0) {
        // Pairs of the same reading on the left and the right engine. A reading added for both
        // engines belongs here too, or the unused engine would go on showing it.
        const std::pair<uint32_t, uint32_t> engines[] = {
            {ENG1_N1, ENG2_N1},
            {ENG1_N2, ENG2_N2},
            {ENG1_ITT_R, ENG2_ITT_R},
            {ENG1_VIBRATION, ENG2_VIBRATION},
            {ENG1_OIL_TEMP_R, ENG2_OIL_TEMP_R},
            {ENG1_OIL_PRESS_PSF, ENG2_OIL_PRESS_PSF},
            {ENG1_FUEL_FLOW_PPH, ENG2_FUEL_FLOW_PPH},
            {ENG1_EGT_R, ENG2_EGT_R},
            {ENG1_THRUST_COMMAND, ENG2_THRUST_COMMAND},
        };
        for (const auto& [left, right] : engines) {
            // With engine 1 active its readings move to the left. Where it gave no reading the
            // left one is erased, so that engine 0's figure does not stand in for it. The right
            // variable goes in any case, and absent_vars can then report it. An index of -1, or no
            // index at all, leaves both engines alone.
            if (*active == 1) {
                if (values.count(right))
                    values[left] = values[right];
                else
                    values.erase(left);
            }
            values.erase(right);
        }
    }
}

}  // namespace


// Points at static data: the caller does not own it, and `count` must not be null.
const Row* table(size_t* count) {
    *count = sizeof kTable / sizeof kTable[0];
    return kTable;
}

// Field i of a received line belongs to columns()[i], with the time at index 0.
const std::vector<std::string>& columns() { return layout().columns; }
const std::vector<std::string>& sent_properties() { return layout().sent; }

// Takes only the fuel weight from the host. A zero, negative or non-finite weight leaves the
// Profile's initial value, and the flap points stay as Profile sets them.
Profile profile_of(const Host& host) {
    Profile p;
    const double density = host.real(FUEL_LB_PER_GAL);
    if (std::isfinite(density) && density > 0) p.fuel_lb_per_gal = density;
    return p;
}

// A line fails as a whole only when its form is wrong: too long, not plain text, or the wrong
// number of fields. Then `error` is set and `parsed` keeps its initial value. Past that point a
// bad field costs only the variables that depend on it and is listed in `problems`, while the
// other fields still count.
Reading read_line(std::string_view line, const Profile& profile) {
    Reading out;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() > kMaxLine) return out.error = "line longer than " + std::to_string(kMaxLine) + " bytes", out;
    // Tabs and bytes above 0x7E are refused along with control characters. Text fields and
    // messages below can rely on printable ASCII.
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return out.error = "not a line of text", out;
    const std::vector<std::string_view> f = split(line);
    const Layout& l = layout();
    // Fields carry no names, so their number is the only sign that the sender uses the same
    // layout. A shifted field would otherwise land in the wrong variable.
    if (f.size() != l.columns.size())
        return out.error = "expected " + std::to_string(l.columns.size()) + " fields, got " + std::to_string(f.size()),
               out;
    out.parsed = true;
    for (auto s : f) out.fields.emplace_back(s);
    // A bad time is reported in column 0 and becomes NaN, but the rest of the line is still read.
    if (!number(f[0], out.time) || out.time < 0) {
        out.problems.push_back({0, f[0].empty() ? "missing" : "not a time in seconds " + show(f[0])});
        out.time = NAN;
    }
    // Rows that share a variable (markers, the autopilot's locks) combine:
    // the largest value stands.
    std::map<std::string, double> inputs;
    size_t count = 0;
    const Row* rows = table(&count);
    for (size_t i = 0; i < count; ++i) {
        const Row& r = rows[i];
        const size_t col = l.column_of_row[i];
        Value v;
        std::string what;
        // An empty field means that FlightGear has no such property, except for identifiers and
        // locks, where empty is a proper value. Comparing with the last entry is enough to list a
        // column once, because the rows that share a property stand next to each other in kTable.
        if (f[col].empty() && r.conv != C::Text && r.conv != C::LockIs && r.conv != C::LockAny) {
            if (out.absent.empty() || out.absent.back() != col) out.absent.push_back(col);
            continue;
        }
        if (!convert(r, f[col], v, what)) {
            // One problem per field, however many rows read it.
            if (out.problems.empty() || out.problems.back().column != col) out.problems.push_back({col, what});
            continue;
        }
        // An input is filed under the name in its text column and reaches a variable only through
        // derive. The variable named in the row still matters: absent_vars uses it to tell which
        // variable a bad field spoils.
        if (r.conv == C::Input) {
            inputs[r.text] = v.number;
            continue;
        }
        // With the outer and the middle marker both lit, 1 and 2 combine to 2. A heading lock that
        // is empty and an altitude lock that is set give 0 and 1, so AP_ENGAGED is 1. For text the
        // first row stands.
        auto [it, added] = out.values.emplace(r.var, v);
        if (!added && !v.is_text) it->second.number = std::max(it->second.number, v.number);
    }
    // Runs after the loop, since it needs the signal flags, the TO mark and the direct fuel flows
    // already in place.
    derive(out.values, inputs, profile);
    return out;
}

const VarClass* classes(size_t* count) {
    *count = sizeof kClasses / sizeof kClasses[0];
    return kClasses;
}

// Null for a variable that is not in the list; absent_value then falls back to 0.
const VarClass* class_of(uint32_t var) {
    for (const VarClass& c : kClasses)
        if (c.var == var) return &c;
    return nullptr;
}

// Lists the flight-state variables the line gave no value for. Those with a bad field behind them
// are left out, because a garbled value does not mean that FlightGear lacks it. Cockpit and
// Constant variables are not listed, so a line without them does not reset them.
std::vector<uint32_t> absent_vars(const Reading& r) {
    std::set<uint32_t> bad;
    const Layout& l = layout();
    for (const Problem& p : r.problems)
        for (size_t i = 0; i < sizeof kTable / sizeof kTable[0]; ++i)
            if (l.column_of_row[i] == p.column) bad.insert(kTable[i].var);
    std::vector<uint32_t> out;
    for (const VarClass& c : kClasses)
        if (c.kind == Kind::FlightState && !r.values.count(c.var) && !bad.count(c.var)) out.push_back(c.var);
    return out;
}

// Reads the course and the heading from the host as they stand at the call.
Value absent_value(uint32_t var, const Host& host) {
    return absent_value(var, host.real(NAV1_COURSE_DEG), host.real(HEADING_DEG));
}

// The NAV 1 bearing is worked out before the class list is consulted, whose plain 0 would turn the
// course. With course 090 and heading 030 it is 60, and course direct then turns by 60 - 90 + 30 =
// 0. Since it depends on both, it has to be worked out again when either changes. Text variables
// get an empty string.
Value absent_value(uint32_t var, double nav1_course_deg, double heading_deg) {
    Value v;
    const host::SimVarInfo* info = host::simvar_info(var);
    if (info && info->form == host::Form::Text) {
        v.is_text = true;
        return v;
    }
    // Course direct turns the course by this bearing less the course plus
    // the heading: with no station it turns it by nothing.
    if (var == NAV1_BEARING_DEG) return v.number = nav1_course_deg - heading_deg, v;
    const VarClass* c = class_of(var);
    v.number = c ? c->absent : 0;
    return v;
}

// Variables in `skip` keep what the host has now. The map is copied only when there is something
// to leave out.
void apply(Host& host, const std::map<uint32_t, Value>& values, const std::set<uint32_t>& skip) {
    if (skip.empty()) return set_simvars(host, values);
    std::map<uint32_t, Value> some = values;
    for (uint32_t var : skip) some.erase(var);
    set_simvars(host, some);
}

// Tells which variables a key changes that FlightGear must hear about. An unknown key, or one
// whose variables no sent property carries, gives an empty list.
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
            // Both halves, whichever digit the key turns, because the five digits travel as one
            // property.
            vars = {ADF_ACTIVE_HUNDREDS_TENS_UNITS, ADF_ACTIVE_THOUSANDS_TENTHS};
            break;
        case KeyEffect::Baro:
        case KeyEffect::BaroStandard:
            vars = {BARO_HPA, BARO_INHG};
            break;
        default:
            // Zero stands for no variable in these two fields.
            if (k->var) vars.push_back(k->var);
            if (k->other) vars.push_back(k->other);
    }
    // Only what a sent property carries.
    std::vector<uint32_t> out;
    // A variable stays if some row ties it to a sent property, and it is listed once. BARO_HPA and
    // BARO_INHG both pass through the same property; sets_for_key reduces them to one setting.
    const Layout& l = layout();
    for (uint32_t v : vars)
        for (size_t i = 0; i < sizeof kTable / sizeof kTable[0]; ++i)
            if (kTable[i].var == v &&
                std::find(l.sent.begin(), l.sent.end(), kTable[i].node) != l.sent.end() &&
                std::find(out.begin(), out.end(), v) == out.end())
                out.push_back(v);
    return out;
}

// Starts from the previous locks, so a lock whose field was bad keeps its last name. An empty
// field is taken over, as it means that the lock was released.
Locks locks_of(const Reading& r, const Locks& before) {
    Locks out = before;
    const Layout& l = layout();
    auto field = [&](const char* node, std::string& to) {
        const size_t col = static_cast<size_t>(std::find(l.columns.begin(), l.columns.end(), node) - l.columns.begin());
        // Covers a line that was refused, whose `fields` is empty, as well as a node that is not
        // among the columns.
        if (col >= r.fields.size()) return;
        for (const Problem& p : r.problems)
            if (p.column == col) return;
        to = r.fields[col];
    };
    field(kHeadingLock, out.heading);
    field(kAltitudeLock, out.altitude);
    field(kSpeedLock, out.speed);
    return out;
}

// Keys that act on the autopilot locks. sets_for_key sends nothing for them, because a lock
// property takes a name, while encode would print the lamp's number. A key handled in next_locks
// must be listed here too.
bool is_mode_key(uint32_t key) {
    switch (key) {
        case KEY_AP_TOGGLE:
        case KEY_AP_OFF:
        case KEY_HDG_HOLD:
        case KEY_NAV_HOLD:
        case KEY_APPR_HOLD:
        case KEY_ALT_HOLD:
        case KEY_AIRSPEED_HOLD:
            return true;
        default:
            return false;
    }
}

// The generic autopilot has no engage switch: a lock is the autopilot on.
// A mode button engages its lock; a mode switched off leaves the basic
// mode of its axis (wing leveller, vertical-speed hold) while the autopilot
// stays on; AP DISC releases the lateral and vertical locks (the speed is
// the throttle's). Leaving the approach leaves the glide slope.
Locks next_locks(uint32_t key, const Locks& now) {
    // The names that have a LockIs row must match kTable exactly, or their lamps stay dark. The
    // wing leveller and the vertical-speed hold have no such row: they light AP_ENGAGED through
    // LockAny and no mode lamp.
    constexpr const char* kHdg = "dg-heading-hold";
    constexpr const char* kNav = "nav1-hold";
    constexpr const char* kRoll = "wing-leveler";
    constexpr const char* kAlt = "altitude-hold";
    constexpr const char* kGs = "gs1-hold";
    constexpr const char* kVs = "vertical-speed-hold";
    // Decisions read `now` and changes go to `n`, so one press never acts on its own result. A key
    // that is not a mode key returns the locks unchanged.
    Locks n = now;
    // The speed lock does not count: with the speed alone held, AP_TOGGLE still engages the two
    // basic modes.
    const bool engaged = !now.heading.empty() || !now.altitude.empty();
    const bool appr = now.altitude == kGs;
    switch (key) {
        case KEY_AP_OFF:
            n.heading = n.altitude = "";
            break;
        case KEY_AP_TOGGLE:
            n.heading = engaged ? "" : kRoll;
            n.altitude = engaged ? "" : kVs;
            break;
        case KEY_HDG_HOLD:
            if (now.heading == kHdg) {
                n.heading = kRoll;
            } else {
                // Heading hold gives up the localizer, and the glide slope is of no use without
                // it, so an approach drops to vertical-speed hold. Any other altitude lock stays.
                n.heading = kHdg;
                if (appr) n.altitude = kVs;
            }
            break;
        case KEY_NAV_HOLD:
            if (appr)
                n.altitude = kVs;  // from the approach to the localiser alone
            else
                n.heading = now.heading == kNav ? kRoll : kNav;
            break;
        case KEY_APPR_HOLD:
            // Leaving the approach releases only the glide slope; the heading lock stays on
            // nav1-hold. Entering it sets both axes, whatever they held before.
            if (appr) {
                n.altitude = kVs;
            } else {
                n.heading = kNav;
                n.altitude = kGs;
            }
            break;
        case KEY_ALT_HOLD:
            n.altitude = now.altitude == kAlt ? kVs : kAlt;
            break;
        case KEY_AIRSPEED_HOLD:
            n.speed = now.speed.empty() ? "speed-with-throttle" : "";
            break;
        default:
            break;
    }
    return n;
}

// The variables that a line with these locks would give, made with the same rows and the same
// merging as read_line, so the lamps agree either way. nav1-hold with gs1-hold and no speed lock
// gives 1 for AP_NAV_HOLD, AP_APPR_HOLD and AP_ENGAGED, and 0 for AP_HDG_HOLD, AP_ALT_HOLD and
// AP_SPEED_HOLD.
std::map<uint32_t, Value> lock_values(const Locks& locks) {
    std::map<uint32_t, Value> out;
    for (const Row& r : kTable) {
        const std::string_view node = r.node;
        const std::string* lock = node == kHeadingLock    ? &locks.heading
                                  : node == kAltitudeLock ? &locks.altitude
                                  : node == kSpeedLock    ? &locks.speed
                                                          : nullptr;
        if (!lock) continue;
        Value v;
        std::string what;
        if (!convert(r, *lock, v, what)) continue;
        auto [it, added] = out.emplace(r.var, v);
        if (!added) it->second.number = std::max(it->second.number, v.number);
    }
    return out;
}

// Property and value pairs to send for a key that is not a mode key. The values come from the host
// as it stands at the call, so the key must already have taken effect there. A property appears
// once even when several variables lead to it: a baro key gives two variables but one altimeter
// setting.
std::vector<std::pair<std::string, std::string>> sets_for_key(const Host& host, uint32_t key) {
    std::vector<std::pair<std::string, std::string>> out;
    if (is_mode_key(key)) return out;
    const Layout& l = layout();
    for (uint32_t var : sent_vars_of_key(key))
        for (const Row& r : kTable) {
            const std::string node = r.node;
            if (r.var != var || std::find(l.sent.begin(), l.sent.end(), node) == l.sent.end()) continue;
            if (std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == node; }) == out.end())
                out.emplace_back(node, encode(host, node));
        }
    return out;
}

// One command line, ended with a carriage return and a line feed. An empty value, as a released
// lock has, also drops the space after the node.
std::string set_command(const std::string& node, const std::string& value) {
    return "set " + node + (value.empty() ? "" : " " + value) + "\r\n";
}

}  // namespace sim::flightgear
