// AP: the autopilot flight control panel — its element chain, mouse areas,
// callback and header.
#include <initializer_list>

#include "host/num.h"
#include "host/services.h"
#include "host/simvars.h"
#include "module/common.h"
#include "module/elements.h"
#include "module/gauges.h"
#include "panels/ap_controls.h"

namespace {

using namespace ap;  // the buttons' rows and the chain's indexes

int32_t ap_activ_vnav = 0;
int32_t ap_speed_mach = 0;
int32_t ap_show_hdg = 0;
module::PressLights<BUTTONS> lights;
float heading_knob_time = 0;
int32_t speed_step = 0;
int32_t altitude_step = 0;
int32_t first_draw = 0;
int32_t vnav_active_read = 0;

const host::Published kPublished[] = {{&ap_activ_vnav, "ap_activ_vnav"},
                                      {&ap_speed_mach, "ap_speed_mach"},
                                      {&ap_show_hdg, "ap_show_hdg"}};

// Course direct sends one key per degree; three angles of at most a turn
// each cannot add up to more, so anything larger is no bearing at all.
constexpr int32_t MAX_COURSE_DIRECT = 1080;

double HOST_CALL light_icon(Element* element);  // press lights of the twelve buttons
double HOST_CALL vnav_icon(Element* element);   // VNAV annunciator
double HOST_CALL wheel_moving(Element* element);

constexpr const FailureRecord* F = module::kFailure;

constexpr IconImage annunciator(int32_t x, int32_t y, uint32_t var) {
    return module::icon_var(8197, 2, x, y, var, IMAGE_FLAGS_BITMAP, F);
}

// Button pictures sit on their buttons; the AP DISC bar is the wide one.
constexpr IconImage button_picture(const ButtonRow& row, uint32_t resource) {
    return module::icon_cb(row.wide ? resource + WIDE_PICTURE_OFFSET : resource, 2, row.x, row.y, light_icon,
                           IMAGE_FLAGS_BITMAP, F);
}

struct Chain {
    StaticImage day, lit;
    IconImage annunciators[ANNUNCIATORS];
    IconImage day_buttons[BUTTONS], lit_buttons[BUTTONS];
    MovingImage wheel;
    StaticImage wheel_frame;
};

constexpr Chain elements_of_chain() {
    Chain c = {
        module::stat(8192, 0, 0),
        module::stat(8229, 0, 0, IMAGE_FLAGS_BITMAP, F),
        {
            module::icon_var(8197, 2, 33, 62, host::FD_ON),     // FD
            annunciator(220, 22, host::AP_SPEED_HOLD),          // SPEED
            annunciator(169, 22, host::AP_MACH_HOLD),           // MACH
            annunciator(322, 22, host::AP_HDG_HOLD),            // HDG
            annunciator(271, 22, host::AP_APPR_HOLD),           // APPR
            annunciator(271, 64, host::AP_BC_HOLD),             // B/C
            annunciator(425, 22, host::AP_ALT_HOLD),            // ALT
            annunciator(100, 22, host::AP_ENGAGED),             // AP ENG
            annunciator(373, 22, host::AP_NAV_HOLD),            // NAV
            annunciator(169, 62, host::YAW_DAMPER),             // YAW DAMPER
            module::icon_cb(8197, 2, 373, 64, vnav_icon, IMAGE_FLAGS_BITMAP, F),  // VNAV
        },
        {},
        {},
        // The vertical-speed wheel strip, and the frame over it.
        module::moving_y(8256, 475, 15, host::AP_VS_FPM, -4000.0, 4000.0, wheel_moving, nullptr),
        module::stat(8261, 475, 13, IMAGE_FLAGS_WHEEL_FRAME),
    };
    for (const ButtonRow& row : kButtons) {
        c.day_buttons[row.button] = button_picture(row, DAY_PICTURE);
        c.lit_buttons[row.lit_slot] = button_picture(row, LIT_PICTURE);
    }
    return c;
}

constinit Chain chain = elements_of_chain();

constinit module::Links<CHAIN_LENGTH> links = module::Links<CHAIN_LENGTH>()
    .add(DAY, chain.day)
    .add(LIT, chain.lit)
    .add(FIRST_ANNUNCIATOR, chain.annunciators)
    .add(FIRST_DAY_PICTURE, chain.day_buttons)
    .add(FIRST_LIT_PICTURE, chain.lit_buttons)
    .add(WHEEL, chain.wheel)
    .add(WHEEL_FRAME, chain.wheel_frame);

Element* root() { return &chain.day.header; }

// A button with a press light: its click sound, then its press time.
void press(Button b, const char* sound) {
    host::play_sound(sound);
    lights.press(b);
}

// One degree left or right: below 0 becomes 359, 360 or more becomes 0.
uint32_t step_degrees(double value, int delta) {
    const int64_t d = static_cast<int64_t>(host::trunc_i32(value)) + delta;
    if (d < 0) return 359;
    if (d >= 360) return 0;
    return static_cast<uint32_t>(d);
}

// Signed values travel in the key's 32-bit value as their bit pattern.
uint32_t key_value(int64_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }

void course_step(int delta) {
    host::key_event(host::KEY_COURSE_SET, step_degrees(host::sv_get(host::NAV1_COURSE_DEG), delta));
}

void heading_step(int delta) {
    host::key_event(host::KEY_HDG_SELECT, step_degrees(host::sv_get(host::AP_HEADING_DEG), delta));
    heading_knob_time = module::press_clock();
}

void speed_step_by(int delta) {
    if (host::sv_get(host::AP_MACH_HOLD) != 0.0) {
        // Mach hold: the knob steps the Mach target and leaves the speed alone.
        host::key_event(delta < 0 ? host::KEY_MACH_DEC : host::KEY_MACH_INC);
        return;
    }
    int64_t v = static_cast<int64_t>(speed_step) + delta;
    if (v < 0) v = 0;
    if (v > 900) v = 900;
    speed_step = static_cast<int32_t>(v);
    host::key_event(host::KEY_SPEED_SELECT, key_value(speed_step));
}

void altitude_step_by(int delta) {
    int64_t v = static_cast<int64_t>(altitude_step) + delta;
    if (v < -1000) v = -1000;
    if (v > 90000) v = 90000;
    altitude_step = static_cast<int32_t>(v);
    host::key_event(host::KEY_ALT_SELECT, key_value(altitude_step));
}

// --- mouse areas, in table order

// The knobs' sides: one step of `Delta` each click, repeated while held.
template <void (*Step)(int), int Delta>
int32_t HOST_CALL knob(MouseEvent*, uint32_t) {
    Step(Delta);
    return 0;
}

// Turns the course onto the tuned station: one key per degree, not wrapped.
// The displays refresh these values too, but a display whose view is gated
// does not, so the click reads them afresh.
int32_t HOST_CALL on_crs_direct(MouseEvent*, uint32_t) {
    host::play_sound(host::SOUND_MUFFLED);
    const int32_t n =
        host::trunc_i32(host::sv_get(host::NAV1_BEARING_DEG) - host::sv_get(host::NAV1_COURSE_DEG) +
                        host::sv_get(host::HEADING_DEG));
    if (n > MAX_COURSE_DIRECT || n < -MAX_COURSE_DIRECT) return 0;
    for (int32_t i = 0; i < n; ++i) host::key_event(host::KEY_COURSE_INC);
    for (int32_t i = 0; i > n; --i) host::key_event(host::KEY_COURSE_DEC);
    return 0;
}

// Heading sync: the selected heading to the aircraft's heading.
int32_t HOST_CALL on_hdg_sync(MouseEvent*, uint32_t) {
    host::play_sound(host::SOUND_MUFFLED);
    host::key_event(host::KEY_HDG_SELECT,
                    key_value(host::trunc_i32(host::sv_get(host::HEADING_DEG))));
    heading_knob_time = module::press_clock();
    return 0;
}

// The wheel stops at its ends: no step beyond -4000 or 4000 feet per minute.
int32_t HOST_CALL on_wheel_down(MouseEvent*, uint32_t) {
    if (!(host::sv_get(host::AP_VS_FPM) < -4000.0)) host::key_event(host::KEY_VS_DOWN);
    return 0;
}

int32_t HOST_CALL on_wheel_up(MouseEvent*, uint32_t) {
    if (!(host::sv_get(host::AP_VS_FPM) > 4000.0)) host::key_event(host::KEY_VS_UP);
    return 0;
}

// What a button does beyond its sound, press light and key.
void button_action(Button b) {
    if (b == SPEED) ap_speed_mach = 0;
    if (b == MACH) ap_speed_mach = 1;
    // VNAV is a request to the flight-management gauge, not a host key.
    if (b == VNAV) ap_activ_vnav = ap_activ_vnav == 0 ? 1 : 0;
}

template <Button B>
int32_t HOST_CALL on_button(MouseEvent*, uint32_t) {
    const ButtonRow& row = kButtons[B];
    press(B, row.sound);
    button_action(B);
    if (row.key != 0) host::key_event(row.key);
    return 0;
}

template <Button B>
constexpr MouseRect button_area() {
    const ButtonRow& row = kButtons[B];
    return module::mouse_area(row.area_x, row.area_y, row.area_w, row.area_h, CURSOR_HAND,
                              on_button<B>);
}

void load_steps() {
    speed_step = host::trunc_i32(host::sv_get(host::AP_SPEED_KT));
    altitude_step = host::trunc_i32(host::sv_get(host::AP_ALTITUDE_FT));
}

void switch_pictures() {
    const bool lit = module::switch_appearance(root());
    for (int b = 0; b < BUTTONS; ++b) {
        const int day = FIRST_DAY_PICTURE + b, lit_picture = FIRST_LIT_PICTURE + b;
        lit ? module::element_hide(root(), day) : module::element_show(root(), day);
        lit ? module::element_show(root(), lit_picture) : module::element_hide(root(), lit_picture);
    }
}

void pre_update() {
    host::named_set("fmcVRX640_ap_vnav", static_cast<double>(ap_activ_vnav));
    vnav_active_read = host::trunc_i32(host::named_get("fmcVRX640_vnav_active"));
    module::read_time_of_day();
    for (uint32_t id :
         {host::PANEL_LIGHTS, host::NAV1_COURSE_DEG, host::PANEL_POWER_OFF, host::SIM_CLOCK_S})
        host::sv_refresh(id);
    switch_pictures();
    const double clock = host::sv_val(host::SIM_CLOCK_S);
    ap_show_hdg = static_cast<double>(heading_knob_time) + 5.0 > clock ? 1 : 0;
    lights.update(clock);
    if (vnav_active_read == 0) ap_activ_vnav = 0;
    load_steps();
}

void HOST_CALL ap_callback(GaugeHeader*, int32_t service, uint32_t) {
    switch (service) {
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
            if (module::first_time(first_draw)) ap_speed_mach = 0;
            break;
        default:
            module::panel_service(service, kPublished);
            break;
    }
}

double HOST_CALL light_icon(Element* element) {
    const int day = module::picture_slot(root(), element, FIRST_DAY_PICTURE, BUTTONS);
    if (day >= 0) return lights.lit[day];
    const int lit = module::picture_slot(root(), element, FIRST_LIT_PICTURE, BUTTONS);
    if (lit >= 0) return lights.lit[kLitOrder.at[lit]];
    return 0.0;
}

double HOST_CALL vnav_icon(Element*) { return static_cast<double>(ap_activ_vnav); }

// The strip is marked DOWN at the top and UP at the bottom, so it moves
// against the value; beyond its travel it rests at the middle.
double HOST_CALL wheel_moving(Element*) {
    const double v = host::sv_get(host::AP_VS_FPM);
    return (v >= -4000.0 && v <= 4000.0) ? -v : 0.0;
}

MouseRect mouse[] = {
    module::mouse_parent(),
    button_area<FD>(),
    module::mouse_area(38, 20, 10, 19, CURSOR_DOWNARROW, knob<course_step, -1>, true),
    module::mouse_area(58, 20, 10, 19, CURSOR_UPARROW, knob<course_step, +1>, true),
    module::mouse_area(48, 20, 10, 19, CURSOR_HAND, on_crs_direct),
    button_area<SPEED>(),
    button_area<MACH>(),
    module::mouse_area(223, 51, 16, 32, CURSOR_DOWNARROW, knob<speed_step_by, -1>, true),
    module::mouse_area(240, 51, 16, 32, CURSOR_UPARROW, knob<speed_step_by, +1>, true),
    button_area<HDG>(),
    module::mouse_area(327, 58, 10, 19, CURSOR_DOWNARROW, knob<heading_step, -1>, true),
    module::mouse_area(347, 58, 10, 19, CURSOR_UPARROW, knob<heading_step, +1>, true),
    module::mouse_area(337, 58, 10, 19, CURSOR_HAND, on_hdg_sync),
    button_area<BC>(),
    button_area<APPR>(),
    button_area<ALT>(),
    module::mouse_area(427, 50, 17, 34, CURSOR_DOWNARROW, knob<altitude_step_by, -100>, true),
    module::mouse_area(445, 50, 17, 34, CURSOR_UPARROW, knob<altitude_step_by, +100>, true),
    button_area<YD>(),
    module::mouse_area(475, 15, 19, 32, CURSOR_DOWNARROW, on_wheel_down, true),
    module::mouse_area(475, 48, 19, 32, CURSOR_UPARROW, on_wheel_up, true),
    button_area<AP_ENG>(),
    button_area<AP_DISC>(),
    button_area<NAV>(),
    button_area<VNAV>(),
    module::mouse_parent_end(),
    module::mouse_end(),
};

}  // namespace

GaugeHeader ap_header = links.header(module::G_AP, mouse, ap_callback);
