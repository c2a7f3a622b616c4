// AP: the autopilot flight control panel.
#include <initializer_list>

#include "host/num.h"
#include "host/services.h"
#include "host/simvars.h"
#include "module/common.h"
#include "module/gauges.h"

namespace {

using module::G_AP;

// The twelve buttons with a press light, in the order of their day pictures
// (chain indexes 13 to 24).
enum Button { FD, SPEED, HDG, MACH, APPR, BC, ALT, AP_ENG, NAV, YD, VNAV, AP_DISC, BUTTONS };

// Button shown by each lit picture, chain indexes 25 to 36.
constexpr Button kLitOrder[BUTTONS] = {FD, SPEED, MACH, HDG, APPR, BC, ALT, AP_ENG, NAV, YD, VNAV, AP_DISC};

int32_t ap_activ_vnav = 0;
int32_t ap_speed_mach = 0;
int32_t ap_show_hdg = 0;
float press_time[BUTTONS] = {};
float press_lit[BUTTONS] = {};
float heading_knob_time = 0;
int32_t speed_step = 0;
int32_t altitude_step = 0;
int32_t first_draw = 0;
int32_t vnav_active_read = 0;

Element* root() { return module::chain_root(G_AP); }

void load_steps() {
    speed_step = host::trunc_i32(host::sv_get(116));
    altitude_step = host::trunc_i32(host::sv_get(109));
}

void switch_pictures() {
    const bool lit = module::switch_appearance(root());
    for (int i = 13; i <= 24; ++i) lit ? module::element_hide(root(), i) : module::element_show(root(), i);
    for (int i = 25; i <= 36; ++i) lit ? module::element_show(root(), i) : module::element_hide(root(), i);
}

void pre_update() {
    host::named_set("fmcVRX640_ap_vnav", static_cast<double>(ap_activ_vnav));
    vnav_active_read = host::trunc_i32(host::named_get("fmcVRX640_vnav_active"));
    module::read_time_of_day();
    for (uint32_t id : {10u, 45u, 279u, 604u}) host::sv_refresh(id);
    switch_pictures();
    const double clock = host::sv_val(604);
    ap_show_hdg = static_cast<double>(heading_knob_time) + 5.0 > clock ? 1 : 0;
    for (int b = 0; b < BUTTONS; ++b) press_lit[b] = module::press_light(press_time[b], clock);
    if (vnav_active_read == 0) ap_activ_vnav = 0;
    load_steps();
}

}  // namespace

extern "C" {

void ap_callback(GaugeHeader*, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_INSTALL:
            host::publish(&ap_activ_vnav, "ap_activ_vnav");
            host::publish(&ap_speed_mach, "ap_speed_mach");
            host::publish(&ap_show_hdg, "ap_show_hdg");
            break;
        case PANEL_SERVICE_PRE_INITIALIZE:
            load_steps();
            host::named_register("fmcVRX640_ap_vnav");
            host::named_register("fmcVRX640_vnav_active");
            host::named_register("hora_del_dia");
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            pre_update();
            break;
        case PANEL_SERVICE_PRE_DRAW:
            if (!first_draw) {
                ap_speed_mach = 0;
                first_draw = 1;
            }
            break;
        case PANEL_SERVICE_PRE_KILL:
            host::unpublish("ap_activ_vnav");
            host::unpublish("ap_speed_mach");
            host::unpublish("ap_show_hdg");
            break;
        case PANEL_SERVICE_CONNECT_TO_WINDOW:
            module::write_back_time_of_day();
            break;
        default:
            break;
    }
}

double ap_light_icon(Element* element) {
    const int i = module::chain_index(root(), element);
    if (i >= 13 && i <= 24) return press_lit[i - 13];
    if (i >= 25 && i <= 36) return press_lit[kLitOrder[i - 25]];
    return 0.0;
}

double ap_vnav_icon(Element*) { return static_cast<double>(ap_activ_vnav); }

double ap_wheel_moving(Element*) {
    const double v = host::sv_val(120);
    return (v >= -4000.0 && v <= 4000.0) ? -v : 0.0;
}

MouseRect ap_mouse[] = {
    {MOUSE_PARENT, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_PARENT_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
};

}  // extern "C"
