// PFD inputs: the one place that asks the host for what a frame shows. The
// pre-draw part looks each variable up once, in the order of the layers that
// use it, and only on the branches that use it.
#include "host/inputs.h"
#include "host/num.h"
#include "host/services.h"
#include "host/simvars.h"
#include "host/units.h"
#include "pfd/pfd.h"

namespace pfd {
namespace {

using host::sv_get;

// Any nonzero value counts as on, negative ones included.
bool on(uint32_t id) { return sv_get(id) != 0; }

// With the flight director off, fd_pitch and fd_bank are left as they were in `in`, so check fd_on
// before using them.
void read_attitude(Inputs& in) {
    in.pitch = sv_get(host::PITCH_DEG);
    in.bank = sv_get(host::BANK_DEG);
    in.fd_on = on(host::FD_ON);
    if (in.fd_on) {
        in.fd_pitch = sv_get(host::FD_PITCH_DEG);
        in.fd_bank = sv_get(host::FD_BANK_DEG);
    }
    in.slip = sv_get(host::SLIP_SKID);
}

// The list's formula is defined only for weights above 40000 (at 40000 it
// divides by zero, below it the unsigned differences wrap), so with any
// other weight (including NaN or negative) there is no list.
void read_speed_tape(Inputs& in) {
    in.ias = sv_get(host::IAS_KT);
    in.vmo_raw = sv_get(host::VMO_KT_X128);
    in.on_ground = sv_get(host::ON_GROUND);
    in.takeoff_list = false;
    if (in.on_ground == 0) return;
    // Both weights are cut to whole numbers before the test: 40000.9 becomes 40000 and gives no
    // list, so each difference passed on below is at least 1.
    const int32_t total = host::trunc_i32(host::named_get("serv_ac_peso_total"));
    const int32_t maximum = host::trunc_i32(host::named_get("serv_ac_peso_max"));
    in.takeoff_list = total > 40000 && maximum > 40000;
    if (!in.takeoff_list) return;
    in.altitude = sv_get(host::ALTITUDE_FT);
    in.flap_angle = sv_get(host::FLAP_ANGLE_DEG);
    // A total of 52000 is passed as 12000. The test above has already ruled out a wrap in the
    // unsigned subtraction.
    compute_takeoff_speeds(in, static_cast<uint32_t>(total) - 40000u,
                           static_cast<uint32_t>(maximum) - 40000u);
}

void read_tapes(Inputs& in) {
    // When there is a takeoff list, read_speed_tape has already stored the altitude, and asking
    // again would break the one lookup per frame. This must therefore run after it.
    if (!in.takeoff_list) in.altitude = sv_get(host::ALTITUDE_FT);
    in.ap_speed = sv_get(host::AP_SPEED_KT);
    in.height_agl_m = sv_get(host::HEIGHT_AGL_M);
    in.ap_altitude = sv_get(host::AP_ALTITUDE_FT);
}

void read_annunciations(Inputs& in, const host::PubInt& vnav) {
    in.ap_engaged = on(host::AP_ENGAGED);
    in.gps_nav = on(host::GPS_DRIVES_NAV);
    // The published vnav value is consulted only once the autopilot is engaged and GPS drives the
    // navigation.
    in.vnav = in.ap_engaged && in.gps_nav && vnav.get() != 0;
    if (in.vnav) in.vertical_speed_fps = sv_get(host::VERTICAL_SPEED_FPS);
    in.speed_hold = on(host::AP_SPEED_HOLD);
    in.mach_hold = on(host::AP_MACH_HOLD);
    in.heading_hold = on(host::AP_HDG_HOLD);
    in.nav_hold = on(host::AP_NAV_HOLD);
    in.yaw_damper = on(host::YAW_DAMPER);
    in.altitude_hold = on(host::AP_ALT_HOLD);
    in.back_course = on(host::AP_BC_HOLD);
    in.approach = on(host::AP_APPR_HOLD);
}

void read_deviation_and_readouts(Inputs& in) {
    in.nav1_deviation = sv_get(host::NAV1_COURSE_DEVIATION);
    in.nav1_signal = sv_get(host::NAV1_SIGNAL);
    // Without a signal the flag is not looked up, and the deviation keeps its old value.
    in.glide_slope = in.nav1_signal != 0 && on(host::GLIDE_SLOPE_FLAG);
    if (in.glide_slope) in.glide_slope_deviation = sv_get(host::NAV1_GLIDE_SLOPE_DEVIATION);
    if (in.mach_hold) in.ap_mach = sv_get(host::AP_MACH);
    // baro_units comes from read_update_inputs. Only the pressure in the chosen unit is refreshed;
    // the other field may be stale.
    if (in.baro_units != 0)
        in.baro_hpa = sv_get(host::BARO_HPA);
    else
        in.baro_inhg = sv_get(host::BARO_INHG);
    in.mach_raw = sv_get(host::MACH_X20480);
    in.heading_readout = sv_get(host::HEADING_READOUT_DEG);
}

void read_lower(Inputs& in) {
    in.heading = sv_get(host::HEADING_DEG);
    in.ap_heading = sv_get(host::AP_HEADING_DEG);
    if (in.gps_nav) {
        in.desired_track_rad = sv_get(host::GPS_DESIRED_TRACK_RAD);
    } else {
        in.nav1_course = sv_get(host::NAV1_COURSE_DEG);
        in.nav1_flags = host::sv_geti(host::NAV1_FLAGS);
        // With bit 0x80 set, to_from is not refreshed.
        if ((in.nav1_flags & 0x80) == 0) in.to_from = sv_get(host::NAV1_TO_FROM);
    }
    in.marker = sv_get(host::MARKER_BEACON);
    if (!in.gps_nav) {
        if (in.nav1_signal > 0) {
            in.nav1_dme = sv_get(host::NAV1_DME_NM);
            in.nav1_ident = host::sv_text(host::NAV1_IDENT);
        }
    } else {
        in.wp_distance_m = sv_get(host::GPS_WP_DISTANCE_M);
        // At a distance of 0 or less, wp_ident keeps its previous text.
        if (in.wp_distance_m > 0) in.wp_ident = host::sv_text(host::GPS_WP_IDENT);
    }
    in.nav2_signal = sv_get(host::NAV2_SIGNAL);
    if (in.nav2_signal > 0) {
        in.nav2_dme = sv_get(host::NAV2_DME_NM);
        in.nav2_ident = host::sv_text(host::NAV2_IDENT);
    }
    in.ap_vs_fpm = sv_get(host::AP_VS_FPM);
    // The counterpart of the lookup in read_annunciations: whichever way vnav falls, the vertical
    // speed is read exactly once.
    if (!in.vnav) in.vertical_speed_fps = sv_get(host::VERTICAL_SPEED_FPS);
}

}  // namespace

void read_update_inputs(Inputs& in, const host::PubUInt& dh, const host::PubInt& baro) {
    sample_speed_trend(in);
    // Metres become nautical miles, so 1852 m is stored as about 1.
    in.cross_track_nm = to_f32(host::sv_val(host::GPS_CROSS_TRACK_M) * host::NM_PER_METRE);
    in.decision_height = to_f32(dh.get());
    in.baro_units = baro.get();
}

// The order matters beyond the lookups: later steps branch on takeoff_list, mach_hold, gps_nav,
// vnav and nav1_signal, which earlier ones set. Moving a step ahead of its source would make it
// branch on an old value.
void read_inputs(Inputs& in, const host::PubInt& vnav) {
    read_attitude(in);
    read_speed_tape(in);
    read_tapes(in);
    read_annunciations(in, vnav);
    read_deviation_and_readouts(in);
    read_lower(in);
}

}  // namespace pfd
